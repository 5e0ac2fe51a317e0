/*
 * Builds a page of three binding grids: the command list, and two tabs for the assignable keys and
 * the gesture slots. Each action's caption and enabled state follow the current selection. Every
 * edit changes the shared tables KeyBindings() and GestureBindings() through SetKey, SetGesture, a
 * removal or a reset, then calls Changed(), which refreshes rows and captions and emits
 * bindingsChanged. m_lastGrid remembers the grid the user last focused or moved in, and it decides
 * which command the hint describes. The constructor's order matters: the actions exist before
 * buttons and menus refer to them, and rows exist before the first Refresh reads them.
 */
#include "customise/customshortcut.h"

#include "custom/commandcatalogue.h"
#include "custom/keybindings.h"
#include "custom/keycodes.h"
#include "customise/bindinggrid.h"
#include "customise/pagewidgets.h"
#include "customise/shortcutlisting.h"
#include "widgets/appinfo.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace {

// The commands the page lists: ActionList_Main after the separator pseudo-command.
std::span<const TMyCommandDef> Listed()
{
    // subspan(1) drops the list's first entry, the separator pseudo-command, so no row, menu item
    // or category ever stands for it.
    return CommandList(TMyCommandList::ActionList_Main).subspan(1);
}

// Used for both the grid rows and the grid menus' items, so a command reads the same in each: no
// accelerator marker and no surrounding spaces.
QString CaptionOf(const TMyCommandDef &c) { return RemoveAcceleratorMarker(c.Caption).trimmed(); }

// Categories come in order of first appearance in Listed(), each once, so the menus list them in
// the same order as the command grid.
QStringList Categories()
{
    QStringList categories;
    for (const TMyCommandDef &c : Listed()) {
        if (!categories.contains(c.Category))
            categories << c.Category.toString();
    }
    return categories;
}

// The command list's submenus of keys: caption and rows of the assignable keys.
struct KeyGroup {
    const char16_t *caption;
    int first, last;
};
// first and last are inclusive rows of AssignableKeys(), and CreateMenus loops row <= last: 0–9
// gives 10 items, 10–36 gives 27, 37–48 gives 12 and 49–61 gives 13, covering all 62 rows once.
constexpr KeyGroup kKeyGroups[] = {
    {u"数字キーを追加", 0, 9},
    {u"アルファベットキーを追加", 10, 36},
    {u"ファンクションキーを追加", 37, 48},
    {u"拡張キーを追加", 49, 61},
};

// Neither helper checks row; callers pass only rows from kKeyGroups, a grid row, or a row already
// tested for >= 0.
QString KeyName(int row) { return AssignableKeys()[size_t(row)].DisplayName.toString(); }
quint16 KeyCodeOf(int row) { return AssignableKeys()[size_t(row)].Code; }

// An empty first argument never matches, so an unbound key or slot never counts as already holding
// the command, and an empty row name never matches in SelectCommand.
bool Same(const QString &a, const QString &b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// Commands come first because CreateControls and CreateMenus wire buttons and menus to those
// actions; FillRows must precede Refresh, which walks the rows.
TApp_CustomShortCut::TApp_CustomShortCut(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("App_CustomShortCut"));
    setWindowTitle(QStringLiteral("ショートカットカスタマイズ"));
    CreateCommands();
    CreateControls();
    CreateMenus();
    FillRows();
    Refresh();
}

