// Sorting the list, the status caption, and the find box with its history.
#include "playlist/mediaplaylist.h"

#include "custom/actionbuilder.h"
#include "engine/dsplaylist.h"
#include "platform/uihooks.h"
#include "playlist/playerport.h"
#include "playlist/playlistgrid.h"
#include "playlist/sortcodes.h"
#include "widgets/appinfo.h"
#include "widgets/heldmodifiers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Maps a sort code to the list's sort method; codes not listed here leave the list untouched.
// Whole-list sorts arrive with first 0 and last -1.
void RunSort(TMyDSPlaylist &list, int code, bool ascending, int first, int last)
{
    switch (code) {
    case 1: list.SortByName(ascending, first, last); break;
    case 2: list.SortByFolder(ascending, first, last); break;
    case 100: list.SortByPath(ascending, first, last); break;
    case 101: list.SortByExt(ascending, first, last); break;
    case 102: list.SortBySize(ascending, first, last); break;
    case 103: list.SortByWriteTime(ascending, first, last); break;
    case 104: list.SortByCreationTime(ascending, first, last); break;
    case 110: list.SortByDuration(ascending, first, last); break;
    case 112: list.SortByVideoSize(ascending, first, last); break;
    case 113: list.SortByFrameRate(ascending, first, last); break;
    case 210: list.SortByTrack(ascending, first, last); break;
    case 211: list.SortByArtist(ascending, first, last); break;
    case 212: list.SortByAlbum(ascending, first, last); break;
    case 213: list.SortByAlbumArtist(ascending, first, last); break;
    case 214: list.SortByTitle(ascending, first, last); break;
    case 215: list.SortByComposer(ascending, first, last); break;
    case 216: list.SortByWriter(ascending, first, last); break;
    case 217: list.SortByConductor(ascending, first, last); break;
    case 218: list.SortByGenre(ascending, first, last); break;
    default: break;
    }
}

// A menu item shows "&" as itself.
QString MenuText(const QString &text)
{
    // Doubling each ampersand keeps it from being taken as a mnemonic marker: "R&B" becomes "R&&B"
    // and is shown as "R&B".
    QString shown = text;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

} // namespace

// ---- sorting --------------------------------------------------------------------------------------

void TApp_MEDIAPlaylist::SortList(int code)
{
    // The question is asked only while tag collection is unfinished and the code needs tags. The
    // Confirm hook replaces the message box when it is set, and a refusal returns before anything
    // changes.
    if (!TagsComplete && SortNeedsTags(code)) {
        const QString question = QStringLiteral("タグ情報の取得が完了していません\n不足分の情報は空のままソートされます\n"
                                                "ソートを続行しますか");
        const bool yes = Confirm ? Confirm(question) : MsgBoxQuestion(question) == IDYES;
        if (!yes)
            return;
    }
    BeginBusy();
    // Markers are stripped from every command in the sort category whose text contains a space,
    // before a new marker is added below.
    for (QAction *action : Commands->Actions(TMyCommandList::ActionList1)) {
        const TMyCommandDef *def = Commands->Definition(action);
        if (def && def->Category == u"ソート" && action->text().contains(QLatin1Char(' ')))
            action->setText(StripSortMarker(action->text()));
    }
    bool repaint = false;
    // The refresh code sorts nothing; it only reapplies the header marker and focus further down.
    if (code != kSortRefresh) {
        const bool partial = IsChecked(u"actSort_PartOf");
        int first = 0, last = -1;
        bool go = true;
        if (partial) {
            int f = -1, l = -1;
            // A partial sort needs a selected range of at least two rows; for rows 3 to 7 only
            // those rows are reordered, and with no valid range nothing is sorted or repainted.
            go = SelectedRange(f, l) && l > f;
            first = f;
            last = l;
        }
        if (go) {
            repaint = true;
            // The tag walk is stopped so that it does not run while entries move; ResumeTagRefresh
            // restarts it only if tags are still incomplete and reading is enabled.
            StopTagRefresh();
            // An empty or one-entry list is not reordered, although the grid is still repainted.
            if (List()->Count() > 1) {
                Timer_StatusReset->stop();
                setWindowTitle(QStringLiteral("リストを並べ替えています"));
                Timer_Status->start();
                if (code == kSortShuffle) {
                    List()->Shuffle(first, last);
                    // A shuffle drops the sort state: code 0 and an empty marker, so no header
                    // column shows a marker.
                    SortCode = 0;
                    SortMarker.clear();
                } else {
                    // The sign of the new code gives the direction and its absolute value names
                    // the column: for example, a result of -2 sorts descending and later marks
                    // header column 2.
                    SortCode = NextSortCode(SortCode, code);
                    const bool ascending = SortCode >= 0;
                    RunSort(*List(), code, ascending, first, last);
                    SortMarker = SortMarkerText(ascending, partial);
                    for (const TMySortCommand &sort : SortCommands())
                        if (sort.Code == code)
                            Command(sort.Name)->setText(Command(sort.Name)->text() + SortMarker);
                }
                // One last poll puts the list's final status in the caption before the status
                // timer stops; the reset timer then restores the normal caption.
                Timer_StatusTimer();
                Timer_Status->stop();
                setWindowTitle(QStringLiteral("リストを並べ替えました"));
                Timer_StatusReset->start();
                actPlay_GoToItemIndexExecute();
                // Without the playing entry made current the current row holds another entry now.
                const int playing = m_player->ItemIndex();
                // Shift held also forces the click, like a playing index that is out of range.
                if (playing < 0 || playing >= List()->Count() || ShiftHeld())
                    celPlaylistClick();
                ResumeTagRefresh();
            }
        }
    }
    // Only codes 1 and 2 map to header columns; any other code passes 0, which HeaderCaption never
    // marks.
    const int column = std::abs(SortCode);
    PlaylistModel->SetSortMarker(column == 1 || column == 2 ? column : 0, SortMarker);
    if (repaint) {
        celPlaylist->viewport()->update();
        PlaylistHeader->viewport()->update();
    }
    // Focus is put back on the grid only when EndBusy returns false and the window is active with
    // the grid already focused.
    if (!EndBusy() && isActiveWindow() && focusWidget() == celPlaylist)
        celPlaylist->setFocus();
}

