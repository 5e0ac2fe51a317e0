/*
 * Builds and runs the playlist window: a table view that shows the player's playlist through a
 * model, header and delegate, plus a four-row information panel that a background tag fetch fills.
 * The constructor creates the tag workers, commands, controls, menus and tool bars, connects the
 * player's signals, and then calls RefreshList. Selection changes, clicks and key releases call
 * celPlaylistClick, which asks m_fetch for the current row. The fetch's signals come back to
 * ShowEntryTags and ShowEntryFileInfo, which drop results for a row that is no longer current.
 * Batch edits nest through BeginListUpdate and EndListUpdate, whose counter also holds off reloads
 * triggered by listChanged.
 */
#include "playlist/mediaplaylist.h"

#include "custom/actionbuilder.h"
#include "engine/dsplaylist.h"
#include "engine/timetexts.h"
#include "lists/fileutils.h"
#include "lists/showntext.h"
#include "platform/messagepanel.h"
#include "platform/uihooks.h"
#include "playlist/playerport.h"
#include "playlist/playlistgrid.h"
#include "playlist/sortcodes.h"
#include "tags/mytag.h"
#include "tags/tagthreads.h"
#include "widgets/heldmodifiers.h"
#include "widgets/wraptoolbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The resting caption; the constructor sets it and ResetStatusCaption puts it back.
const QString kCaption = QStringLiteral("プレイリスト");

// The grid's starting font: the families are tried in order, at a fixed 12-pixel size, and the row
// height and column 0 are later measured from it.
QFont DefaultGridFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("VL Gothic"), QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")});
    font.setPixelSize(12);
    return font;
}

} // namespace

// The caption text "[number] text", with the text passed through ShownText first; for example, 3
// and a title give "[3] " followed by the shown title.
QString PlayingCaptionText(int number, const QString &text)
{
    return QStringLiteral("[%1] %2").arg(number).arg(ShownText(text));
}

