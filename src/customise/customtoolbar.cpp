/*
 * Edits one registered toolbar at a time, chosen in lstSelToolBar. lstCommand lists every entry of
 * that bar, checked when it is in the layout; lstNowSetting lists the layout in order. Buttons,
 * menus, checks and drags between the two partner lists call Place, Remove, Move or Reset on the
 * selected T_MyToolBar. These handlers never rebuild the lists themselves: Refresh does, when the
 * bar emits layoutChanged or the list emits toolBarsLoaded. m_filling is raised while the page
 * sets rows or checks itself, so its own signal handlers ignore those changes.
 */
#include "customise/customtoolbar.h"

#include "custom/commandcatalogue.h"
#include "customise/pagewidgets.h"
#include "widgets/appinfo.h"
#include "widgets/toolbarlayouts.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A drag carries only the dragged row number, as decimal text, under this type; only the partner
// list accepts it.
constexpr char kRowMime[] = "application/x-tavio-tool-row";
// The role holds an index into the bar's Entries(); in lstNowSetting a value below zero shows as a
// separator.
constexpr int kEntryRole = Qt::UserRole;

// The catalogue entry of a command's name in any list.
const TMyCommandDef *CommandDef(const QString &name)
{
    // The lists are searched in this order and the first match wins.
    for (TMyCommandList list : {TMyCommandList::ActionList_Main, TMyCommandList::ActionList_Exclude,
                                TMyCommandList::ActionList1, TMyCommandList::ActionList_Edit}) {
        if (const TMyCommandDef *def = FindCommandIn(list, name))
            return def;
    }
    return nullptr;
}

} // namespace

T_MyToolRowList::T_MyToolRowList(QWidget *parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // With CopyAction the view does not remove the dragged row from its source; dropEvent never
    // inserts rows either, so only the emitted rowDropped acts.
    setDefaultDropAction(Qt::CopyAction);
}

QStringList T_MyToolRowList::mimeTypes() const { return {QString::fromLatin1(kRowMime)}; }

QMimeData *T_MyToolRowList::mimeData(const QList<QListWidgetItem *> &items) const
{
    auto *data = new QMimeData;
    // Only the first dragged row is carried; an empty drag carries -1.
    data->setData(QString::fromLatin1(kRowMime), QByteArray::number(items.isEmpty() ? -1 : row(items.first())));
    return data;
}