void TApp_MEDIAPlaylist::ClearSortState()
{
    // Setting the refresh code first means the SortList call below sorts nothing and only
    // recomputes the header marker.
    SortCode = kSortRefresh;
    SortList(kSortRefresh);
}

void TApp_MEDIAPlaylist::Timer_StatusTimer()
{
    // Both timers are stopped while the caption is updated, so a pending reset cannot overwrite
    // the sort status.
    Timer_Status->stop();
    Timer_StatusReset->stop();
    const QString status = List()->SortStatus();
    if (windowTitle() != status) {
        setWindowTitle(status);
        // Events are processed only when the caption actually changed, so that the new title gets
        // painted.
        platform::ProcessEvents();
    }
    // Restarted after each poll, so polling continues until SortList stops the timer.
    Timer_Status->start();
}

void TApp_MEDIAPlaylist::Timer_StatusResetTimer() { ResetStatusCaption(); }

void TApp_MEDIAPlaylist::PopupSortMenu(const QPoint &globalPos)
{
    // The menu's item states are prepared before it is shown at the given global point.
    mnuSortPopup();
    mnuSort->popup(globalPos);
}

// ---- the find box ---------------------------------------------------------------------------------

void TApp_MEDIAPlaylist::CreateFindBox()
{
    pnlToolFind_Find = new QFrame(this);
    pnlToolFind_Find->setObjectName(QStringLiteral("pnlToolFind_Find"));
    pnlToolFind_Find->setToolTip(QStringLiteral("検索/検索語ボックス"));
    // The panel takes extra width when it is available but keeps a fixed height.
    pnlToolFind_Find->setMinimumWidth(170);
    pnlToolFind_Find->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(pnlToolFind_Find);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(3);
    lblToolFind = new QLabel(QStringLiteral("検索"), pnlToolFind_Find);
    lblToolFind->setObjectName(QStringLiteral("lblToolFind"));
    layout->addWidget(lblToolFind);
    auto *frame = new QFrame(pnlToolFind_Find);
    frame->setObjectName(QStringLiteral("shpToolFind_Find"));
    // The border is drawn on the inner frame, so the frameless edit and the arrow button look like
    // a single box.
    frame->setStyleSheet(QStringLiteral("#shpToolFind_Find { border: 1px solid palette(mid); border-radius: 4px; "
                                        "background: palette(base); }"));
    auto *inner = new QHBoxLayout(frame);
    inner->setContentsMargins(3, 0, 0, 0);
    inner->setSpacing(0);
    edtToolFind_Find = new QLineEdit(frame);
    edtToolFind_Find->setObjectName(QStringLiteral("edtToolFind_Find"));
    edtToolFind_Find->setFrame(false);
    // The edit's own context menu is turned off; the window's edit menu is shown instead (see
    // actMenu_PopupPlaylistExecute).
    edtToolFind_Find->setContextMenuPolicy(Qt::NoContextMenu);
    // Key events of the edit pass through the window's event filter first.
    edtToolFind_Find->installEventFilter(this);
    inner->addWidget(edtToolFind_Find, 1);
    btnToolFind_FindHistory = new QToolButton(frame);
    btnToolFind_FindHistory->setObjectName(QStringLiteral("btnToolFind_FindHistory"));
    btnToolFind_FindHistory->setToolTip(QStringLiteral("コマンド履歴"));
    btnToolFind_FindHistory->setArrowType(Qt::DownArrow);
    btnToolFind_FindHistory->setAutoRaise(true);
    btnToolFind_FindHistory->setFixedWidth(11);
    // NoFocus keeps keyboard focus in the edit when the arrow is clicked.
    btnToolFind_FindHistory->setFocusPolicy(Qt::NoFocus);
    inner->addWidget(btnToolFind_FindHistory);
    layout->addWidget(frame, 1);

    // The find commands follow whether the box has text; the m_destroying guard keeps them from
    // being touched during teardown.
    connect(edtToolFind_Find, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_destroying)
            return;
        Command(u"actFind_FindDown")->setEnabled(!text.isEmpty());
        Command(u"actFind_FindUp")->setEnabled(!text.isEmpty());
    });
    // The box starts empty and no textChanged has fired yet, so the commands start disabled.
    Command(u"actFind_FindDown")->setEnabled(false);
    Command(u"actFind_FindUp")->setEnabled(false);
    connect(btnToolFind_FindHistory, &QToolButton::clicked, this, [this] {
        // With an empty history nothing opens; otherwise the menu drops down just below the
        // button.
        if (!mnuFind_FindHistory->actions().isEmpty())
            mnuFind_FindHistory->popup(btnToolFind_FindHistory->mapToGlobal(QPoint(0, btnToolFind_FindHistory->height())));
    });
}

