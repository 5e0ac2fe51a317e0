// The playlist window's commands: playing, editing, moving and copying entries, and the
// commands' states.
#include "playlist/mediaplaylist.h"

#include "custom/actionbuilder.h"
#include "engine/dsplaylist.h"
#include "lists/fileutils.h"
#include "platform/uihooks.h"
#include "playlist/playerport.h"
#include "playlist/playlistgrid.h"
#include "playlist/sortcodes.h"
#include "shellint/fileoperations.h"
#include "shellint/mysendto.h"
#include "widgets/appinfo.h"
#include "widgets/heldmodifiers.h"
#include "widgets/wraptoolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTableView>

#include <limits>

namespace {

// More selected entries than this ask before a property window opens for each.
constexpr int kPropertyAskAbove = 10;

// The move commands and the most places each moves the selected block: up (> 0) or down (< 0).
struct TMyMoveCommand {
    QStringView Name;
    int Places;
};
// Moving the block by INT_MAX places is always cut short by MoveSelection to the distance to the
// list's end, and negating it for Bottom cannot overflow.
constexpr int kAllTheWay = std::numeric_limits<int>::max();
constexpr TMyMoveCommand kMoveCommands[] = {
    {u"actListMove_Up", 1},       {u"actListMove_Down", -1},       {u"actListMove_10Up", 10},
    {u"actListMove_10Down", -10}, {u"actListMove_100Up", 100},     {u"actListMove_100Down", -100},
    {u"actListMove_Top", kAllTheWay}, {u"actListMove_Bottom", -kAllTheWay}};

// These four commands share one handler, CopyExecute, and their enabled state is set in
// mnuPlayListPopup; CopiedText decides which part of each path they copy.
const QStringView kCopyCommands[] = {u"actListEdit_CopyFileName", u"actListEdit_CopyMediaPath",
                                     u"actListEdit_CopyMediaName", u"actListEdit_CopyMainFileName"};

// The file commands, run by the player window's file operations on the selected rows.
constexpr TMyFileCommandName kFileCommands[] = {
    {u"actFileCmd_Rename", TMyFileCmd::Rename}, {u"actFileCmd_MoveAs", TMyFileCmd::MoveAs},
    {u"actFileCmd_Move", TMyFileCmd::Move},     {u"actFileCmd_CopyAs", TMyFileCmd::CopyAs},
    {u"actFileCmd_Copy", TMyFileCmd::Copy},     {u"actFileCmd_Trash", TMyFileCmd::Trash}};

// Any command not matched here, actListEdit_CopyFileName among them, copies the whole path
// unchanged.
QString CopiedText(QStringView command, const QString &path)
{
    if (command == u"actListEdit_CopyMediaPath")
        return ExtractFilePath(path);
    if (command == u"actListEdit_CopyMediaName")
        return ExtractFileName(path);
    if (command == u"actListEdit_CopyMainFileName")
        return ExtractFileBaseName(path);
    return path;
}

} // namespace