void TApp_CustomShortCut::CreateCommands()
{
    // Each action is parented to the page and named after its member, and triggering it runs the
    // given lambda.
    auto command = [this](const char16_t *name, const char16_t *caption, auto run) {
        auto *a = new QAction(QString::fromUtf16(caption), this);
        a->setObjectName(QString::fromUtf16(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    // "追加" acts on whichever tab is shown: with the key tab, the selected key row; otherwise the
    // selected gesture slot.
    actCommand_KeyAdd = command(u"actCommand_KeyAdd", u"追加", [this] {
        if (KeyPageShown())
            SetKey(SelectedKeyRow(), SelectedCommand());
        else
            SetGesture(SelectedSlot(), SelectedCommand());
    });
    actCommand_KeyDelete = command(u"actCommand_KeyDelete", u"削除", [this] {
        // Changed() runs only when something was actually removed, so a command with no bindings
        // emits no bindingsChanged.
        if (RemoveCommandBindings(KeyBindings(), GestureBindings(), SelectedCommand()))
            Changed();
    });
    actCommand_KeyResetAll = command(u"actCommand_KeyResetAll", u"すべてリセット(&E)", [this] {
        // One question covers both tables; anything but IDYES leaves keys and gestures untouched.
        if (MsgBoxQuestion(QStringLiteral("すべてのショートカットキーとマウスジェスチャの設定をリセットします\rよろしいですか")) != IDYES)
            return;
        KeyBindings() = DefaultKeyBindings();
        GestureBindings() = DefaultGestureBindings();
        Changed();
    });
    actShortCutKey_Set = command(u"actShortCutKey_Set", u"セット", [this] { SetKey(SelectedKeyRow(), SelectedCommand()); });
    actShortCutKey_Delete = command(u"actShortCutKey_Delete", u"削除", [this] {
        const int row = SelectedKeyRow();
        // The row >= 0 test must come first because KeyCodeOf indexes the key table without a
        // check.
        if (row >= 0 && RemoveKeyBindings(KeyBindings(), KeyCodeOf(row)))
            Changed();
    });
    actShortCutKey_ResetAll = command(u"actShortCutKey_ResetAll", u"キーをリセット(&E)", [this] { ResetKeys(); });
    actGesture_Set = command(u"actGesture_Set", u"セット", [this] { SetGesture(SelectedSlot(), SelectedCommand()); });
    actGesture_Delete = command(u"actGesture_Delete", u"削除", [this] {
        const int slot = SelectedSlot();
        // Clearing an already empty slot is skipped, so it neither refreshes nor emits.
        if (slot >= 0 && !GestureBindings()[size_t(slot)].isEmpty()) {
            GestureBindings()[size_t(slot)].clear();
            Changed();
        }
    });
    actGesture_ResetAll = command(u"actGesture_ResetAll", u"ジェスチャをリセット(&E)", [this] { ResetGestures(); });
    actFile_Close = command(u"actFile_Close", u"閉じる(&C)", [this] { Q_EMIT closeRequested(); });
    actFile_Close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // WidgetWithChildrenShortcut keeps Alt+F4 to this page and its children, and the action must
    // be added to the page for its shortcut to fire at all.
    actFile_Close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actFile_Close);
}

void TApp_CustomShortCut::CreateControls()
{
    // A button with a fixed text that runs a command and follows its enabled state.
    auto button = [this](const char16_t *text, QAction *a) {
        // The button's object name is derived from the action's: "actCommand_KeyAdd".mid(3) gives
        // "Command_KeyAdd", so the button is "btnCommand_KeyAdd".
        return NewCommandButton(this, a, QStringLiteral("btn") + a->objectName().mid(3), QString::fromUtf16(text));
    };
    // The leading stretch pushes the buttons to the right edge of their row.
    auto buttonRow = [&](std::initializer_list<std::pair<const char16_t *, QAction *>> buttons) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        for (const auto &[text, a] : buttons)
            row->addWidget(button(text, a));
        return row;
    };

    auto *commandColumn = new QVBoxLayout;
    auto *commandLabel = new QLabel(QStringLiteral("コマンドリスト"), this);
    commandLabel->setObjectName(QStringLiteral("lblCommand"));
    commandColumn->addWidget(commandLabel);
    celCommand = new TMyBindingGrid(TMyBindingGrid::Kind::Command, this);
    celCommand->setObjectName(QStringLiteral("celCommand"));
    celCommand->setHeaderLabels({QStringLiteral("カテゴリ"), QStringLiteral("コマンド"), QStringLiteral("キー")});
    commandColumn->addWidget(celCommand, 1);
    commandColumn->addLayout(
        buttonRow({{u"追加", actCommand_KeyAdd}, {u"削除", actCommand_KeyDelete}, {u"リセット", actCommand_KeyResetAll}}));

    pagShortCut = new QTabWidget(this);
    pagShortCut->setObjectName(QStringLiteral("pagShortCut"));
    // Each tab page gets its grid and a Set, Delete and Reset button row; the buttons are
    // reparented to the tab page before they are laid out.
    auto page = [&](const char16_t *name, const char16_t *caption, TMyBindingGrid *grid, QAction *set, QAction *del,
                    QAction *reset) {
        auto *p = new QWidget(pagShortCut);
        p->setObjectName(QString::fromUtf16(name));
        auto *column = new QVBoxLayout(p);
        column->addWidget(grid, 1);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        for (const auto &[text, a] : {std::pair{u"セット", set}, std::pair{u"削除", del}, std::pair{u"リセット", reset}}) {
            QPushButton *b = button(text, a);
            b->setParent(p);
            row->addWidget(b);
        }
        column->addLayout(row);
        pagShortCut->addTab(p, QString::fromUtf16(caption));
    };
    celShortCutKey = new TMyBindingGrid(TMyBindingGrid::Kind::Key, this);
    celShortCutKey->setObjectName(QStringLiteral("celShortCutKey"));
    celShortCutKey->setHeaderLabels({QStringLiteral("キー"), QStringLiteral("コマンド")});
    celShortCutKey->setToolTip(QStringLiteral("左のコマンドリストからドラッグし、ドロップしてキーにコマンドをセット"));
    celGesture = new TMyBindingGrid(TMyBindingGrid::Kind::Gesture, this);
    celGesture->setObjectName(QStringLiteral("celGesture"));
    celGesture->setHeaderLabels({QStringLiteral("ジェスチャ"), QStringLiteral("コマンド")});
    celGesture->setToolTip(QStringLiteral("右のコマンドリストからドラッグし、ドロップしてジェスチャにコマンドをセット"));
    page(u"tabShortCutKey", u"キーリスト", celShortCutKey, actShortCutKey_Set, actShortCutKey_Delete, actShortCutKey_ResetAll);
    page(u"tabGesture", u"マウスジェスチャ", celGesture, actGesture_Set, actGesture_Delete, actGesture_ResetAll);
    // KeyPageShown() treats index 0 as the key list, so the key tab must be added first and shown
    // first.
    pagShortCut->setCurrentIndex(0);

    lblHint = NewHintBox(this, &grpHint);
    lblHint->setWordWrap(true);

    auto *top = new QHBoxLayout;
    // The command column and the tabs share the width 3 to 2.
    top->addLayout(commandColumn, 3);
    top->addWidget(pagShortCut, 2);
    auto *column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(grpHint);
    column->addLayout(buttonRow({{u"閉じる(&C)", actFile_Close}}));

    for (TMyBindingGrid *grid : {celCommand, celShortCutKey, celGesture}) {
        // A drop on any grid is handed to DropRow with that grid as the target; DropRow works out
        // which end is the command list.
        grid->OnDrop = [this, grid](TMyBindingGrid *source, int sourceRow, int row) { DropRow(source, sourceRow, grid, row); };
        connect(grid, &QTreeWidget::currentItemChanged, this, [this, grid] {
            m_lastGrid = grid;
            RefreshCaptions();
        });
        // The FocusIn events reach eventFilter, which moves m_lastGrid to a grid as soon as it is
        // focused, even if its current row does not change.
        grid->installEventFilter(this);  // the hint follows the grid the user turns to
    }
    // The caption and enabled state of "追加" depend on which tab is shown, so a tab switch must
    // refresh the captions.
    connect(pagShortCut, &QTabWidget::currentChanged, this, [this] { RefreshCaptions(); });
}

void TApp_CustomShortCut::CreateMenus()
{
    mnuCommand = new QMenu(this);
    mnuCommand->setObjectName(QStringLiteral("mnuCommand"));
    // Each submenu item captures its key row by value and binds that key through AddKeyFromMenu,
    // which asks before replacing another command.
    for (const KeyGroup &g : kKeyGroups) {
        QMenu *sub = mnuCommand->addMenu(QString::fromUtf16(g.caption));
        for (int row = g.first; row <= g.last; ++row)
            connect(sub->addAction(QStringLiteral("[%1] を追加").arg(KeyName(row))), &QAction::triggered, this,
                    [this, row] { AddKeyFromMenu(row); });
    }
    QMenu *gestures = mnuCommand->addMenu(QStringLiteral("ジェスチャを追加"));
    for (int slot = 0; slot < kGestureSlotCount; ++slot)
        connect(gestures->addAction(QStringLiteral("[%1] を追加").arg(GestureSlotName(slot))), &QAction::triggered, this,
                [this, slot] { AddGestureFromMenu(slot); });
    mnuCommand->addSeparator();
    // The shared command actions come after a separator, below the key and gesture submenus.
    mnuCommand->addActions({actCommand_KeyAdd, actCommand_KeyDelete, actCommand_KeyResetAll});

    // The key and gesture grids' menus: one submenu of commands per category.
    auto gridMenu = [this](const char16_t *name, const std::function<void(const QString &)> &bind,
                           std::initializer_list<QAction *> tail) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromUtf16(name));
        for (const QString &category : Categories()) {
            QMenu *sub = menu->addMenu(QStringLiteral("%1コマンドをセット").arg(category));
            for (const TMyCommandDef &c : Listed()) {
                if (c.Category != category)
                    continue;
                const QString command = c.Name.toString();
                // The name is captured as a copy, so each item keeps its own command whatever the
                // loop does later.
                connect(sub->addAction(CaptionOf(c)), &QAction::triggered, this, [bind, command] { bind(command); });
            }
        }
        menu->addSeparator();
        for (QAction *a : tail)
            menu->addAction(a);
        return menu;
    };
    mnuShortCutKey = gridMenu(u"mnuShortCutKey", [this](const QString &c) { SetKey(SelectedKeyRow(), c); },
                              {actShortCutKey_Set, actShortCutKey_Delete, actShortCutKey_ResetAll});
    mnuGesture = gridMenu(u"mnuGesture", [this](const QString &c) { SetGesture(SelectedSlot(), c); },
                          {actGesture_Set, actGesture_Delete, actGesture_ResetAll});

    mnuCommand_Category = new QMenu(this);
    mnuCommand_Category->setObjectName(QStringLiteral("mnuCommand_Category"));
    for (const QString &category : Categories())
        connect(mnuCommand_Category->addAction(QStringLiteral("%1 へ移動").arg(category)), &QAction::triggered, this,
                [this, category] { GoToCategory(category); });

    mnuPage = new QMenu(this);
    mnuPage->setObjectName(QStringLiteral("mnuPage"));
    mnuPage->addActions({actFile_Close, actCommand_KeyResetAll});

    // Each grid and the page open their own menu on a right click or the menu key.
    const std::pair<QWidget *, QMenu *> menus[] = {
        {celCommand, mnuCommand}, {celShortCutKey, mnuShortCutKey}, {celGesture, mnuGesture}, {this, mnuPage}};
    for (const auto &[widget, menu] : menus) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QWidget *at = widget;
        // For a tree widget the requested position is in viewport coordinates, so it is mapped
        // through the viewport rather than through the widget itself.
        if (auto *grid = qobject_cast<QTreeWidget *>(widget))
            at = grid->viewport();
        connect(widget, &QWidget::customContextMenuRequested, menu, [menu, at](const QPoint &pos) { menu->popup(at->mapToGlobal(pos)); });
    }
    // A right click on the command grid's header offers the category jumps.
    celCommand->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(celCommand->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuCommand_Category->popup(celCommand->header()->mapToGlobal(pos)); });
}