TMyFindTarget TApp_MEDIAPlaylist::FindTarget() const
{
    // The index of the first checked target command becomes the enum value, so kFindTargetCommands
    // must follow TMyFindTarget's order; with none checked, MediaName is used.
    for (int i = 0; i < int(std::size(kFindTargetCommands)); ++i)
        if (IsChecked(kFindTargetCommands[i]))
            return TMyFindTarget(i);
    return TMyFindTarget::MediaName;
}

void TApp_MEDIAPlaylist::SetFindTarget(TMyFindTarget target)
{
    Command(kFindTargetCommands[int(target)])->setChecked(true);
}

// Holding Ctrl starts the search from the end of the list.
void TApp_MEDIAPlaylist::FindNext(bool upwards) { FindNext(upwards, CtrlHeld()); }

void TApp_MEDIAPlaylist::FindNext(bool upwards, bool fromEnd)
{
    const QString text = edtToolFind_Find->text();
    if (text.isEmpty()) {
        platform::Beep();
        return;
    }
    // The text enters the history before the search, so it is recorded even when nothing matches.
    AddFindHistory(text);
    const int count = List()->Count();
    const int cur = CurrentRow();
    const QString key = NormalizeFindText(text);
    const TMyFindTarget target = FindTarget();
    // One buffer is handed to every match test so that it can be reused from entry to entry.
    QString buffer;
    // With 10 entries and current row 4: down starts at 5 and up at 3; with fromEnd, down starts
    // at 0 and up at 9. Down from row 9 starts at 10 and beeps. The search does not wrap around.
    const int start = upwards ? (fromEnd ? count - 1 : cur - 1) : (fromEnd ? 0 : cur + 1);
    const int step = upwards ? -1 : 1;
    if (start < 0 || start >= count) {
        platform::Beep();
        return;
    }
    for (int i = start; i >= 0 && i < count; i += step) {
        if (EntryMatchesFind(*List(), i, target, key, buffer)) {
            // The match becomes the only selected row and the current row, is scrolled into view
            // on its name column, and is then handled as a click.
            SelectRows(i, i, i);
            celPlaylist->scrollTo(PlaylistModel->index(i, 1));
            celPlaylistClick();
            return;
        }
    }
    platform::Beep();
}