// Builds every command of the window, connects each to its handler and sets the initial check and
// enabled states; CreateMenus and CreateToolBars later look the commands up by name through
// Command().
void TApp_MEDIAPlaylist::CreateCommands()
{
    Commands = new TMyActionBuilder(this);
    const QList<QAction *> list1 = Commands->AddList(TMyCommandList::ActionList1);
    const QList<QAction *> edit = Commands->AddList(TMyCommandList::ActionList_Edit);
    // With WindowShortcut the keys of these actions work only while this window is the active one,
    // not when another window of the program is active.
    for (QAction *action : list1 + edit)
        action->setShortcutContext(Qt::WindowShortcut);
    addActions(list1);
    addActions(edit);

    for (QStringView name : {u"actListMove", u"actSort_PartOf", u"actDisp_MediaInfo"})
        Command(name)->setCheckable(true);
    Command(u"actDisp_MediaInfo")->setChecked(true);
    // The find targets form an exclusive group, so checking one unchecks the previous target.
    auto *targets = new QActionGroup(this);
    targets->setExclusive(true);
    for (QStringView name : kFindTargetCommands) {
        QAction *action = Command(name);
        action->setCheckable(true);
        targets->addAction(action);
        // Running a target command checks its action explicitly, so choosing it from a key or a
        // menu item also moves the group's single checked mark.
        Commands->Attach(name, [action](QObject *) { action->setChecked(true); });
    }
    Command(u"actFind_FindMediaName")->setChecked(true);

    Commands->Attach(u"actFile_Property", [this](QObject *) { actFile_PropertyExecute(); });
    Commands->Attach(u"actFile_Close", [this](QObject *) { hide(); });
    Commands->Attach(u"actWindow_Player", [this](QObject *) { m_player->ShowPlayer(); });
    Commands->Attach(u"actListEdit_Cut", [this](QObject *) { actListEdit_CutExecute(); });
    // The handler does nothing: the tool bar gives this command's button the copy menu as an
    // instant popup, and the copy itself is done by the four copy commands.
    Commands->Attach(u"actListEdit_Copy", [](QObject *) {});
    for (QStringView name : kCopyCommands)
        Commands->Attach(name, [this, name](QObject *) { CopyExecute(name); });
    Commands->Attach(u"actListEdit_AppendCursor", [this](QObject *) { actListEdit_AppendCursorExecute(); });
    Commands->Attach(u"actListEdit_Delete", [this](QObject *) { actListEdit_DeleteExecute(); });
    Commands->Attach(u"actListEdit_SelectAll", [this](QObject *) { actListEdit_SelectAllExecute(); });
    // The move tool bar's visibility follows the command's check state, which Qt has already
    // toggled when the handler runs.
    Commands->Attach(u"actListMove", [this](QObject *) { ToolBar_Move->setVisible(IsChecked(u"actListMove")); });
    for (const TMyMoveCommand &move : kMoveCommands)
        Commands->Attach(move.Name, [this, places = move.Places](QObject *) { MoveSelection(places); });
    Commands->Attach(u"actPlay_SelPlay", [this](QObject *) { actPlay_SelPlayExecute(); });
    Commands->Attach(u"actPlay_GoToItemIndex", [this](QObject *) { actPlay_GoToItemIndexExecute(); });
    Commands->Attach(u"actDisp_MediaInfo", [this](QObject *) { pnlInfo->setVisible(IsChecked(u"actDisp_MediaInfo")); });
    Commands->Attach(u"actDisp_Font", [this](QObject *) { actDisp_FontExecute(); });
    Commands->Attach(u"actMenu_PopupPlayer", [this](QObject *) { actMenu_PopupPlayerExecute(); });
    Commands->Attach(u"actMenu_PopupPlaylist", [this](QObject *) { actMenu_PopupPlaylistExecute(); });
    const QStringView infoCopies[] = {u"actInfo_CopyTitle", u"actInfo_CopyArtist", u"actInfo_CopyAlbum"};
    // Row 0, 1 and 2 of the information panel pair with title, artist and album; an empty field
    // leaves the clipboard as it was.
    for (int row = 0; row < 3; ++row)
        Commands->Attach(infoCopies[row], [this, row](QObject *) {
            if (!InfoText(row).isEmpty())
                SetClipboardText(InfoText(row));
        });
    AttachSearchCommands();
    // These commands only open sub-menus or drop menus, so they get handlers that do nothing.
    for (QStringView name : {u"Action_List_Edit", u"actSort", u"actSort_PartOf", u"actFileCmd"})
        Commands->Attach(name, [](QObject *) {});
    for (const TMyFileCommandName &file : kFileCommands) {
        Commands->Attach(file.Name, [this, command = file.Command](QObject *) {
            TMyFileOperations *operations = m_player->FileOperations();
            // The rows sent are the contiguous selected block first..last, e.g. a selection of
            // rows 3 to 5 gives {3, 4, 5}.
            int first = -1, last = -1;
            if (!operations || !SelectedRange(first, last))
                return;
            QList<int> rows;
            for (int row = first; row <= last; ++row)
                rows << row;
            operations->PlaylistCommand(command, rows);
            // Focus returns to the grid only if the grid already had it or no widget has focus, so
            // focus held elsewhere stays put.
            if (celPlaylist->hasFocus() || !QApplication::focusWidget())
                celPlaylist->setFocus();
        });
        // Starts disabled; mnuPlayListPopup enables the file commands once rows are selected and
        // the player provides file operations.
        Command(file.Name)->setEnabled(false);
    }
    for (const TMySortCommand &sort : SortCommands()) {
        const int code = sort.Code;
        Commands->Attach(sort.Name, [this, code](QObject *) { SortList(code); });
    }
    // FindNext's argument selects the direction: false searches downward, true upward.
    Commands->Attach(u"actFind_FindDown", [this](QObject *) { FindNext(false); });
    Commands->Attach(u"actFind_FindUp", [this](QObject *) { FindNext(true); });

    Commands->Attach(u"actEdit_Tab", [this](QObject *) { actEdit_TabExecute(); });
    // Wraps a line-edit operation so that it runs on the find box only while that box has focus;
    // otherwise the edit command does nothing.
    const auto onFindBox = [this](std::function<void(QLineEdit *)> op) {
        return [this, op](QObject *) {
            if (edtToolFind_Find && edtToolFind_Find->hasFocus())
                op(edtToolFind_Find);
        };
    };
    Commands->Attach(u"actEdit_Undo", onFindBox([](QLineEdit *e) { e->undo(); }));
    Commands->Attach(u"actEdit_Redo", onFindBox([](QLineEdit *e) { e->redo(); }));
    Commands->Attach(u"actEdit_Cut", onFindBox([](QLineEdit *e) { e->cut(); }));
    Commands->Attach(u"actEdit_Copy", onFindBox([](QLineEdit *e) { e->copy(); }));
    Commands->Attach(u"actEdit_Paste", onFindBox([](QLineEdit *e) { e->paste(); }));
    Commands->Attach(u"actEdit_Delete", onFindBox([](QLineEdit *e) { e->del(); }));
    Commands->Attach(u"actEdit_SelectAll", onFindBox([](QLineEdit *e) { e->selectAll(); }));

    // Append is enabled only while the clipboard holds text; until the clipboard first changes,
    // its state is whatever the builder set.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        Command(u"actListEdit_AppendCursor")->setEnabled(data && data->hasText());
    });
}