// The order of steps matters: the two tag workers must exist before ConnectPlayer connects their
// signals, and RefreshList comes last because it uses the grid, model and header built by
// CreateControls.
TApp_MEDIAPlaylist::TApp_MEDIAPlaylist(TMyPlayerPort *player, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_player(player)
{
    setObjectName(QStringLiteral("App_MEDIAPlaylist"));
    setWindowTitle(kCaption);
    // With this attribute off, closing this window never counts towards quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(DefaultGridFont());
    // The size is set before CenterOnCursorMonitor, which centres the window using its current
    // width and height.
    resize(703, 421);
    m_refresh = new TMyTagRefresh(this);
    m_fetch = new TMyTagFetch(this);
    CreateCommands();
    CreateControls();
    CreateMenus();
    CreateToolBars();
    ConnectPlayer();
    CenterOnCursorMonitor();
    setAcceptDrops(true);
    RefreshList(true);
}

TApp_MEDIAPlaylist::~TApp_MEDIAPlaylist()
{
    // Set first so that the selectionChanged handler stops updating command states while child
    // widgets are being torn down.
    m_destroying = true;
    Timer_Status->stop();
    Timer_StatusReset->stop();
    // The workers end before the list they were reading about can go.
    delete m_fetch;
    m_fetch = nullptr;
    delete m_refresh;
    m_refresh = nullptr;
}

// The list is read from the player on every call; the window keeps no copy or pointer of its own.
TMyDSPlaylist *TApp_MEDIAPlaylist::List() const { return m_player->Playlist(); }

QAction *TApp_MEDIAPlaylist::Command(QStringView name) const { return Commands->Action(name); }

// False both for an unchecked command and for a name that finds no action.
bool TApp_MEDIAPlaylist::IsChecked(QStringView name) const
{
    const QAction *action = Command(name);
    return action && action->isChecked();
}

bool TApp_MEDIAPlaylist::Execute(QStringView name) { return Commands->Execute(name); }

void TApp_MEDIAPlaylist::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The move tool bar starts hidden; only the playlist tool bar and the separator line show at
    // first.
    ToolBar_PlayList = new TMyWrapToolBar(this);
    ToolBar_PlayList->setObjectName(QStringLiteral("ToolBar_PlayList"));
    layout->addWidget(ToolBar_PlayList);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    layout->addWidget(line);
    ToolBar_Move = new TMyWrapToolBar(this);
    ToolBar_Move->setObjectName(QStringLiteral("ToolBar_Move"));
    ToolBar_Move->setVisible(false);
    layout->addWidget(ToolBar_Move);

    celPlaylist = new TMyPlaylistView(this);
    celPlaylist->setObjectName(QStringLiteral("celPlaylist"));
    // The model is parented to the view, so the view's deletion also deletes it.
    PlaylistModel = new TMyPlaylistModel(celPlaylist);
    PlaylistModel->SetList(List());
    PlaylistHeader = new TMyPlaylistHeader(celPlaylist);
    PlaylistHeader->setObjectName(QStringLiteral("celPlaylistHeader"));
    celPlaylist->setHorizontalHeader(PlaylistHeader);
    // Hidden before the model comes, so that no size is measured for it.
    celPlaylist->verticalHeader()->hide();
    celPlaylist->setModel(PlaylistModel);
    PlaylistDelegate = new TMyPlaylistDelegate(celPlaylist);
    // The delegate calls this when it paints, so the highlight follows the player's current index
    // without being told.
    PlaylistDelegate->PlayingRow = [this] { return m_player->ItemIndex(); };
    celPlaylist->setItemDelegate(PlaylistDelegate);
    celPlaylist->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Contiguous selection keeps the selection as one block, which SelectedRange reduces to its
    // lowest and highest rows.
    celPlaylist->setSelectionMode(QAbstractItemView::ContiguousSelection);
    celPlaylist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    celPlaylist->setShowGrid(false);
    celPlaylist->setWordWrap(false);
    celPlaylist->setTabKeyNavigation(false);
    celPlaylist->setCornerButtonEnabled(false);
    // With per-item scrolling the vertical scroll bar's value is a row number, which
    // FirstVisibleRow, SetFirstVisibleRow and ScrollLines rely on.
    celPlaylist->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    celPlaylist->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed sections make every row use the default size that UpdateRowHeight sets, and
    // VisibleRowCount divides by that size.
    celPlaylist->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    celPlaylist->verticalHeader()->setMinimumSectionSize(1);
    PlaylistHeader->setSectionResizeMode(QHeaderView::Interactive);
    PlaylistHeader->setStretchLastSection(true);
    PlaylistHeader->setMinimumSectionSize(8);
    // Key events arrive at the view, while mouse, wheel and resize events arrive at its viewport,
    // so both are filtered.
    celPlaylist->installEventFilter(this);
    celPlaylist->viewport()->installEventFilter(this);
    layout->addWidget(celPlaylist, 1);
    connect(PlaylistHeader, &TMyPlaylistHeader::sortClicked, this, [this](int column) { SortList(column); });
    connect(PlaylistHeader, &TMyPlaylistHeader::sortMenuRequested, this, &TApp_MEDIAPlaylist::PopupSortMenu);
    // Every change of selection refreshes the playlist commands' enabled states.
    connect(celPlaylist->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_destroying)
            mnuPlayListPopup();
    });

    CreateInfoPanel();
    layout->addWidget(pnlInfo);
    CreateFindBox();

    Timer_Status = new QTimer(this);
    Timer_Status->setObjectName(QStringLiteral("Timer_Status"));
    Timer_Status->setInterval(60);
    connect(Timer_Status, &QTimer::timeout, this, &TApp_MEDIAPlaylist::Timer_StatusTimer);
    Timer_StatusReset = new QTimer(this);
    Timer_StatusReset->setObjectName(QStringLiteral("Timer_StatusReset"));
    Timer_StatusReset->setInterval(3000);
    connect(Timer_StatusReset, &QTimer::timeout, this, &TApp_MEDIAPlaylist::Timer_StatusResetTimer);

    // Column 0 must have its final width before column 1 is sized from what remains.
    UpdateRowHeight();
    UpdateColumnZero();
    // Before the window is shown, the viewport may not be laid out yet, so the window's width
    // stands in. For example, a width of 703 and a column 0 of 30 give column 1 (703 − 30) / 2 =
    // 336, with 40 as the floor.
    const int usable = celPlaylist->viewport()->width() > 100 ? celPlaylist->viewport()->width() : width();
    PlaylistHeader->resizeSection(1, std::max(40, (usable - PlaylistHeader->sectionSize(0)) / 2));
}