void TApp_MEDIAPlaylist::AddFindHistory(const QString &text)
{
    // The menu is rebuilt only when Add reports that the history changed.
    if (m_history.Add(text))
        RebuildHistoryMenu();
}

void TApp_MEDIAPlaylist::LoadFindHistory(const QStringList &lines)
{
    m_history.Load(lines);
    RebuildHistoryMenu();
}

void TApp_MEDIAPlaylist::RebuildHistoryMenu()
{
    // Deleting a QAction also removes it from the menu, so this empties the menu before it is
    // refilled.
    qDeleteAll(mnuFind_FindHistory->actions());
    const QStringList &items = m_history.Items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *item = new QAction(MenuText(items[i]), mnuFind_FindHistory);
        // Items are numbered from 1 after the menu's object name, for example "<menu>Item1".
        item->setObjectName(QStringLiteral("%1Item%2").arg(mnuFind_FindHistory->objectName()).arg(i + 1));
        // The raw text is captured, not the menu text with doubled ampersands, so the box gets
        // exactly what was searched.
        const QString text = items[i];
        connect(item, &QAction::triggered, this, [this, text] {
            edtToolFind_Find->setText(text);
            edtToolFind_Find->setCursorPosition(int(text.size()));
            edtToolFind_Find->setFocus();
        });
        mnuFind_FindHistory->addAction(item);
    }
}

// Returns true when the key was handled. Return, Enter and Down search downward and Up searches
// upward, with Ctrl starting from the end; F3 searches upward with Shift. Ctrl+F, Ctrl+G and
// Ctrl+W go to the grid's key handler.
bool TApp_MEDIAPlaylist::FindBoxKeyUp(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        FindNext(false, mods & Qt::ControlModifier);
        return true;
    case Qt::Key_Up:
        FindNext(true, mods & Qt::ControlModifier);
        return true;
    case Qt::Key_F:
    case Qt::Key_G:
    case Qt::Key_W:
        return (mods & Qt::ControlModifier) && GridKeyUp(event);
    case Qt::Key_F3:
        FindNext(mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
        return true;
    case Qt::Key_F10:
        if (mods & Qt::ShiftModifier)
            actMenu_PopupPlaylistExecute();
        else
            actMenu_PopupPlayerExecute();
        return true;
    case Qt::Key_Menu:
        actMenu_PopupPlaylistExecute();
        return true;
    default:
        return false;
    }
}

void TApp_MEDIAPlaylist::mnuEditPopup()
{
    // Skipped during teardown, when the commands may no longer be valid.
    if (m_destroying)
        return;
    QLineEdit *edit = edtToolFind_Find;
    const bool hasText = !edit->text().isEmpty();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    Command(u"actEdit_Undo")->setEnabled(edit->isUndoAvailable());
    Command(u"actEdit_Redo")->setEnabled(edit->isRedoAvailable());
    for (QStringView name : {u"actEdit_Copy", u"actEdit_Cut", u"actEdit_Delete"})
        Command(name)->setEnabled(edit->hasSelectedText());
    // Paste is enabled only when the clipboard currently holds text.
    Command(u"actEdit_Paste")->setEnabled(clip && clip->hasText());
    Command(u"actEdit_SelectAll")->setEnabled(hasText);
    Command(u"actFind_FindDown")->setEnabled(hasText);
    Command(u"actFind_FindUp")->setEnabled(hasText);
}

void TApp_MEDIAPlaylist::actMenu_PopupPlaylistExecute()
{
    // While the find box has focus, the menu key shows the edit menu under the box instead of the
    // playlist menu.
    if (edtToolFind_Find->hasFocus()) {
        mnuEditPopup();
        QWidget *frame = edtToolFind_Find->parentWidget();
        mnuEdit->popup(frame->mapToGlobal(QPoint(0, frame->height())));
        return;
    }
    mnuPlayListPopup();
    mnuPlayList->popup(celPlaylist->mapToGlobal(QPoint(0, 0)));
}

void TApp_MEDIAPlaylist::actMenu_PopupPlayerExecute() { m_player->PopupPlayerMenu(mapToGlobal(QPoint(0, 0))); }

// Tab moves focus back and forth between the find box and the grid.
void TApp_MEDIAPlaylist::actEdit_TabExecute()
{
    if (edtToolFind_Find->hasFocus())
        celPlaylist->setFocus(Qt::TabFocusReason);
    else
        edtToolFind_Find->setFocus(Qt::TabFocusReason);
}