void TApp_CustomShortCut::FillRows()
{
    int categoryWidth = 0;
    const QFontMetrics metrics(celCommand->font());
    for (const TMyCommandDef &c : Listed()) {
        // Column 0 also keeps the command's name in Qt::UserRole; SelectedCommand, SelectCommand
        // and RefreshRows read it from there. Column 2 stays empty until RefreshRows.
        auto *item = new QTreeWidgetItem(celCommand, {c.Category.toString(), CaptionOf(c), QString()});
        item->setData(0, Qt::UserRole, c.Name.toString());
        categoryWidth = std::max(categoryWidth, metrics.horizontalAdvance(c.Category.toString()));
    }
    // The category column fits its longest text (plus the cell's own margins).
    celCommand->header()->resizeSection(0, categoryWidth + 4 + 2 * celCommand->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
    celCommand->header()->resizeSection(1, 200);
    // Key rows follow AssignableKeys() in order, so a row number is also the index KeyCodeOf and
    // SelectKey use.
    for (const TMyAssignableKey &k : AssignableKeys())
        new QTreeWidgetItem(celShortCutKey, {k.DisplayName.toString(), QString()});
    for (int slot = 0; slot < kGestureSlotCount; ++slot)
        new QTreeWidgetItem(celGesture, {GestureSlotName(slot), QString()});
    celCommand->SetCurrentRow(0);
    celShortCutKey->SetCurrentRow(0);
    celGesture->SetCurrentRow(0);
    // Starting with the command grid makes the first hint describe the selected command.
    m_lastGrid = celCommand;
}

void TApp_CustomShortCut::Refresh()
{
    // Rows first, so the captions read tables that the rows already show.
    RefreshRows();
    RefreshCaptions();
}

void TApp_CustomShortCut::RefreshRows()
{
    for (int row = 0; row < celCommand->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = celCommand->topLevelItem(row);
        const QString name = item->data(0, Qt::UserRole).toString();
        // Each command row's third column lists its keys and gestures; an unbound command gets an
        // empty cell.
        item->setText(2, CommandBindingText(name, KeyBindings(), GestureBindings()).trimmed());
    }
    for (int row = 0; row < celShortCutKey->topLevelItemCount(); ++row)
        celShortCutKey->topLevelItem(row)->setText(1, CommandDisplayName(BoundCommand(KeyBindings(), KeyCodeOf(row))));
    for (int slot = 0; slot < kGestureSlotCount; ++slot)
        celGesture->topLevelItem(slot)->setText(1, CommandDisplayName(GestureBindings()[size_t(slot)]));
}

void TApp_CustomShortCut::RefreshCaptions()
{
    const QString command = SelectedCommand();
    const QString commandName = CommandDisplayName(command);
    const int keyRow = SelectedKeyRow();
    const int slot = SelectedSlot();
    // A negative row or slot means nothing is selected, so the bound command and key name stay
    // empty rather than indexing the tables.
    const QString keyCommand = keyRow >= 0 ? BoundCommand(KeyBindings(), KeyCodeOf(keyRow)) : QString();
    const QString slotCommand = slot >= 0 ? GestureBindings()[size_t(slot)] : QString();
    const QString keyName = keyRow >= 0 ? KeyName(keyRow) : QString();
    const QString slotName = GestureSlotName(slot);
    // Set is offered only when a row and a command are both selected and the row does not already
    // hold that command, compared case-insensitively; a key already holding it disables Set.
    const bool canSetKey = keyRow >= 0 && !command.isEmpty() && !Same(keyCommand, command);
    const bool canSetSlot = slot >= 0 && !command.isEmpty() && !Same(slotCommand, command);

    actShortCutKey_Set->setText(QStringLiteral("[%1] に %2 をセット(&S)").arg(keyName, commandName));
    actShortCutKey_Set->setEnabled(canSetKey);
    actGesture_Set->setText(QStringLiteral("[%1] に %2 をセット(&S)").arg(slotName, commandName));
    actGesture_Set->setEnabled(canSetSlot);
    const bool keys = KeyPageShown();
    // "追加" names and checks the key row or the gesture slot, depending on the tab shown.
    actCommand_KeyAdd->setText(QStringLiteral("%1 のキーに [%2] を追加(&A)").arg(commandName, keys ? keyName : slotName));
    actCommand_KeyAdd->setEnabled(keys ? canSetKey : canSetSlot);
    actShortCutKey_Delete->setText(keyCommand.isEmpty() ? QStringLiteral("キーのコマンドを削除(&R)")
                                                        : QStringLiteral("[%1] のコマンドを削除(&R)").arg(keyName));
    actShortCutKey_Delete->setEnabled(!keyCommand.isEmpty());
    actGesture_Delete->setText(QStringLiteral("ジェスチャのコマンドを削除(&R)"));
    actGesture_Delete->setEnabled(!slotCommand.isEmpty());
    // Delete on the command list is enabled only when the command has at least one key or gesture.
    const bool bound = !command.isEmpty() && !CommandBindingText(command, KeyBindings(), GestureBindings()).isEmpty();
    actCommand_KeyDelete->setText(command.isEmpty() ? QStringLiteral("コマンドのキーとジェスチャを削除(&R)")
                                                    : QStringLiteral("%1 のキーとジェスチャを削除(&R)").arg(commandName));
    actCommand_KeyDelete->setEnabled(bound);

    // The tooltip names the tab shown, since a drop comes from that tab's grid.
    celCommand->setToolTip(keys ? QStringLiteral("左のキーリストからドラッグし、ドロップしてコマンドにキーを追加")
                                : QStringLiteral("左のマウスジェスチャからドラッグし、ドロップしてコマンドにジェスチャを追加"));
    // The hint of the command concerned, or its display name when it has none.
    const TMyCommandDef *concerned = FindCommand(ConcernedCommand());
    QString hint;
    if (concerned) {
        hint = concerned->Hint.toString();
        if (hint.isEmpty())
            hint = concerned->Category.isEmpty() ? RemoveAcceleratorMarker(concerned->Caption) : CommandDisplayName(concerned);
    }
    lblHint->setText(hint);
}

void TApp_CustomShortCut::Changed()
{
    // Every edit passes through here, so the grids, captions and listeners all see the same state
    // after each change.
    Refresh();
    Q_EMIT bindingsChanged();
}

QString TApp_CustomShortCut::SelectedCommand() const
{
    const QTreeWidgetItem *item = celCommand->currentItem();
    // An empty string means no command row is current; the setters treat it as nothing to bind.
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// These return the grids' current rows; callers treat a negative row as "none".
int TApp_CustomShortCut::SelectedKeyRow() const { return celShortCutKey->CurrentRow(); }

int TApp_CustomShortCut::SelectedSlot() const { return celGesture->CurrentRow(); }

bool TApp_CustomShortCut::KeyPageShown() const { return pagShortCut->currentIndex() == 0; }

QString TApp_CustomShortCut::ConcernedCommand() const
{
    // For a key or gesture grid, the hint is about the command bound to its row; that may be
    // empty, which leaves the hint blank.
    if (m_lastGrid == celShortCutKey && SelectedKeyRow() >= 0)
        return BoundCommand(KeyBindings(), KeyCodeOf(SelectedKeyRow()));
    if (m_lastGrid == celGesture && SelectedSlot() >= 0)
        return GestureBindings()[size_t(SelectedSlot())];
    return SelectedCommand();
}

bool TApp_CustomShortCut::SelectCommand(QStringView name)
{
    for (int row = 0; row < celCommand->topLevelItemCount(); ++row) {
        // The first row whose name matches case-insensitively is selected; an empty name matches
        // no row.
        if (Same(celCommand->topLevelItem(row)->data(0, Qt::UserRole).toString(), name.toString())) {
            celCommand->SetCurrentRow(row);
            return true;
        }
    }
    return false;
}

bool TApp_CustomShortCut::SelectKey(quint16 code)
{
    const auto keys = AssignableKeys();
    // Key codes are looked up by linear search; the index found is also the grid row, because
    // FillRows adds rows in table order.
    const auto it = std::find_if(keys.begin(), keys.end(), [code](const TMyAssignableKey &k) { return k.Code == code; });
    if (it == keys.end())
        return false;
    celShortCutKey->SetCurrentRow(int(it - keys.begin()));
    return true;
}

bool TApp_CustomShortCut::SelectSlot(int slot)
{
    if (slot < 0 || slot >= kGestureSlotCount)
        return false;
    celGesture->SetCurrentRow(slot);
    return true;
}

// Drags work both ways: key row 3 dropped on command row 7 gives commands = celCommand, commandRow
// = 7, otherRow = 3, and ends in SetKey(3, the command of row 7).
void TApp_CustomShortCut::DropRow(TMyBindingGrid *source, int sourceRow, TMyBindingGrid *target, int targetRow)
{
    TMyBindingGrid *commands = source == celCommand ? source : target;
    TMyBindingGrid *other = source == celCommand ? target : source;
    const int commandRow = source == celCommand ? sourceRow : targetRow;
    const int otherRow = source == celCommand ? targetRow : sourceRow;
    // Drops that don't join the command list to a key or gesture grid are ignored: both ends the
    // same grid, neither the command list, or a row missing.
    if (commands != celCommand || other == celCommand || commandRow < 0 || otherRow < 0)
        return;
    // Both rows are selected before binding, so SelectedCommand returns the dropped command and
    // the captions show the new pair.
    commands->SetCurrentRow(commandRow);
    other->SetCurrentRow(otherRow);
    if (other == celShortCutKey)
        SetKey(otherRow, SelectedCommand());
    else
        SetGesture(otherRow, SelectedCommand());
}

void TApp_CustomShortCut::SetKey(int keyRow, const QString &command)
{
    // Changed() runs only when SetKeyBinding reports a change, so setting a key to its own command
    // emits nothing.
    if (keyRow >= 0 && keyRow < int(AssignableKeys().size()) && !command.isEmpty() &&
        SetKeyBinding(KeyBindings(), KeyCodeOf(keyRow), command))
        Changed();
}

void TApp_CustomShortCut::SetGesture(int slot, const QString &command)
{
    // A slot already holding the command is left alone, so no refresh or signal follows.
    if (slot < 0 || slot >= kGestureSlotCount || command.isEmpty() || Same(GestureBindings()[size_t(slot)], command))
        return;
    GestureBindings()[size_t(slot)] = command;
    Changed();
}

void TApp_CustomShortCut::AddKeyFromMenu(int keyRow)
{
    const QString command = SelectedCommand();
    const QString held = BoundCommand(KeyBindings(), KeyCodeOf(keyRow));
    // Nothing happens without a selected command, or when the key already holds it.
    if (command.isEmpty() || Same(held, command))
        return;
    // The question appears only when a different command holds the key; declining leaves the
    // binding as it was.
    if (!held.isEmpty() &&
        MsgBoxQuestion(QStringLiteral("[%1] には %2 がセットされています\r置き換えますか").arg(KeyName(keyRow), CommandDisplayName(held))) !=
            IDYES)
        return;
    SetKey(keyRow, command);
}

void TApp_CustomShortCut::AddGestureFromMenu(int slot)
{
    const QString command = SelectedCommand();
    // The slot is not range-checked here; the menu only offers slots 0 to kGestureSlotCount - 1.
    const QString held = GestureBindings()[size_t(slot)];
    if (command.isEmpty() || Same(held, command))
        return;
    if (!held.isEmpty() &&
        MsgBoxQuestion(QStringLiteral("[%1] には %2 がセットされています\r置き換えますか").arg(GestureSlotName(slot), CommandDisplayName(held))) !=
            IDYES)
        return;
    SetGesture(slot, command);
}

void TApp_CustomShortCut::ResetKeys()
{
    // Only the key table is reset; gestures keep their bindings.
    if (MsgBoxQuestion(QStringLiteral("すべてのショートカットキーの設定をリセットします\rよろしいですか")) != IDYES)
        return;
    KeyBindings() = DefaultKeyBindings();
    Changed();
}

void TApp_CustomShortCut::ResetGestures()
{
    if (MsgBoxQuestion(QStringLiteral("すべてのマウスジェスチャの設定をリセットします\rよろしいですか")) != IDYES)
        return;
    // Only the gesture table is reset; keys keep their bindings.
    GestureBindings() = DefaultGestureBindings();
    Changed();
}

void TApp_CustomShortCut::GoToCategory(const QString &category)
{
    for (int row = 0; row < celCommand->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = celCommand->topLevelItem(row);
        // Column 0 is compared exactly, and the first matching row is used; an unknown category
        // changes nothing.
        if (item->text(0) == category) {
            celCommand->SetCurrentRow(row);
            celCommand->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void TApp_CustomShortCut::PopupMenuOf(QWidget *focused)
{
    for (TMyBindingGrid *grid : {celCommand, celShortCutKey, celGesture}) {
        // A focused child of a grid counts as that grid; with no focus widget, no grid matches and
        // the page's menu opens.
        if (focused != grid && !grid->isAncestorOf(focused))
            continue;
        QMenu *menu = grid == celCommand ? mnuCommand : grid == celShortCutKey ? mnuShortCutKey : mnuGesture;
        // The menu opens under the current row, or at the viewport's top-left corner when there is
        // no current row.
        const QRect r = grid->currentItem() ? grid->visualItemRect(grid->currentItem()) : QRect();
        menu->popup(grid->viewport()->mapToGlobal(r.isValid() ? r.bottomLeft() : QPoint(0, 0)));
        return;
    }
    mnuPage->popup(mapToGlobal(QPoint(0, 0)));
}

bool TApp_CustomShortCut::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (TMyBindingGrid *grid : {celCommand, celShortCutKey, celGesture}) {
            // Captions refresh only when the focus really moves to another grid, and the event is
            // always passed on.
            if (watched == grid && m_lastGrid != grid) {
                m_lastGrid = grid;
                RefreshCaptions();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TApp_CustomShortCut::PageKeyUp(QKeyEvent *event)
{
    // Shift+F10 opens the menu of the focused grid, or the page's own outside the grids (the
    // menu key does the same through the controls' context menus).
    if (event->key() != Qt::Key_F10 || (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) ||
        !(event->modifiers() & Qt::ShiftModifier))
        return false;
    PopupMenuOf(QApplication::focusWidget());
    return true;
}
