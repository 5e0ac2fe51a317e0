// The property window's commands: the table they are made from, the menus that carry them, the
// edit commands on the focused field, the window list and the web search.
#include "property/mediaproperty.h"

#include "custom/commandcatalogue.h"
#include "lists/fileutils.h"
#include "property/propertywindows.h"
#include "shellint/mysearchlist.h"
#include "shellint/searchmenus.h"
#include "widgets/appinfo.h"
#include "widgets/heldmodifiers.h"
#include "widgets/menubuilder.h"
#include "widgets/menuitems.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"
#include "widgets/versioninfo.h"
#include "widgets/windowcommand.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// One row of the command table: CreateCommands turns each row into a window action, registers it
// under its lowercased object name, and later attaches a handler under the same name.
struct TPropertyCommand {
    QStringView name;
    QStringView caption;
    QStringView hint;
    // Shortcut text handed to NewWindowCommand, or nullptr for a command with no key; commands
    // without a key are reached only through a menu.
    const char *key;
    bool checkable;
    // Starting enabled state; the edit and search commands start disabled and are switched on by
    // UpdateEditCommands when a field has focus, and the write and cancel commands by the write
    // code.
    bool enabled;
};

// The window's command list; the keys are the window's own.
constexpr TPropertyCommand kCommands[] = {
    {u"actFile_OpenFile", u"開く(&O)", u"", nullptr, false, true},
    {u"actFile_FileRename", u"名前の変更(&M)", u"", nullptr, false, true},
    {u"actFile_TagWrite", u"タグ更新(&U)", u"タグ情報を更新", nullptr, false, false},
    {u"actFile_TagCancel", u"キャンセル(&C)", u"更新をキャンセル", nullptr, false, false},
    {u"actFile_Minimize", u"最小化(&N)", u"", nullptr, false, true},
    {u"actFile_Close", u"閉じる(&X)", u"", "Alt+F4", false, true},
    {u"actEdit_Undo", u"元に戻す(&U)", u"", "Ctrl+Z", false, false},
    {u"actEdit_Redo", u"やり直し(&R)", u"", "Shift+Ctrl+Z", false, false},
    {u"actEdit_Cut", u"切り取り(&T)", u"", "Ctrl+X", false, false},
    {u"actEdit_Copy", u"コピー(&C)", u"", "Ctrl+C", false, false},
    {u"actEdit_Paste", u"貼り付け(&P)", u"", "Ctrl+V", false, false},
    {u"actEdit_Del", u"削除(&D)", u"", nullptr, false, false},
    {u"actEdit_SelAll", u"すべて選択(&L)", u"", "Ctrl+A", false, false},
    {u"actOpt_WriteOrder", u"更新予約(&O)", u"すぐに書き込めないメディアを書き込めるようになるまで待機", nullptr, true, true},
    {u"actWindow_WindowList", u"プロパティウィンドウ(&W)", u"", nullptr, false, true},
    {u"actWindow_CloseAll", u"すべて閉じる(&A)", u"", "Ctrl+Alt+F4", false, true},
    {u"actHelp_VersionInfo", u"バージョン情報(&A)", u"", "F1", false, true},
    {u"actTagDetail_CopyItem", u"項目をコピー(&I)", u"", nullptr, false, true},
    {u"actTagDetail_CopyValue", u"内容をコピー(&V)", u"", nullptr, false, true},
    {u"actSearch", u"ネット検索(&N)", u"", nullptr, false, false},
};