void TApp_MEDIAPlaylist::CreateInfoPanel()
{
    // Column 0 holds fixed labels; column 1 holds values, which ShowEntryTags sets for rows 0 to 2
    // and ShowEntryFileInfo sets for row 3.
    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    auto *layout = new QVBoxLayout(pnlInfo);
    layout->setContentsMargins(0, 0, 0, 0);
    celInfo = new QTableWidget(pnlInfo);
    celInfo->setObjectName(QStringLiteral("celInfo"));
    // Hidden before the cells come, so that no size is measured for them.
    celInfo->horizontalHeader()->hide();
    celInfo->verticalHeader()->hide();
    celInfo->setRowCount(4);
    celInfo->setColumnCount(2);
    celInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    celInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    celInfo->setFocusPolicy(Qt::NoFocus);
    celInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    celInfo->setSelectionMode(QAbstractItemView::NoSelection);
    celInfo->setShowGrid(false);
    celInfo->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    celInfo->verticalHeader()->setMinimumSectionSize(1);
    // Rows are a fixed 16 pixels high; the table's height of 4 × 16 + 2 = 66 fits all four rows,
    // and both scroll bars are off, so nothing scrolls.
    celInfo->verticalHeader()->setDefaultSectionSize(16);
    celInfo->horizontalHeader()->setStretchLastSection(true);
    celInfo->setBackgroundRole(QPalette::Button);
    const QString labels[] = {QStringLiteral("タイトル"), QStringLiteral("アーティスト"), QStringLiteral("アルバム"),
                              QStringLiteral("ファイル情報")};
    for (int row = 0; row < 4; ++row) {
        celInfo->setItem(row, 0, new QTableWidgetItem(labels[row]));
        celInfo->setItem(row, 1, new QTableWidgetItem);
    }
    // The label column is sized to the fourth label's text plus 16 pixels.
    celInfo->setColumnWidth(0, celInfo->fontMetrics().horizontalAdvance(labels[3]) + 16);
    celInfo->setFixedHeight(4 * 16 + 2);
    celInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu's states are set from the panel's current values before it pops up at the click
    // point.
    connect(celInfo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        mnuInfoPopup();
        mnuInfo->popup(celInfo->viewport()->mapToGlobal(pos));
    });
    layout->addWidget(celInfo);
}

void TApp_MEDIAPlaylist::ConnectPlayer()
{
    connect(m_player, &TMyPlayerPort::listChanged, this, [this] {
        // Not for the window's own edits, nor while the busy count holds input off.
        if (isEnabled() && !m_player->IsBusy() && m_listUpdates == 0) {
            RefreshList(true);
            if (isVisible())
                celPlaylistClick();  // the current row may hold another entry now
        }
    });
    connect(m_player, &TMyPlayerPort::playingChanged, this, [this] {
        // Command states are refreshed and the grid repainted so that the delegate's playing-row
        // highlight moves.
        mnuPlayListPopup();
        celPlaylist->viewport()->update();
    });
    connect(m_player, &TMyPlayerPort::listLoaded, this, &TApp_MEDIAPlaylist::ListLoaded);
    // Only the entry index is used; the two flags are discarded.
    connect(m_refresh, &TMyTagRefresh::tagProgress, this, [this](int index, bool, bool) { ShowTagProgress(index); });
    connect(m_refresh, &TMyTagRefresh::tagsComplete, this, &TApp_MEDIAPlaylist::MarkTagsComplete);
    connect(m_refresh, &TMyTagRefresh::threadFinished, this, &TApp_MEDIAPlaylist::UpdateThreadDestroyed);
    connect(m_fetch, &TMyTagFetch::entryTags, this, &TApp_MEDIAPlaylist::ShowEntryTags);
    connect(m_fetch, &TMyTagFetch::entryFileInfo, this, &TApp_MEDIAPlaylist::ShowEntryFileInfo);
}