void T_MyToolRowList::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags from anywhere but the partner list are refused, so a list cannot be reordered by
    // dragging within itself.
    if (event->source() == Partner && event->mimeData()->hasFormat(QString::fromLatin1(kRowMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void T_MyToolRowList::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

void T_MyToolRowList::dropEvent(QDropEvent *event)
{
    // The base dropEvent is not called, so the lists' rows change only when Refresh rebuilds them.
    if (event->source() != Partner) {
        event->ignore();
        return;
    }
    const int source = event->mimeData()->data(QString::fromLatin1(kRowMime)).toInt();
    const QModelIndex at = indexAt(event->position().toPoint());
    event->acceptProposedAction();
    // Row 5 of lstCommand dropped on row 2 of lstNowSetting emits rowDropped(5, 2); a drop below
    // the last row gives -1.
    Q_EMIT rowDropped(source, at.isValid() ? at.row() : -1);
}

TApp_CustomToolBar::TApp_CustomToolBar(T_MyToolBarList *bars, QWidget *parent) : QWidget(parent), m_bars(bars)
{
    setObjectName(QStringLiteral("App_CustomToolBar"));
    setWindowTitle(QStringLiteral("ツールバーカスタマイズ"));
    // The actions come first because each button copies its action's text and status tip when it
    // is created.
    CreateCommands();
    CreateControls();
    for (int i = 0; i < m_bars->Count(); ++i)
        lstSelToolBar->addItem(m_bars->At(i)->DisplayName);
    // The selector row shows only when there is more than one toolbar to choose from.
    pnlTitle->setVisible(m_bars->Count() > 1);
    connect(m_bars, &T_MyToolBarList::toolBarRegistered, this, [this](int index) {
        lstSelToolBar->addItem(m_bars->At(index)->DisplayName);
        pnlTitle->setVisible(m_bars->Count() > 1);
        // Each bar's layoutChanged refreshes the page only while that bar is the selected one.
        connect(m_bars->At(index), &T_MyToolBar::layoutChanged, this, [this, index] {
            if (lstSelToolBar->currentIndex() == index)
                Refresh();
        });
        // The first bar registered becomes the shown one; later registrations only add a choice.
        if (index == 0)
            SelectToolBar(0);
    });
    for (int i = 0; i < m_bars->Count(); ++i) {
        connect(m_bars->At(i), &T_MyToolBar::layoutChanged, this, [this, i] {
            if (lstSelToolBar->currentIndex() == i)
                Refresh();
        });
    }
    connect(m_bars, &T_MyToolBarList::toolBarsLoaded, this, &TApp_CustomToolBar::Refresh);
    if (m_bars->Count() > 0)
        SelectToolBar(0);
}

void TApp_CustomToolBar::CreateCommands()
{
    const auto command = [this](const char *name, const QString &caption, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setStatusTip(hint);
        // Each action is added to the page so that its shortcut, such as Alt+F4 below, works
        // inside the page.
        addAction(a);
        return a;
    };
    actToolBar_Add = command("actToolBar_Add", QStringLiteral("追加(&A) ->"), QStringLiteral("ツールバーに追加"));
    actToolBar_Insert = command("actToolBar_Insert", QStringLiteral("挿入(&I) ->"), QString());
    actToolBar_Delete = command("actToolBar_Delete", QStringLiteral("<- 削除(&R)"), QStringLiteral("ツールバーから削除"));
    actToolBar_MoveUp = command("actToolBar_MoveUp", QStringLiteral("上へ移動(&U)"), QString());
    actToolBar_MoveDown = command("actToolBar_MoveDown", QStringLiteral("下へ移動(&D)"), QString());
    actToolBar_ResetAll = command("actToolBar_ResetAll", QStringLiteral("リセット(&E)"), QStringLiteral("ツールバーの設定をリセット"));
    actFile_Close = command("actFile_Close", QStringLiteral("閉じる(&C)"), QString());
    actFile_Close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    actFile_Close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actToolBar_Add, &QAction::triggered, this, &TApp_CustomToolBar::AddExecute);
    connect(actToolBar_Insert, &QAction::triggered, this, &TApp_CustomToolBar::InsertExecute);
    connect(actToolBar_Delete, &QAction::triggered, this, &TApp_CustomToolBar::DeleteExecute);
    connect(actToolBar_MoveUp, &QAction::triggered, this, [this] { MoveExecute(-1); });
    connect(actToolBar_MoveDown, &QAction::triggered, this, [this] { MoveExecute(1); });
    connect(actToolBar_ResetAll, &QAction::triggered, this, [this] {
        // The reset runs only after a yes to the question.
        if (MsgBox(QStringLiteral("ツールバーの設定をリセットします\rよろしいですか"), AppTitle() + QStringLiteral(" - 確認"),
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
            ResetExecute();
    });
    // window() is the top-level window holding the page, so the whole customise window closes.
    connect(actFile_Close, &QAction::triggered, this, [this] { window()->close(); });
}

void TApp_CustomToolBar::CreateControls()
{
    auto *column = new QVBoxLayout(this);
    lstSelToolBar = NewSelectionRow(this, &pnlTitle, QStringLiteral("lstSelToolBar"));
    column->addWidget(pnlTitle);
    // While SelectToolBar sets the index itself, m_filling makes this handler skip re-entering it.
    connect(lstSelToolBar, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            SelectToolBar(index);
    });

    auto *grid = new QGridLayout;
    lblCommand = new QLabel(QStringLiteral("コマンドリスト"), this);
    lblCommand->setObjectName(QStringLiteral("lblCommand"));
    lblCommand->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(lblCommand, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("現在設定されているコマンド"), this), 0, 2);
    lstCommand = new T_MyToolRowList(this);
    lstCommand->setObjectName(QStringLiteral("lstCommand"));
    lstNowSetting = new T_MyToolRowList(this);
    lstNowSetting->setObjectName(QStringLiteral("lstNowSetting"));
    lstCommand->Partner = lstNowSetting;
    lstNowSetting->Partner = lstCommand;
    for (QListWidget *list : {static_cast<QListWidget *>(lstCommand), static_cast<QListWidget *>(lstNowSetting)}) {
        list->setIconSize(QSize(18, 18));
        list->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    grid->addWidget(lstCommand, 1, 0);
    auto *buttons = new QVBoxLayout;
    // Each button takes its action's text and status tip once and triggers the action on click.
    const auto button = [this, buttons](QAction *action, const char *name) {
        auto *b = new QPushButton(action->text(), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(action->statusTip());
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button(actToolBar_Add, "btnAdd");
    btnDelete = button(actToolBar_Delete, "btnDelete");
    buttons->addSpacing(12);
    btnMoveUp = button(actToolBar_MoveUp, "btnMoveUp");
    btnMoveDown = button(actToolBar_MoveDown, "btnMoveDown");
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(lstNowSetting, 1, 2);
    column->addLayout(grid, 1);

    lblHint = NewHintBox(this, &grpHint);
    column->addWidget(grpHint);
    btnReset = NewCommandButton(this, actToolBar_ResetAll, QStringLiteral("btnReset"));
    btnClose = NewCommandButton(this, actFile_Close, QStringLiteral("btnClose"));
    column->addLayout(NewButtonRow({btnReset, btnClose}));

    mnuCommand = new QMenu(this);
    mnuCommand->setObjectName(QStringLiteral("mnuCommand"));
    mnuNowSetting = new QMenu(this);
    mnuNowSetting->setObjectName(QStringLiteral("mnuNowSetting"));
    mnuCategory = new QMenu(this);
    mnuCategory->setObjectName(QStringLiteral("mnuCategory"));
    connect(lstCommand, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu is rebuilt at each popup so its item names the current row.
        mnuCommand->clear();
        const QListWidgetItem *row = lstCommand->currentItem();
        QAction *add = mnuCommand->addAction(row ? QStringLiteral("[%1] をツールバーに追加(&A)").arg(row->text())
                                                 : QStringLiteral("追加(&A)"));
        connect(add, &QAction::triggered, actToolBar_Add, &QAction::trigger);
        mnuCommand->popup(lstCommand->viewport()->mapToGlobal(pos));
    });
    connect(lstNowSetting, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        mnuNowSetting->clear();
        const QListWidgetItem *row = lstNowSetting->currentItem();
        QAction *del = mnuNowSetting->addAction(row ? QStringLiteral("[%1] をツールバーから削除(&R)").arg(row->text())
                                                    : QStringLiteral("削除(&R)"));
        connect(del, &QAction::triggered, actToolBar_Delete, &QAction::trigger);
        mnuNowSetting->addSeparator();
        mnuNowSetting->addAction(actToolBar_ResetAll);
        mnuNowSetting->popup(lstNowSetting->viewport()->mapToGlobal(pos));
    });
    connect(lblCommand, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The categories of the entries, each leading to its first row.
        mnuCategory->clear();
        QStringList seen;
        for (int row = 0; row < lstCommand->count(); ++row) {
            // A row's category is the text before the first '/', as EntryText writes it: "A/B"
            // gives "A", and a text without '/' is its own category.
            const QString category = lstCommand->item(row)->text().section(QLatin1Char('/'), 0, 0);
            if (seen.contains(category))
                continue;
            seen << category;
            // Each category leads to its first row, which is selected and scrolled to the top.
            connect(mnuCategory->addAction(category), &QAction::triggered, this, [this, row] {
                lstCommand->setCurrentRow(row);
                lstCommand->scrollToItem(lstCommand->item(row), QAbstractItemView::PositionAtTop);
            });
        }
        mnuCategory->popup(lblCommand->mapToGlobal(pos));
    });

    connect(lstCommand, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            ShowHint(lstCommand->item(row)->data(kEntryRole).toInt());
    });
    connect(lstNowSetting, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            ShowHint(lstNowSetting->item(row)->data(kEntryRole).toInt());
    });
    // Checks are set by Refresh under m_filling, so only a user's toggle gets past the guard:
    // checked places the entry, unchecked removes it.
    connect(lstCommand, &QListWidget::itemChanged, this, [this](QListWidgetItem *row) {
        if (m_filling || !SelectedToolBar())
            return;
        const int entry = row->data(kEntryRole).toInt();
        if (row->checkState() == Qt::Checked)
            SelectedToolBar()->Place(entry);  // a separator's row is unchecked again by the refresh
        else
            SelectedToolBar()->RemoveEntry(entry);
    });
    connect(lstNowSetting, &QListWidget::itemChanged, this, [this](QListWidgetItem *row) {
        // Every row of lstNowSetting is checked, so unchecking one removes that position in the
        // layout, by row rather than by entry.
        if (!m_filling && SelectedToolBar() && row->checkState() == Qt::Unchecked)
            SelectedToolBar()->Remove(lstNowSetting->row(row));
    });
    connect(lstNowSetting, &T_MyToolRowList::rowDropped, this, [this](int source, int row) {
        // A drop from lstCommand inserts its entry at the drop row, or -1 below the last row; an
        // invalid source row gives no item and nothing happens.
        if (QListWidgetItem *item = lstCommand->item(source))
            InsertAt(item->data(kEntryRole).toInt(), row);
    });
    connect(lstCommand, &T_MyToolRowList::rowDropped, this, [this](int source, int) {
        // Dragging a layout row back onto the command list removes it; where it lands does not
        // matter.
        if (SelectedToolBar())
            SelectedToolBar()->Remove(source);
    });
}