// Menus. The window list menus get their file entries in front of the fixed items when they open.
constexpr TMyMenuEntry kMainMenu[] = {
    MenuOwn(0, u"mnuFile", u"ファイル(&F)"),
    // Opening another file and renaming this one are the window's own file commands: shown, so that
    // they can be reached at all (neither has a key).
    MenuCmd(1, u"mniFile_OpenFile", u"actFile_OpenFile"),
    MenuCmd(1, u"mniFile_FileRename", u"actFile_FileRename"),
    MenuSep(1, u"mniFile_Line1"),
    MenuCmd(1, u"mniFile_TagWrite", u"actFile_TagWrite"),
    MenuCmd(1, u"mniFile_TagCancel", u"actFile_TagCancel"),
    MenuSep(1, u"mniFile_Line2"),
    MenuCmd(1, u"mniFile_Minimize", u"actFile_Minimize"),
    MenuCmd(1, u"mniFile_Close", u"actFile_Close"),
    MenuOwn(0, u"mnuEditMain", u"編集(&E)"),
    MenuCmd(1, u"mniEdit_Undo", u"actEdit_Undo"),
    MenuCmd(1, u"mniEdit_Redo", u"actEdit_Redo"),
    MenuSep(1, u"mniEdit_Line1"),
    MenuCmd(1, u"mniEdit_Cut", u"actEdit_Cut"),
    MenuCmd(1, u"mniEdit_Copy", u"actEdit_Copy"),
    MenuCmd(1, u"mniEdit_Paste", u"actEdit_Paste"),
    MenuCmd(1, u"mniEdit_Del", u"actEdit_Del"),
    MenuSep(1, u"mniEdit_Line2"),
    MenuCmd(1, u"mniEdit_SelAll", u"actEdit_SelAll"),
    MenuSep(1, u"mniEdit_Line3"),
    MenuCmd(1, u"mniEdit_Search", u"actSearch").Sub(u"mnuEditMain_Search"),
    MenuOwn(0, u"mnuOption", u"オプション(&O)"),
    MenuCmd(1, u"mniOpt_WriteOrder", u"actOpt_WriteOrder"),
    MenuOwn(0, u"mnuWindowMain", u"ウィンドウ(&W)").Sub(u"mnuWindowMain"),
    MenuOwn(0, u"mnuHelp", u"ヘルプ(&H)").Invisible(),
    MenuCmd(1, u"mniHelp_VersionInfo", u"actHelp_VersionInfo"),
};
// Context menu of the tag fields, with the same commands as the main Edit menu, so enabling a
// command updates both menus at once.
constexpr TMyMenuEntry kEditPopup[] = {
    MenuCmd(0, u"mniPopEdit_Undo", u"actEdit_Undo"),
    MenuCmd(0, u"mniPopEdit_Redo", u"actEdit_Redo"),
    MenuSep(0, u"mniPopEdit_Line1"),
    MenuCmd(0, u"mniPopEdit_Cut", u"actEdit_Cut"),
    MenuCmd(0, u"mniPopEdit_Copy", u"actEdit_Copy"),
    MenuCmd(0, u"mniPopEdit_Paste", u"actEdit_Paste"),
    MenuCmd(0, u"mniPopEdit_Del", u"actEdit_Del"),
    MenuSep(0, u"mniPopEdit_Line2"),
    MenuCmd(0, u"mniPopEdit_SelAll", u"actEdit_SelAll"),
    MenuSep(0, u"mniPopEdit_Line3"),
    MenuCmd(0, u"mniPopEdit_Search", u"actSearch").Sub(u"mnuEdit_Search"),
};
// Popup raised by F10 over the central widget: write, cancel, reservation and the two close
// commands.
constexpr TMyMenuEntry kPopup[] = {
    MenuCmd(0, u"mniPop_TagWrite", u"actFile_TagWrite"),
    MenuCmd(0, u"mniPop_TagCancel", u"actFile_TagCancel"),
    MenuCmd(0, u"mniPop_WriteOrder", u"actOpt_WriteOrder"),
    MenuSep(0, u"mniPop_Line1"),
    MenuCmd(0, u"mniPop_CloseAll", u"actWindow_CloseAll"),
    MenuCmd(0, u"mniPop_Close", u"actFile_Close"),
};
// Fixed tail of both window-list menus; RebuildWindowList inserts the file entries in front of it
// each time the menu opens.
constexpr TMyMenuEntry kWindowItems[] = {
    MenuCmd(0, u"mniWindow_CloseAll", u"actWindow_CloseAll"),
};
// Context menu of the details tree: copy column 0 (item) or column 1 (value) of the current row.
constexpr TMyMenuEntry kDetailPopup[] = {
    MenuCmd(0, u"mniDetail_CopyItem", u"actTagDetail_CopyItem"),
    MenuCmd(0, u"mniDetail_CopyValue", u"actTagDetail_CopyValue"),
};