void TApp_MEDIAPlaylist::CenterOnCursorMonitor()
{
    // If the cursor is over no screen, the primary screen is used; with no screen at all, the
    // window stays where it is.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // For example, a work area of 1920 × 1040 at (0, 0) and a window of 703 × 421 give a position
    // of (608, 309).
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

// ---- the grid -----------------------------------------------------------------------------------

void TApp_MEDIAPlaylist::UpdateRowHeight()
{
    // Rows are 1.4 times the font's height, rounded up; a font height of 15 gives rows of 21
    // pixels.
    const QFontMetrics fm(celPlaylist->font());
    celPlaylist->verticalHeader()->setDefaultSectionSize(int(std::ceil(fm.height() * 1.4)));
}

void TApp_MEDIAPlaylist::UpdateColumnZero()
{
    const QFontMetrics fm(celPlaylist->font());
    // Column 0 is sized for the entry count, but never for fewer than the digits of 1000; with
    // 12345 entries it fits "12345", plus 4 pixels of padding.
    const int digits = std::max(List() ? List()->Count() : 0, 1000);
    PlaylistHeader->resizeSection(0, fm.horizontalAdvance(QString::number(digits)) + 4);
}

void TApp_MEDIAPlaylist::FormResize()
{
    // The last column takes what the others leave of the grid's inside, which a vertical scroll
    // bar narrows: a width restored or dragged earlier must not push it out of view.
    const int rest = celPlaylist->viewport()->width() - PlaylistHeader->sectionSize(0) - PlaylistHeader->sectionSize(1);
    // For example, a 600-pixel viewport with columns of 30 and 336 leaves 234 for column 2; a
    // negative rest gives the header's minimum of 8 instead.
    PlaylistHeader->resizeSection(2, std::max(PlaylistHeader->minimumSectionSize(), rest));
    // The value column of the information panel takes whatever the label column leaves, and never
    // less than 0.
    celInfo->setColumnWidth(1, std::max(0, celInfo->viewport()->width() - celInfo->columnWidth(0)));
}

void TApp_MEDIAPlaylist::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TApp_MEDIAPlaylist::SetGridFont(const QFont &font)
{
    // The header takes the same font, and the row height and column 0 are measured again, since
    // both derive from the font's metrics.
    celPlaylist->setFont(font);
    PlaylistHeader->setFont(font);
    UpdateRowHeight();
    UpdateColumnZero();
    celPlaylist->viewport()->update();
}

QFont TApp_MEDIAPlaylist::GridFont() const { return celPlaylist->font(); }

int TApp_MEDIAPlaylist::ColumnWidth(int column) const { return PlaylistHeader->sectionSize(column); }

void TApp_MEDIAPlaylist::SetColumnWidth(int column, int width)
{
    // Only columns 0 to 2 with a positive width are applied; anything else, such as a zero from
    // settings, leaves the column as it is.
    if (column >= 0 && column < 3 && width > 0)
        PlaylistHeader->resizeSection(column, width);
}

void TApp_MEDIAPlaylist::BeginListUpdate()
{
    // Calls nest: only the outermost call freezes painting. The list's own BeginUpdate is called
    // every time, so each one pairs with an EndUpdate in EndListUpdate.
    if (m_listUpdates++ == 0)
        celPlaylist->setUpdatesEnabled(false);
    List()->BeginUpdate();
}

void TApp_MEDIAPlaylist::EndListUpdate()
{
    List()->EndUpdate();
    // An unmatched call, made with the count already at 0, changes nothing more. Only the end of
    // the outermost batch reloads the rows, re-enables painting and repaints.
    if (m_listUpdates == 0 || --m_listUpdates > 0)
        return;
    ReloadRows(false);
    celPlaylist->setUpdatesEnabled(true);
    celPlaylist->viewport()->update();
}

void TApp_MEDIAPlaylist::ReloadRows(bool keepCurrent)
{
    // The selection, the current row and the first visible row are read before Refresh and put
    // back after it. For example, rows 5 to 7 selected, current row 6 and top row 2 come back
    // unchanged, clamped by SelectRows if the list has shrunk.
    int first = -1, last = -1;
    const bool selected = SelectedRange(first, last);
    const int current = CurrentRow();
    const int top = FirstVisibleRow();
    PlaylistModel->Refresh();
    if (selected)
        SelectRows(first, last, current);
    else if (keepCurrent && List()->Count() > 0)
        SelectRows(current, current, current);  // the current row is always a selected one
    SetFirstVisibleRow(top);
}

int TApp_MEDIAPlaylist::CurrentRow() const
{
    // Returns −1 only for an empty list. With no valid current index the result is 0, and a stale
    // index past the end is clamped: with 3 entries, row 5 becomes 2.
    const int count = List()->Count();
    if (count == 0)
        return -1;
    const QModelIndex current = celPlaylist->currentIndex();
    return current.isValid() ? std::min(current.row(), count - 1) : 0;
}

bool TApp_MEDIAPlaylist::SelectedRange(int &first, int &last) const
{
    const int count = List()->Count();
    const QItemSelection selection = celPlaylist->selectionModel()->selection();
    if (count == 0 || selection.isEmpty())
        return false;
    // The block's bounds are the lowest top and the highest bottom across all ranges. With 4
    // entries, rows 2 to 6 give 2 to 3, while rows 5 to 6 give first = 5 > last = 3, which returns
    // false.
    first = count;
    last = -1;
    for (const QItemSelectionRange &range : selection) {
        first = std::min(first, range.top());
        last = std::max(last, range.bottom());
    }
    last = std::min(last, count - 1);
    return first <= last;
}

void TApp_MEDIAPlaylist::SelectRows(int first, int last, int current)
{
    const int rows = PlaylistModel->rowCount();
    // The last row is never below the first, and a current row of −1 means the first row.
    first = std::clamp(first, 0, rows - 1);
    last = std::clamp(last, first, rows - 1);
    if (current < 0)
        current = first;
    current = std::clamp(current, 0, rows - 1);
    QItemSelectionModel *model = celPlaylist->selectionModel();
    // NoUpdate moves the current index without touching the selection; the select that follows
    // then replaces the whole selection with full rows spanning columns 0 to 2.
    model->setCurrentIndex(PlaylistModel->index(current, 1), QItemSelectionModel::NoUpdate);
    model->select(QItemSelection(PlaylistModel->index(first, 0), PlaylistModel->index(last, 2)),
                  QItemSelectionModel::ClearAndSelect);
}

int TApp_MEDIAPlaylist::FirstVisibleRow() const { return celPlaylist->verticalScrollBar()->value(); }

void TApp_MEDIAPlaylist::SetFirstVisibleRow(int row)
{
    // Negative rows go to the top; the scroll bar itself caps values beyond its range.
    celPlaylist->verticalScrollBar()->setValue(std::max(row, 0));
}

int TApp_MEDIAPlaylist::VisibleRowCount() const
{
    // For example, a viewport 300 pixels high with rows of 21 pixels gives 14. Both the row height
    // and the result are at least 1.
    const int rowHeight = std::max(celPlaylist->verticalHeader()->defaultSectionSize(), 1);
    return std::max(celPlaylist->viewport()->height() / rowHeight, 1);
}

void TApp_MEDIAPlaylist::ScrollLines(int lines)
{
    QScrollBar *bar = celPlaylist->verticalScrollBar();
    // The scroll bar clamps the new value to its range, so scrolling past either end stops there.
    bar->setValue(bar->value() + lines);
}

void TApp_MEDIAPlaylist::BeginBusy()
{
    // Each BeginBusy must pair with an EndBusy, which restores one override cursor and returns the
    // player's LeaveBusy result.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_player->EnterBusy();
}

bool TApp_MEDIAPlaylist::EndBusy()
{
    QApplication::restoreOverrideCursor();
    return m_player->LeaveBusy();
}

void TApp_MEDIAPlaylist::RefreshList(bool resetSort)
{
    UpdateColumnZero();
    // While a batch edit is open the rows are not reloaded here, because EndListUpdate does that
    // when the batch ends.
    if (m_listUpdates == 0)
        ReloadRows(true);
    m_player->RefreshPlayerState();
    mnuPlayListPopup();
    if (resetSort) {
        // The sort state is cleared, then SortList runs with the refresh code.
        SortCode = 0;
        SortList(kSortRefresh);
    }
    celPlaylist->viewport()->update();
    PlaylistHeader->viewport()->update();
}

void TApp_MEDIAPlaylist::ResetStatusCaption()
{
    Timer_Status->stop();
    Timer_StatusReset->stop();
    setWindowTitle(kCaption);
}

void TApp_MEDIAPlaylist::ShowPlayingCaption(int number, const QString &text)
{
    setWindowTitle(PlayingCaptionText(number, text));
}

void TApp_MEDIAPlaylist::ShowList()
{
    if (List()->Count() > 0) {
        const int index = m_player->ItemIndex();
        // A playing index outside the list falls back to row 0.
        const int row = index >= 0 && index < List()->Count() ? index : 0;
        SelectRows(row, row, row);
    }
    celPlaylistClick();  // also empties the panel of a list emptied while the window was hidden
    CenterOnCursorMonitor();
    show();
    raise();
    activateWindow();
    celPlaylist->setFocus();
}

void TApp_MEDIAPlaylist::closeEvent(QCloseEvent *event)
{
    // The window lives as long as the player: closing hides it.
    event->ignore();
    hide();
}

// ---- selection and the information panel ---------------------------------------------------------

void TApp_MEDIAPlaylist::celPlaylistClick()
{
    const int row = CurrentRow();
    if (row < 0 || List()->Count() == 0) {
        // No entry is current: nothing of an entry that left the list stays in the panel.
        m_fetch->Cancel();
        ClearInfo();
        mnuInfoPopup();
        return;
    }
    // A refused fetch request makes a beep and leaves the panel as it is.
    if (!m_fetch->Fetch(List(), row))
        platform::Beep();
}

void TApp_MEDIAPlaylist::ClearInfo()
{
    for (int row = 0; row < 4; ++row) {
        // Both the stored value, which InfoText returns, and the cell's shown text are emptied.
        m_infoValues[row].clear();
        celInfo->item(row, 1)->setText(QString());
    }
}

// Returns the raw stored value rather than the ShownText form shown in the cell; any row outside 0
// to 3 gives an empty string.
QString TApp_MEDIAPlaylist::InfoText(int row) const { return row >= 0 && row < 4 ? m_infoValues[row] : QString(); }

void TApp_MEDIAPlaylist::ShowEntryTags(int index, const TMyTag *given)
{
    // The panel is emptied first, so earlier values never outlive a rejected result, and the menu
    // states follow at once even when the method returns early.
    ClearInfo();
    mnuInfoPopup();
    // A result for a row that is no longer current cancels the fetch.
    if (index != CurrentRow()) {
        m_fetch->Cancel();
        return;
    }
    // A tag handed over by the fetch is used as given; otherwise the entry's stored object is
    // used, and dynamic_cast yields null for an object of another type.
    const auto *tag = given ? static_cast<const TMyCustomTag *>(given)
                            : dynamic_cast<const TMyCustomTag *>(List()->GetObject(index));
    // The tag must belong to the entry's current file name; otherwise nothing is shown.
    if (!tag || List()->Get(index) != tag->FileName)
        return;
    m_infoValues[0] = tag->TitleOrName();
    const TMyTagTexts &texts = tag->Texts();
    m_infoValues[1] = texts.Artist;
    // An original name is appended after "//"; for example, an artist "A" with original "B" shows
    // "A//B".
    if (!texts.OriginalArtist.isEmpty())
        m_infoValues[1] += QStringLiteral("//") + texts.OriginalArtist;
    m_infoValues[2] = texts.Album;
    if (!texts.OriginalAlbum.isEmpty())
        m_infoValues[2] += QStringLiteral("//") + texts.OriginalAlbum;
    for (int row = 0; row < 3; ++row)
        celInfo->item(row, 1)->setText(ShownText(m_infoValues[row]));
    mnuInfoPopup();
}

void TApp_MEDIAPlaylist::ShowEntryFileInfo(int index, const TMyTag *given)
{
    // As with the tags, a result for a row that is no longer current cancels the fetch.
    if (index != CurrentRow()) {
        m_fetch->Cancel();
        return;
    }
    // A given tag is already stored with the entry (the fetch did that).
    const auto *tag = given ? static_cast<const TMyCustomTag *>(given)
                            : dynamic_cast<const TMyCustomTag *>(List()->GetObject(index));
    if (!tag || List()->Get(index) != tag->FileName)
        return;
    QString text;
    if (FileExists(tag->FileName)) {
        // The size, duration and write time come first. A video size is added only when both sides
        // are positive, and a frame rate only when it is positive, with two decimals: 30 gives "
        // 30.00fps".
        text = QStringLiteral("%1 %2秒 (%3)").arg(tag->SizeText(), FractionText(3, tag->MediaDuration), tag->WriteTimeText());
        if (tag->VideoWidth > 0 && tag->VideoHeight > 0)
            text = QStringLiteral("%1 %2x%3").arg(text).arg(tag->VideoWidth).arg(tag->VideoHeight);
        if (tag->VideoFrameRate > 0)
            text += QStringLiteral(" %1fps").arg(tag->VideoFrameRate, 0, 'f', 2);
    } else {
        text = QStringLiteral("ファイルが存在しません");
    }
    m_infoValues[3] = text;
    celInfo->item(3, 1)->setText(ShownText(text));
    // The tags may have come with the measurement: the row's texts and the caption follow.
    PlaylistModel->RowsChanged(index, index);
    Q_EMIT entryTagsChanged(index);
}

// ---- keys, mouse, wheel, drops -----------------------------------------------------------------

bool TApp_MEDIAPlaylist::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == celPlaylist || watched == edtToolFind_Find) {
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Modifiers are recorded at press time for both the grid and the find box, keyed by
            // key code, for KeyUpAsPressed to use at release.
            m_pressModifiers.insert(key->key(), key->modifiers());
        } else if (type == QEvent::FocusOut) {
            m_pressModifiers.clear();  // the releases of keys held now go elsewhere
        }
    }
    if (watched == celPlaylist) {
        if (type == QEvent::KeyPress)
            return m_player->PlayerKeyDown(static_cast<QKeyEvent *>(event));
        if (type == QEvent::KeyRelease) {
            // Releases go to the player first and then to GridKeyUp, and are always consumed.
            QKeyEvent key = KeyUpAsPressed(static_cast<QKeyEvent *>(event));
            if (!m_player->PlayerKeyUp(&key))
                GridKeyUp(&key);
            return true;
        }
    } else if (watched == celPlaylist->viewport()) {
        // A resize refits the columns but still passes on to the base filter.
        if (type == QEvent::Resize)
            FormResize();
        if (type == QEvent::Wheel) {
            wheelEvent(static_cast<QWheelEvent *>(event));
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint pos = mouse->position().toPoint();
            if (mouse->button() == Qt::LeftButton) {
                // A left release may follow a click that moved the current row, so the panel is
                // fetched again and the columns refitted.
                celPlaylistClick();
                FormResize();
            } else if (mouse->button() == Qt::RightButton && List()->Count() > 0 &&
                       celPlaylist->indexAt(pos).isValid()) {
                celPlaylistClick();  // the press may have made another row current
                mnuPlayListPopup();
                mnuPlayList->popup(mouse->globalPosition().toPoint());
            }
        } else if (type == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && celPlaylist->indexAt(mouse->position().toPoint()).isValid()) {
                // Playing starts 100 ms later, and the event is consumed so that the view does not
                // act on the double click.
                QTimer::singleShot(100, this, [this] { actPlay_SelPlayExecute(); });
                return true;
            }
        }
    } else if (watched == edtToolFind_Find) {
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The player sees the press, but its result is not used. Return, Enter, Up and Down
            // are swallowed so that the line edit does not act on them; FindBoxKeyUp handles them
            // at release.
            m_player->PlayerKeyDown(key);
            return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Up ||
                   key->key() == Qt::Key_Down;
        }
        if (type == QEvent::KeyRelease) {
            QKeyEvent key = KeyUpAsPressed(static_cast<QKeyEvent *>(event));
            m_player->PlayerKeyUp(&key);
            FindBoxKeyUp(&key);
            return true;
        }
        // A right click on the find box shows the window's own edit menu, with its states set
        // first, in place of the line edit's menu.
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            mnuEditPopup();
            mnuEdit->popup(QCursor::pos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QKeyEvent TApp_MEDIAPlaylist::KeyUpAsPressed(const QKeyEvent *release)
{
    Qt::KeyboardModifiers modifiers = release->modifiers();
    // An auto-repeat release keeps its own modifiers and the recorded entry, because the key is
    // still held. For example, when Ctrl+F is pressed and Ctrl is let go before F, the rebuilt
    // release still carries Ctrl.
    if (!release->isAutoRepeat()) {
        const auto pressed = m_pressModifiers.constFind(release->key());
        if (pressed != m_pressModifiers.constEnd()) {
            modifiers = *pressed;
            m_pressModifiers.erase(pressed);
        }
    }
    return QKeyEvent(QEvent::KeyRelease, release->key(), modifiers, release->nativeScanCode(),
                     release->nativeVirtualKey(), release->nativeModifiers(), release->text(),
                     release->isAutoRepeat(), release->count(), release->device());
}

bool TApp_MEDIAPlaylist::GridKeyUp(QKeyEvent *event)
{
    // Commands here act on key release, using the modifiers recorded when the key was pressed.
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The player may claim Enter for its window menu first; only otherwise is the selection
        // played.
        if (!m_player->TakeWindowMenuEnter())
            actPlay_SelPlayExecute();
        return true;
    // The view moved its current row on the press, so the release fetches the panel for the new
    // row.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        celPlaylistClick();
        return true;
    case Qt::Key_F:
        if (!ctrl)
            return false;
        // Ctrl+F switches the focus between the find box and the grid.
        if (edtToolFind_Find->hasFocus())
            celPlaylist->setFocus();
        else
            edtToolFind_Find->setFocus();
        return true;
    case Qt::Key_G:
        if (!ctrl)
            return false;
        actPlay_GoToItemIndexExecute();
        return true;
    case Qt::Key_S:
        if (!ctrl)
            return false;
        // The sort menu opens at the grid's left edge, just below the header.
        PopupSortMenu(celPlaylist->mapToGlobal(QPoint(0, PlaylistHeader->height())));
        return true;
    case Qt::Key_W: {
        if (!ctrl)
            return false;
        // The test hook is used when it is set, otherwise the panel query. With a property window
        // shown, the player's window menu opens at this window's top-left corner; otherwise the
        // player window is shown.
        if (PropertyWindowsShown ? PropertyWindowsShown() : PropertyWindowShown())
            m_player->PopupWindowMenu(mapToGlobal(QPoint(0, 0)));
        else
            m_player->ShowPlayer();
        return true;
    }
    case Qt::Key_Menu:
        actMenu_PopupPlaylistExecute();
        return true;
    case Qt::Key_Delete:
        // The key a desktop list takes for removing what is selected.
        if (mods != Qt::NoModifier)
            return false;
        if (QAction *remove = Command(u"actListEdit_Delete"); remove && remove->isEnabled())
            remove->trigger();
        return true;
    case Qt::Key_F3:
        return FindBoxKeyUp(event);
    case Qt::Key_F10:
        // Shift+F10 opens the playlist's menu; plain F10 opens the player's.
        if (mods & Qt::ShiftModifier)
            actMenu_PopupPlaylistExecute();
        else
            actMenu_PopupPlayerExecute();
        return true;
    default:
        return false;
    }
}