// ---- playing --------------------------------------------------------------------------------------

void TApp_MEDIAPlaylist::actPlay_SelPlayExecute()
{
    // While the find box has focus, this command searches downward instead of playing.
    if (edtToolFind_Find->hasFocus()) {
        FindNext(false);
        return;
    }
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The first entry of that path plays (paths name files exactly).
    m_player->OpenAndPlay(List()->Get(row));
}

void TApp_MEDIAPlaylist::actPlay_GoToItemIndexExecute()
{
    const int index = m_player->ItemIndex();
    // The player's index can lie outside the list, for example after a cut, and then there is
    // nothing to go to.
    if (index < 0 || index >= List()->Count())
        return;
    // Holding Shift only scrolls to the playing entry and leaves the selection and the current row
    // untouched.
    if (!ShiftHeld()) {
        SelectRows(index, index, index);
        celPlaylistClick();
    }
    const int rows = PlaylistModel->rowCount();
    // Scrolls so the entry is on screen without going past the end: with 100 rows, 20 visible and
    // index 95 the first visible row is min(95, 79) = 79; when the list is shorter than the view
    // the result is clamped to 0.
    SetFirstVisibleRow(std::max(0, std::min(index, rows - VisibleRowCount() - 1)));
}

// ---- editing --------------------------------------------------------------------------------------

void TApp_MEDIAPlaylist::actListEdit_DeleteExecute()
{
    int first = -1, last = -1;
    if (!SelectedRange(first, last))
        return;
    // Focus is read before the list is changed, because the refresh below can move it.
    const bool hadFocus = celPlaylist->hasFocus();
    StopTagRefresh();
    BeginBusy();
    BeginListUpdate();
    const int playing = m_player->ItemIndex();
    // This test must come before DeleteRange, which shifts the indexes of the rows after the
    // block.
    const bool playingDeleted = playing >= first && playing <= last;
    if (playingDeleted)
        m_player->Close();
    List()->DeleteRange(first, last - first + 1);
    // The entry after the block plays (the list made it current; after a block at the end the
    // play order goes on from the new last entry); with nothing left nothing plays.
    if (playingDeleted && List()->Count() > 0)
        m_player->PlayIndex(m_player->NextIndex(first < List()->Count() ? 0 : 1));
    // The cursor goes to the row that now holds first, or to the new last row when the block was
    // at the end: deleting rows 5 to 9 of 10 selects row 4. An emptied list gives -1, so no row is
    // selected.
    const int row = std::min(first, List()->Count() - 1);
    if (row >= 0)
        SelectRows(row, row, row);
    EndListUpdate();
    // The refresh, the panel update and the focus restore run only when EndBusy returns false.
    if (!EndBusy()) {
        RefreshList(false);
        celPlaylistClick();
        if (hadFocus)
            celPlaylist->setFocus();
    }
    // Every path that reaches StopTagRefresh also reaches this call, since the method has no
    // return in between.
    ResumeTagRefresh();
}