// The dynamic property of a window-list item: the panel of the window it stands for.
constexpr char kPanelProperty[] = "tavioPanel";

// Creates an empty menu owned by parent and named so that findChild and the builder can locate it
// by object name.
QMenu *NewMenu(const QString &name, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    return menu;
}

} // namespace

// Lookups fold the name to lower case, the same folding used when the table is filled, so
// "actedit_copy" and "actEdit_Copy" reach the same action; an unknown name yields null.
QAction *TApp_MediaProperty::Command(QStringView name) const { return m_commands.value(name.toString().toLower()); }

// Runs the handler registered for name, as the menu or key would, and does nothing for a name with
// no handler.
void TApp_MediaProperty::Execute(QStringView name)
{
    if (const auto handler = m_handlers.value(name.toString().toLower()))
        handler();
}

// Builds every action from kCommands and then attaches handlers; CreateMenus relies on this having
// run first, since its lookup goes through Command.
void TApp_MediaProperty::CreateCommands()
{
    for (const TPropertyCommand &c : kCommands) {
        QAction *a = NewWindowCommand(this, c.name, c.caption, c.hint, c.key, c.checkable);
        a->setEnabled(c.enabled);
        a->setShortcutContext(Qt::WindowShortcut);
        const QString key = a->objectName().toLower();
        m_commands.insert(key, a);
        // The handler is looked up when the action fires, not when it is connected, so handlers
        // inserted further down are still found.
        connect(a, &QAction::triggered, this, [this, key] {
            if (const auto handler = m_handlers.value(key))
                handler();
        });
        // Adding the action to the window keeps its shortcut active (window context) even when no
        // visible menu shows it.
        addAction(a);
    }
    // Registers a handler under the lowercased name; a second registration for the same name
    // replaces the first.
    auto on = [this](QStringView name, std::function<void()> handler) {
        m_handlers.insert(name.toString().toLower(), std::move(handler));
    };
    on(u"actFile_OpenFile", [this] { OpenDialog(); });
    on(u"actFile_FileRename", [this] { RenameFile(); });
    // Ignored while a write is in progress, so pressing the write key twice cannot start a second
    // write.
    on(u"actFile_TagWrite", [this] {
        if (!Writing)
            BeginWrite();
    });
    on(u"actFile_TagCancel", [this] { Cancel(CancelKind::Command); });
    on(u"actFile_Minimize", [this] { showMinimized(); });
    on(u"actFile_Close", [this] { close(); });
    // Each name is a string literal, so capturing the view by value stays valid for the window's
    // life; EditCommand compares it with exactly these spellings.
    for (QStringView edit : {u"actEdit_Undo", u"actEdit_Redo", u"actEdit_Cut", u"actEdit_Copy", u"actEdit_Paste",
                             u"actEdit_Del", u"actEdit_SelAll"})
        on(edit, [this, edit] { EditCommand(edit); });
    on(u"actOpt_WriteOrder", [this] { WriteOrderToggled(); });
    // Opens the window-list popup at the window's top-left corner on screen; Ctrl+W reaches the
    // same handler through Execute.
    on(u"actWindow_WindowList", [this] { PopupAt(mnuWindow, mapToGlobal(QPoint(0, 0))); });
    on(u"actWindow_CloseAll", [this] { CloseAll(); });
    on(u"actHelp_VersionInfo", [this] { ShowVersion(); });
    on(u"actTagDetail_CopyItem", [this] { CopyDetail(0); });
    on(u"actTagDetail_CopyValue", [this] { CopyDetail(1); });
    // Triggering the search command itself does nothing; the searches come from its site submenu,
    // wired in CreateMenus.
    on(u"actSearch", [] {});

    // The check box is the reservation command's face.
    connect(Command(u"actOpt_WriteOrder"), &QAction::toggled, chkWriteOrder, &QCheckBox::setChecked);
    // The check box has already changed when clicked fires; triggering the checkable action flips
    // it to match, its toggled signal then sets the box to the same value (no loop), and its
    // triggered handler runs WriteOrderToggled.
    connect(chkWriteOrder, &QCheckBox::clicked, this, [this](bool checked) {
        if (Command(u"actOpt_WriteOrder")->isChecked() != checked)
            Command(u"actOpt_WriteOrder")->trigger();
    });
    // The box shows the command's hint as its tooltip, so both describe the reservation the same
    // way.
    chkWriteOrder->setToolTip(Command(u"actOpt_WriteOrder")->toolTip());
    // The write button takes its text, tooltip and enabled state from the write command;
    // BeginWrite and Cancel later rebind it between write and cancel.
    BindButton(u"actFile_TagWrite");

    // Keys of the window that no menu shows.
    auto key = [this](const QKeySequence &sequence, std::function<void()> run) {
        // QShortcut defaults to window context, so these keys work anywhere in this window without
        // a menu entry.
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, std::move(run));
    };
    key(QKeySequence(QStringLiteral("Ctrl+W")), [this] { Execute(u"actWindow_WindowList"); });
    // F10 opens the write/close popup at the central widget's top-left corner.
    key(QKeySequence(Qt::Key_F10), [this] { PopupAt(mnuPopup, centralWidget()->mapToGlobal(QPoint(0, 0))); });
    // Paste depends on the clipboard and the other edit commands on the focused field, so both
    // changes recompute their enabled states.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateEditCommands(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditCommands(); });
}