T_MyToolBar *TApp_CustomToolBar::SelectedToolBar() const
{
    const int index = lstSelToolBar->currentIndex();
    // Null while the selector has no valid index, as before any bar is registered.
    return index >= 0 && index < m_bars->Count() ? m_bars->At(index) : nullptr;
}

void TApp_CustomToolBar::SelectToolBar(int index)
{
    if (index < 0 || index >= m_bars->Count())
        return;
    m_filling = true;
    // The index is set before the rows are made because EntryText reads the selected bar through
    // the selector.
    lstSelToolBar->setCurrentIndex(index);
    lstCommand->clear();
    const T_MyToolBar *bar = m_bars->At(index);
    for (int entry = 0; entry < bar->Entries().size(); ++entry) {
        auto *row = new QListWidgetItem(bar->Entries()[entry].Icon(), EntryText(entry));
        row->setData(kEntryRole, entry);
        // These rows can be checked and dragged but not edited or dropped onto.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        lstCommand->addItem(row);
    }
    m_filling = false;
    // Refresh sets the checks and rebuilds the layout list for the bar just shown.
    Refresh();
    if (lstCommand->count() > 0)
        lstCommand->setCurrentRow(0);
}

void TApp_CustomToolBar::SelectToolBarOf(const QWidget *window)
{
    const int index = m_bars->IndexOfWindow(window);
    // A window with no registered bar falls back to the first bar.
    SelectToolBar(index >= 0 ? index : 0);
}