void TApp_MEDIAPlaylist::keyReleaseEvent(QKeyEvent *event)
{
    // Releases that reach the window itself go to the player, and to the base class only when the
    // player does not take them.
    if (!m_player->PlayerKeyUp(event))
        QWidget::keyReleaseEvent(event);
}

void TApp_MEDIAPlaylist::wheelEvent(QWheelEvent *event)
{
    // One line per notch (120 units); small touchpad steps add up.
    m_wheelRemainder += event->angleDelta().y();
    // For example, touchpad deltas of 40, 40 and 40 reach 120 on the third event and scroll one
    // line up. Division truncates towards zero, so −130 gives one notch down with −10 carried
    // over.
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (notches != 0)
        ScrollLines(-notches);
    event->accept();
}

void TApp_MEDIAPlaylist::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags are refused while the player is busy or when they carry no URLs.
    if (!m_player->IsBusy() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TApp_MEDIAPlaylist::dropEvent(QDropEvent *event)
{
    if (m_player->IsBusy() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    const QStringList paths = LocalPathsOfUrls(event->mimeData()->urls());
    // A drop that yields no local paths is refused, and nothing reaches the player.
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_player->DropFiles(paths);
}

// ---- clipboard ------------------------------------------------------------------------------------

QString TApp_MEDIAPlaylist::ClipboardText() { return QGuiApplication::clipboard()->text(); }

void TApp_MEDIAPlaylist::SetClipboardText(const QString &text) { QGuiApplication::clipboard()->setText(text); }

bool PropertyWindowShown()
{
    // Every panel of that window class is queried in turn; the result is true at the first visible
    // one and false when none is visible or none answers.
    for (const platform::PanelEntry &entry : platform::ListPanels(QStringLiteral("TApp_MediaProperty"))) {
        const std::optional<platform::PanelIdentity> identity = platform::QueryPanel(entry.handle, 500);
        if (identity && identity->state.visible)
            return true;
    }
    return false;
}