// Needs CreateCommands to have run: every menu entry is resolved to an existing action through
// lookup.
void TApp_MediaProperty::CreateMenus()
{
    const TMyCommandLookup lookup = [this](QStringView name) { return Command(name); };
    auto *bar = menuBar();
    // The main menu: one QMenu per top-level entry, made by the builder under a holder menu.
    auto *holder = NewMenu(QStringLiteral("MainMenu1"), this);
    // The builder makes one submenu per top-level entry inside holder; the loop moves those
    // submenus onto the menu bar, carrying over the visibility the table gave them.
    BuildMenu(holder, kMainMenu, lookup);
    for (QAction *top : holder->actions()) {
        if (QMenu *sub = top->menu())
            bar->addMenu(sub)->setVisible(top->isVisible());
    }
    // findChild searches recursively, so the submenus are found by the object names given in
    // kMainMenu.
    auto find = [holder](const char *name) { return holder->findChild<QMenu *>(QLatin1String(name)); };
    mnuFile = find("mnuFile");
    mnuEditMain = find("mnuEditMain");
    mnuOption = find("mnuOption");
    mnuWindowMain = find("mnuWindowMain");
    mnuHelp = find("mnuHelp");
    // Keeps the Help menu hidden on the bar, matching its Invisible entry; F1 still shows the
    // version through the window's action.
    mnuHelp->menuAction()->setVisible(false);

    // The popups show no key texts; the keys still work through the window's commands.
    const TMyMenuOptions noKeys{true, false, true};
    mnuEdit = NewMenu(QStringLiteral("mnuEdit"), this);
    BuildMenu(mnuEdit, kEditPopup, lookup, noKeys);
    mnuPopup = NewMenu(QStringLiteral("mnuPopup"), this);
    BuildMenu(mnuPopup, kPopup, lookup, noKeys);
    mnuDetail = NewMenu(QStringLiteral("mnuDetail"), this);
    BuildMenu(mnuDetail, kDetailPopup, lookup, noKeys);
    // For an item view, the requested position is in viewport coordinates, so it is mapped from
    // the viewport, not from the tree widget.
    connect(celDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupAt(mnuDetail, celDetail->viewport()->mapToGlobal(pos)); });
    mnuWindow = NewMenu(QStringLiteral("mnuWindow"), this);
    // The window list exists twice, as a popup for Ctrl+W and as the main menu's Window menu; both
    // get the same fixed items and are rebuilt each time they are about to show.
    for (QMenu *menu : {mnuWindow, mnuWindowMain}) {
        BuildMenu(menu, kWindowItems, lookup, noKeys);
        menu->menuAction()->setEnabled(true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { RebuildWindowList(menu); });
    }

    // The site menus: choosing a site searches the focused field's text there.
    for (QMenu *menu : {mnuEdit, mnuEditMain}) {
        // Each edit menu's search entry got a site submenu under its own object name through Sub;
        // a menu without one is skipped.
        if (auto *sites = menu->findChild<QMenu *>(menu == mnuEdit ? QStringLiteral("mnuEdit_Search")
                                                                   : QStringLiteral("mnuEditMain_Search")))
            RegisterSiteMenu(sites, [this](int index) { SearchSiteClick(index); });
    }
    // Sets the initial enabled state of the edit commands for whatever holds focus now.
    UpdateEditCommands();
}