void TApp_CustomToolBar::Refresh()
{
    const T_MyToolBar *bar = SelectedToolBar();
    if (!bar)
        return;
    m_filling = true;
    const QList<int> layout = bar->LayoutEntries();
    for (int row = 0; row < lstCommand->count(); ++row) {
        const int entry = lstCommand->item(row)->data(kEntryRole).toInt();
        // Separators stay unchecked even when they are in the layout, since they can appear more
        // than once.
        const bool on = !bar->Entries()[entry].IsSeparator && layout.contains(entry);
        lstCommand->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    const int current = lstNowSetting->currentRow();
    lstNowSetting->clear();
    for (int entry : layout) {
        auto *row = new QListWidgetItem(entry >= 0 ? bar->Entries()[entry].Icon() : QIcon(), EntryText(entry));
        row->setData(kEntryRole, entry);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        row->setCheckState(Qt::Checked);
        lstNowSetting->addItem(row);
    }
    // The current row survives the rebuild, clamped to the new count: row 4 with 3 rows left
    // becomes row 2, and an empty list gives -1.
    lstNowSetting->setCurrentRow(std::min(current, lstNowSetting->count() - 1));
    m_filling = false;
}

QString TApp_CustomToolBar::EntryText(int entry) const
{
    const T_MyToolBar *bar = SelectedToolBar();
    // A missing bar, an out-of-range entry or a separator entry all read "区切り".
    if (!bar || entry < 0 || entry >= bar->Entries().size() || bar->Entries()[entry].IsSeparator)
        return QStringLiteral("区切り");
    const T_MyToolControl &e = bar->Entries()[entry];
    if (e.Command()) {
        const TMyCommandDef *def = CommandDef(e.Identifier);
        if (def && def->IsSeparator())
            return QStringLiteral("区切り");
        const QString caption = RemoveAcceleratorMarker(e.Caption());
        // A command with a category reads "category/caption", which the category menu splits on
        // '/'.
        return def && !def->Category.isEmpty() ? QStringLiteral("%1/%2").arg(def->Category.toString(), caption) : caption;
    }
    // A button's caption loses its accelerator marker; any other control's caption is shown
    // unchanged.
    return e.IsButton ? RemoveAcceleratorMarker(e.Caption()) : e.Caption();
}

QString TApp_CustomToolBar::EntryHint(int entry) const
{
    const T_MyToolBar *bar = SelectedToolBar();
    if (!bar || entry < 0 || entry >= bar->Entries().size() || bar->Entries()[entry].IsSeparator)
        return QStringLiteral("区切り");
    const T_MyToolControl &e = bar->Entries()[entry];
    if (const QAction *command = e.Command())
        return command->statusTip().isEmpty() ? EntryText(entry) : command->statusTip();
    return RemoveAcceleratorMarker(e.Caption());
}

void TApp_CustomToolBar::ShowHint(int entry) { lblHint->setText(EntryHint(entry)); }

void TApp_CustomToolBar::AddExecute()
{
    const QListWidgetItem *row = lstCommand->currentItem();
    if (row && SelectedToolBar())
        SelectedToolBar()->Place(row->data(kEntryRole).toInt());
}

void TApp_CustomToolBar::InsertExecute()
{
    const QListWidgetItem *row = lstCommand->currentItem();
    if (!row)
        return;
    // The target is the lstNowSetting row under the mouse pointer, or -1 when the pointer is not
    // over a row.
    const QModelIndex under = lstNowSetting->indexAt(lstNowSetting->viewport()->mapFromGlobal(QCursor::pos()));
    InsertAt(row->data(kEntryRole).toInt(), under.isValid() ? under.row() : -1);
}

void TApp_CustomToolBar::InsertAt(int entry, int row)
{
    if (SelectedToolBar())
        SelectedToolBar()->Place(entry, row);
}

void TApp_CustomToolBar::DeleteExecute()
{
    const int row = lstNowSetting->currentRow();
    if (row >= 0 && SelectedToolBar())
        SelectedToolBar()->Remove(row);
}

void TApp_CustomToolBar::MoveExecute(int delta)
{
    const int row = lstNowSetting->currentRow();
    // The selection moves with the item only when the bar accepts the move; at either end nothing
    // changes.
    if (row < 0 || !SelectedToolBar() || !SelectedToolBar()->Move(row, delta))
        return;
    lstNowSetting->setCurrentRow(row + delta);
}

void TApp_CustomToolBar::ResetExecute()
{
    // Only the selected bar is reset.
    if (SelectedToolBar())
        SelectedToolBar()->Reset();
}