void TApp_MEDIAPlaylist::actListEdit_CutExecute()
{
    int first = -1, last = -1;
    if (!SelectedRange(first, last))
        return;
    StopTagRefresh();
    BeginListUpdate();
    QStringList paths;
    // The paths are read before DeleteRange removes the rows.
    paths.reserve(last - first + 1);
    for (int i = first; i <= last; ++i)
        paths << List()->Get(i);
    const int playing = m_player->ItemIndex();
    List()->DeleteRange(first, last - first + 1);
    // Playback is not touched: a cut playing entry plays on, as no entry of the list.
    if (playing >= first && playing <= last)
        m_player->SetItemIndex(-1);
    const int row = std::min(first, List()->Count() - 1);
    if (row >= 0)
        SelectRows(row, row, row);
    EndListUpdate();
    // One path per line with \n, which the append command's line-break pattern splits again.
    SetClipboardText(paths.join(QLatin1Char('\n')));
    RefreshList(false);
    celPlaylistClick();  // another entry is current now: the panel shows it
    ResumeTagRefresh();
}

void TApp_MEDIAPlaylist::CopyExecute(QStringView command)
{
    QStringList lines;
    // When the player aims at the playing media, the playing entry is copied instead of the
    // selection, and nothing is copied if its index is outside the list.
    if (m_player->TargetsPlayingMedia()) {
        const int index = m_player->ItemIndex();
        if (index >= 0 && index < List()->Count())
            lines << CopiedText(command, List()->Get(index));
    } else {
        int first = -1, last = -1;
        if (SelectedRange(first, last))
            for (int i = first; i <= last; ++i)
                lines << CopiedText(command, List()->Get(i));
    }
    if (!lines.isEmpty())
        SetClipboardText(lines.join(QLatin1Char('\n')));
}

void TApp_MEDIAPlaylist::actListEdit_AppendCursorExecute()
{
    // Static, so the pattern is compiled only once; \r?\n is tried first, so a \r\n pair counts as
    // one break, not two.
    static const QRegularExpression kLineBreak(QStringLiteral("\r?\n|\r"));
    QStringList lines = ClipboardText().split(kLineBreak);
    // Lines that can name no file (too long for a path, text no file name holds) stay out.
    lines.removeIf([](const QString &line) { return line.isEmpty() || !IsPossibleFileName(line); });
    if (lines.isEmpty())
        return;
    // The scroll position and the cursor are read before the list grows, so the view can be put
    // back after RefreshList.
    const int top = FirstVisibleRow();
    const int cursor = CurrentRow();
    StopTagRefresh();
    BeginBusy();
    BeginListUpdate();
    const int before = List()->Count();
    // Appended in one go, then moved behind the cursor as one block.
    List()->AddStrings(lines);
    const int added = List()->Count() - before;
    // Added rows sit at before..before+added-1 and move to just after the cursor: with 10 rows,
    // cursor 3 and 2 added, rows 10 and 11 become 4 and 5. With no current row (-1) the block goes
    // to the top; behind the last row, or into an empty list, it stays where it is.
    if (before > 0 && added > 0 && cursor + 1 < before)
        List()->MoveRange(before, added, cursor + 1);
    RefreshList(true);
    SetFirstVisibleRow(top);
    EndListUpdate();
    EndBusy();
    ResumeTagRefresh();
}

void TApp_MEDIAPlaylist::actListEdit_SelectAllExecute()
{
    if (List()->Count() == 0)
        return;
    // Selects every row but keeps the current row, then updates the command states for the new
    // selection.
    SelectRows(0, List()->Count() - 1, CurrentRow());
    mnuPlayListPopup();
}

void TApp_MEDIAPlaylist::actFile_PropertyExecute()
{
    int first = -1, last = -1;
    if (!SelectedRange(first, last))
        return;
    const int count = last - first + 1;
    // Exactly 10 selected entries open their windows without asking; 11 or more ask first.
    if (count > kPropertyAskAbove) {
        const QString question = QStringLiteral("%1個のファイルのプロパティを開きますか").arg(count);
        // The Confirm hook answers when it is set; otherwise a Yes/No message box does.
        const bool yes = Confirm ? Confirm(question) : MsgBoxQuestion(question) == IDYES;
        if (!yes)
            return;
    }
    for (int i = first; i <= last; ++i)
        m_player->ShowProperty(List()->Get(i));
}