// Does nothing for a null menu or while the window is closing, so a key or right-click during
// close raises no menu.
void TApp_MediaProperty::PopupAt(QMenu *menu, const QPoint &global)
{
    if (menu && !Closing)
        menu->popup(global);
}

// Returns the focused widget only when it is one of the tag fields and the tag-edit page is shown;
// otherwise null, which leaves every edit command disabled.
QWidget *TApp_MediaProperty::FocusedField() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !m_edits.contains(focus) || PageControl1->currentWidget() != tabTagEdit)
        return nullptr;
    return focus;
}

// Returns at once before CreateCommands has filled the table, since every Command call below would
// then return null.
void TApp_MediaProperty::UpdateEditCommands()
{
    if (m_commands.isEmpty())
        return;
    QWidget *field = FocusedField();
    const auto *line = qobject_cast<QLineEdit *>(field);
    const auto *memo = qobject_cast<QPlainTextEdit *>(field);
    // Each flag is read from a line edit or a plain text edit; with no focused field, or a widget
    // of neither kind, it is false.
    const bool undo = line ? line->isUndoAvailable() : memo && memo->document()->isUndoAvailable();
    const bool redo = line ? line->isRedoAvailable() : memo && memo->document()->isRedoAvailable();
    const bool selection = line ? line->hasSelectedText() : memo && memo->textCursor().hasSelection();
    // Uses the field's position in m_edits as its index into FieldText; a field with empty text
    // disables both select-all and search.
    const bool notEmpty = field && !FieldText(int(m_edits.indexOf(field))).isEmpty();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    // Paste is offered only when a field has focus and the clipboard holds text.
    const bool canPaste = field && clip && clip->hasText();
    Command(u"actEdit_Undo")->setEnabled(undo);
    Command(u"actEdit_Redo")->setEnabled(redo);
    Command(u"actEdit_Cut")->setEnabled(selection);
    Command(u"actEdit_Copy")->setEnabled(selection);
    Command(u"actEdit_Del")->setEnabled(selection);
    Command(u"actEdit_Paste")->setEnabled(canPaste);
    Command(u"actEdit_SelAll")->setEnabled(notEmpty);
    Command(u"actSearch")->setEnabled(notEmpty);
}

// Applies the named edit command to the focused tag field; with no such field it does nothing but
// refresh the states.
void TApp_MediaProperty::EditCommand(QStringView name)
{
    QWidget *field = FocusedField();
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        if (name == u"actEdit_Undo")
            line->undo();
        else if (name == u"actEdit_Redo")
            line->redo();
        else if (name == u"actEdit_Cut")
            line->cut();
        else if (name == u"actEdit_Copy")
            line->copy();
        else if (name == u"actEdit_Paste")
            line->paste();
        else if (name == u"actEdit_Del")
            line->del();
        else if (name == u"actEdit_SelAll")
            line->selectAll();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        // QPlainTextEdit has no delete of the selection, so the copy of its cursor removes it; the
        // cursor copy still edits the same document.
        if (name == u"actEdit_Undo")
            memo->undo();
        else if (name == u"actEdit_Redo")
            memo->redo();
        else if (name == u"actEdit_Cut")
            memo->cut();
        else if (name == u"actEdit_Copy")
            memo->copy();
        else if (name == u"actEdit_Paste")
            memo->paste();
        else if (name == u"actEdit_Del")
            memo->textCursor().removeSelectedText();
        else if (name == u"actEdit_SelAll")
            memo->selectAll();
    }
    // Undo, redo and selection have changed, so the enabled states are recomputed straight away.
    UpdateEditCommands();
}

// Copies column 0 (item) or 1 (value) of the current detail row; with no current row the clipboard
// is left alone.
void TApp_MediaProperty::CopyDetail(int column)
{
    if (const QTreeWidgetItem *item = celDetail->currentItem())
        QGuiApplication::clipboard()->setText(item->text(column));
}

void TApp_MediaProperty::RebuildWindowList(QMenu *menu)
{
    // The file entries stand before the fixed items (the last one and its separator).
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        if (item->property(kPanelProperty).isValid() || item->objectName() == u"mniWindow_ListEnd") {
            menu->removeAction(item);
            item->deleteLater();
        }
    }
    // The first remaining action is the fixed close-all item; the new entries and their separator
    // go before it, in list order. In an empty menu this is null, and insertAction then appends.
    QAction *first = menu->actions().value(0);
    // The group is exclusive by default, so only one entry appears checked: the one whose panel is
    // this window's own.
    auto *group = new QActionGroup(menu);
    const platform::PanelHandle own = PanelHandle();
    const QList<TMyPropertyWindowEntry> windows = PropertyWindowsOf(ExePath(), 500);
    for (const TMyPropertyWindowEntry &entry : windows) {
        auto *item = new QAction(ExtractFileName(entry.path), menu);
        item->setStatusTip(entry.path);
        item->setToolTip(entry.path);
        item->setCheckable(true);
        item->setChecked(entry.panel == own);
        item->setProperty(kPanelProperty, QVariant::fromValue(entry.panel));
        group->addAction(item);
        const platform::PanelHandle panel = entry.panel;
        // Choosing this window's own entry restores and raises it directly; another entry asks
        // that window's panel to raise itself.
        connect(item, &QAction::triggered, this, [this, panel, own] {
            if (panel == own)
                RestoreAndRaise(this);
            else
                platform::RequestPanelRaise(panel);
        });
        menu->insertAction(first, item);
    }
    // The separator gets a fixed name so the next rebuild can find and remove it; with no windows
    // listed none is added.
    if (!windows.isEmpty()) {
        QAction *line = menu->insertSeparator(first);
        line->setObjectName(QStringLiteral("mniWindow_ListEnd"));
    }
}

// Sends /CLOSE to every other property window; each handles it in MyMessagePanel1TextChange,
// closing now or after its write. This window is skipped in the loop and closed last.
void TApp_MediaProperty::CloseAll()
{
    const platform::PanelHandle own = PanelHandle();
    for (const TMyPropertyWindowEntry &entry : PropertyWindowsOf(ExePath(), 500)) {
        if (entry.panel != own)
            SendPanelText(QStringLiteral("/CLOSE"), entry.panel);
    }
    close();
}

void TApp_MediaProperty::ShowVersion()
{
    VersionInfoWindow();
    SetVersionTitle(QStringLiteral("Varnel"));
    ShowVersionInfo();
    ReleaseVersionInfo();
}

// Searches the chosen site for the focused field's selection, or its whole text when nothing is
// selected; unlike FocusedField it does not require the tag-edit page.
void TApp_MediaProperty::SearchSiteClick(int index)
{
    QWidget *field = QApplication::focusWidget();
    if (!m_edits.contains(field))
        return;
    QString text;
    if (const auto *line = qobject_cast<QLineEdit *>(field))
        text = line->hasSelectedText() ? line->selectedText() : line->text();
    else if (const auto *memo = qobject_cast<QPlainTextEdit *>(field))
        text = memo->textCursor().hasSelection() ? memo->textCursor().selectedText() : memo->toPlainText();
    // A field with no text (and no selection) starts no search and sends nothing.
    if (text.isEmpty())
        return;
    SearchOnSite(text, index);
    // After searching, the other windows are told the search list's current index; this window is
    // excluded from the broadcast.
    BroadcastPanelTextExcept(SearchIndexText(platform::PanelHandle(FromId), SearchList().CurrentIndex()),
                             {platform::PanelHandle(PanelHandle())});
}

// Whether Shift is held is passed to the search list along with the text and site index.
void TApp_MediaProperty::SearchOnSite(const QString &text, int index) { SearchList().Search(text, index, ShiftHeld()); }