void TApp_MEDIAPlaylist::actDisp_FontExecute()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, GridFont(), this);
    // When the dialog is cancelled, ok stays false and the grid keeps its font.
    if (ok)
        SetGridFont(font);
}

// ---- moving ---------------------------------------------------------------------------------------

void TApp_MEDIAPlaylist::MoveSelection(int places)
{
    const int count = List()->Count();
    int first = -1, last = -1;
    // Nothing selected, or the block is already at the end it would move to.
    if (count == 0 || !SelectedRange(first, last) || (places > 0 && first == 0) ||
        (places < 0 && last == count - 1)) {
        platform::Beep();
        return;
    }
    // d is the clamped distance, positive upward: with places 10 and first 4, d = 4 and the block
    // reaches the top; with places -100, 50 rows and last 45, d = -4 and the block reaches the
    // bottom.
    const int d = places > 0 ? std::min(places, first) : -std::min(-places, count - 1 - last);
    const int current = CurrentRow();
    StopTagRefresh();
    BeginListUpdate();
    // Rows first..last go to first-d: rows 4 to 6 with d = 4 move to rows 0 to 2.
    List()->MoveRange(first, last - first + 1, first - d);
    // The selection and the current row move by the same distance as the block.
    SelectRows(first - d, last - d, current - d);
    EndListUpdate();
    // A manual move breaks any sort order, so the sort state is cleared.
    ClearSortState();
    celPlaylist->viewport()->update();
    ResumeTagRefresh();
}

// ---- states ---------------------------------------------------------------------------------------

void TApp_MEDIAPlaylist::mnuPlayListPopup()
{
    const int count = List()->Count();
    int first = -1, last = -1;
    // Commands that act on rows need a non-empty list and a selected block.
    const bool has = count > 0 && SelectedRange(first, last);
    Command(u"actListEdit_SelectAll")->setEnabled(count > 0);
    for (QStringView name : {u"actListEdit_Delete", u"actListEdit_Cut", u"actListEdit_Copy", u"actFile_Property",
                             u"actPlay_SelPlay"})
        Command(name)->setEnabled(has);
    for (QStringView name : kCopyCommands)
        Command(name)->setEnabled(has);
    for (const TMyMoveCommand &move : kMoveCommands)
        Command(move.Name)->setEnabled(has);
    // FileOperations can be null, and then the file-command sub-menu and all its items are
    // disabled.
    const bool files = has && m_player->FileOperations();
    Command(u"actFileCmd")->setEnabled(files);
    for (const TMyFileCommandName &file : kFileCommands)
        Command(file.Name)->setEnabled(files);
    // Enabled for any non-negative player index; the command itself checks that the index lies
    // within the list.
    Command(u"actPlay_GoToItemIndex")->setEnabled(m_player->ItemIndex() >= 0);
    if (SendTo) {
        const int row = CurrentRow();
        // The send-to target is the current row's path, or an empty string when no valid row is
        // current.
        SendTo->SetSendToTarget(row >= 0 && row < count ? List()->Get(row) : QString());
    }
    // The sort and information items are sub-menus of this context menu, so their states are
    // refreshed here too.
    mnuSortPopup();
    mnuInfoPopup();
}

void TApp_MEDIAPlaylist::mnuSortPopup()
{
    // Sorting needs at least two entries; the partial-sort toggle stays enabled regardless.
    const bool several = List()->Count() > 1;
    for (const TMySortCommand &sort : SortCommands())
        Command(sort.Name)->setEnabled(several);
    Command(u"actSort")->setEnabled(several);
    Command(u"actSort_PartOf")->setEnabled(true);
}

void TApp_MEDIAPlaylist::mnuInfoPopup()
{
    const QStringView copies[] = {u"actInfo_CopyTitle", u"actInfo_CopyArtist", u"actInfo_CopyAlbum"};
    for (int row = 0; row < 3; ++row)
        Command(copies[row])->setEnabled(!InfoText(row).isEmpty());
    SearchCommandStates();
}
