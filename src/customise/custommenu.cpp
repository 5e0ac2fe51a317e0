/*
 * Builds the menu customisation page: a selector of registered menus, a list of one menu's managed
 * items each drawn with a check box, a test button that pops up the real menu, and reset and close
 * commands. The list shares its state with T_MyMenuVisibleList. FillRows builds rows from
 * ManagedItems, a user's check toggle goes to SetItemVisible, and the list's change, load and
 * reset signals call RefreshChecks to copy the hidden flags back. m_filling marks updates made by
 * code so that the change handlers ignore them.
 */
#include "customise/custommenu.h"

#include "custom/commandcatalogue.h"
#include "customise/pagewidgets.h"
#include "widgets/appinfo.h"
#include "widgets/commanditem.h"
#include "widgets/menuvisibles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Custom item roles: depth for indenting and a separator flag for drawing a line; the row's
// QAction pointer is kept at UserRole + 2.
constexpr int kLevelRole = Qt::UserRole;
constexpr int kSeparatorRole = Qt::UserRole + 1;
constexpr int kRowHeight = 20;

// The category of a command of any list, by name (after a window's prefix); empty when unknown.
QString CategoryOf(const QAction *command)
{
    QString name = command->objectName();
    // Keeps what follows the last dot: "Form.actX" becomes "actX", and a name without a dot stays
    // whole because lastIndexOf gives -1 and mid(0) is the whole string.
    name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    // The lists are searched in this order, and the first definition found gives the category.
    for (TMyCommandList list : {TMyCommandList::ActionList_Main, TMyCommandList::ActionList_Exclude,
                                TMyCommandList::ActionList1, TMyCommandList::ActionList_Edit}) {
        if (const TMyCommandDef *def = FindCommandIn(list, name))
            return def->Category.toString();
    }
    return QString();
}

// An item's caption without its shortcut text and accelerator marker.
QString PlainCaption(const QAction *item)
{
    // Only the text before the first tab is kept, so "Open\tCtrl+O" gives "Open" before the marker
    // step.
    return RemoveAcceleratorMarker(item->text().section(QLatin1Char('\t'), 0, 0));
}

// Rows indented by depth; a separator as a line; the check toggled by the mouse only.
class T_MyMenuRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Width comes from the base delegate; height is forced to kRowHeight so every row matches
        // the list's uniform item size.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }
    static QRect CheckRect(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        // The box moves 20 pixels right per level and is centred vertically; for example, level 2
        // in a row at x 0 and height 20 gives a 16 by 16 box at x 42, 2 pixels down.
        const int x = option.rect.x() + 2 + 20 * index.data(kLevelRole).toInt();
        return QRect(x, option.rect.y() + (option.rect.height() - 16) / 2, 16, 16);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const bool selected = o.state & QStyle::State_Selected;
        // Selection colours come from the active group while the row has focus or the window is
        // active, and from the inactive group otherwise.
        const QPalette::ColorGroup group = (o.state & QStyle::State_HasFocus) || (o.state & QStyle::State_Active)
                                               ? QPalette::Active
                                               : QPalette::Inactive;
        painter->fillRect(o.rect, selected ? o.palette.brush(group, QPalette::Highlight)
                                           : o.palette.brush(QPalette::Base));
        QStyleOptionButton check;
        check.rect = CheckRect(o, index);
        // The box is always drawn enabled; only its on/off state follows the check role.
        check.state = QStyle::State_Enabled |
                      (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);
        // The text or separator line fills the space from 4 pixels right of the box to the row's
        // right edge.
        const QRect rest(check.rect.right() + 4, o.rect.y(), o.rect.right() - check.rect.right() - 4, o.rect.height());
        painter->save();
        painter->setPen(o.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        if (index.data(kSeparatorRole).toBool())
            painter->drawLine(rest.left(), rest.center().y(), rest.right(), rest.center().y());
        else
            painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, o.text);
        painter->restore();
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Key presses and double clicks are reported as handled so they never toggle the check;
        // other non-release events go on to the view.
        if (event->type() != QEvent::MouseButtonRelease)
            return event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonDblClick;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the box toggles the check; a click on the caption just
        // selects the row.
        if (mouse->button() != Qt::LeftButton || !CheckRect(option, index).contains(mouse->position().toPoint()))
            return false;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // setData makes the list emit itemChanged, which the page turns into SetItemVisible.
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace

TApp_CustomMenu::TApp_CustomMenu(T_MyMenuVisibleList *menus, QWidget *parent) : QWidget(parent), m_menus(menus)
{
    setObjectName(QStringLiteral("App_CustomMenu"));
    setWindowTitle(QStringLiteral("メニューカスタマイズ"));
    CreateCommands();
    CreateControls();
    for (int i = 0; i < m_menus->Count(); ++i)
        lstSelMenu->addItem(m_menus->At(i).DisplayName);
    // The selector row is shown only when there is more than one menu to choose from.
    pnlTitle->setVisible(m_menus->Count() > 1);
    // Menus registered later are appended; when index 0 arrives it is the first menu, so it is
    // selected because nothing was selected before.
    connect(m_menus, &T_MyMenuVisibleList::menuRegistered, this, [this](int index) {
        lstSelMenu->addItem(m_menus->At(index).DisplayName);
        pnlTitle->setVisible(m_menus->Count() > 1);
        if (index == 0)
            SelectMenu(0);
    });
    // Changes of hidden flags, a settings load and a reset only refresh the check marks; the rows
    // themselves are not rebuilt.
    connect(m_menus, &T_MyMenuVisibleList::itemVisibilityChanged, this, &TApp_CustomMenu::RefreshChecks);
    connect(m_menus, &T_MyMenuVisibleList::visibilityLoaded, this, &TApp_CustomMenu::RefreshChecks);
    connect(m_menus, &T_MyMenuVisibleList::menuReset, this, &TApp_CustomMenu::RefreshChecks);
    if (m_menus->Count() > 0)
        SelectMenu(0);
}

void TApp_CustomMenu::CreateCommands()
{
    actMenu_Test = new QAction(QStringLiteral("テスト(&T)"), this);
    actMenu_Test->setObjectName(QStringLiteral("actMenu_Test"));
    // WidgetWithChildrenShortcut limits F5, and Alt+F4 below, to this page and its children, so
    // the same keys pressed elsewhere do not reach these commands.
    actMenu_Test->setShortcut(QKeySequence(Qt::Key_F5));
    actMenu_Test->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actMenu_Test, &QAction::triggered, this, &TApp_CustomMenu::actMenu_TestExecute);
    actMenu_Reset = new QAction(QStringLiteral("リセット(&E)"), this);
    actMenu_Reset->setObjectName(QStringLiteral("actMenu_Reset"));
    actMenu_Reset->setStatusTip(QStringLiteral("メニューの設定をリセット"));
    connect(actMenu_Reset, &QAction::triggered, this, [this] {
        // Reset asks first, and only a yes answer runs actMenu_ResetExecute.
        if (MsgBox(QStringLiteral("メニューのカスタマイズをリセットします\rよろしいですか"), AppTitle() + QStringLiteral(" - 確認"),
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
            actMenu_ResetExecute();
    });
    actFile_Close = new QAction(QStringLiteral("閉じる(&C)"), this);
    actFile_Close->setObjectName(QStringLiteral("actFile_Close"));
    actFile_Close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    actFile_Close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actFile_Close, &QAction::triggered, this, [this] { window()->close(); });
    addActions({actMenu_Test, actMenu_Reset, actFile_Close});
}

void TApp_CustomMenu::CreateControls()
{
    auto *column = new QVBoxLayout(this);
    lstSelMenu = NewSelectionRow(this, &pnlTitle, QStringLiteral("lstSelMenu"));
    column->addWidget(pnlTitle);
    connect(lstSelMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        // m_filling screens out the change that SelectMenu makes itself through setCurrentIndex,
        // which would otherwise call SelectMenu again.
        if (!m_filling && index >= 0)
            SelectMenu(index);
    });

    lblMenu = new QLabel(QStringLiteral("　表示するメニュー項目にチェック"), this);
    lblMenu->setObjectName(QStringLiteral("lblMenu"));
    column->addWidget(lblMenu);
    auto *middle = new QHBoxLayout;
    lstMenu = new QListWidget(this);
    lstMenu->setObjectName(QStringLiteral("lstMenu"));
    lstMenu->setItemDelegate(new T_MyMenuRowDelegate(lstMenu));
    lstMenu->setUniformItemSizes(true);
    lstMenu->setContextMenuPolicy(Qt::CustomContextMenu);
    middle->addWidget(lstMenu, 1);
    pnlTest = new QWidget(this);
    pnlTest->setObjectName(QStringLiteral("pnlTest"));
    auto *testColumn = new QVBoxLayout(pnlTest);
    btnTest = NewCommandButton(pnlTest, actMenu_Test, QStringLiteral("btnTest"));
    testColumn->addWidget(btnTest);
    testColumn->addStretch(1);
    middle->addWidget(pnlTest);
    column->addLayout(middle, 1);

    lblHint = NewHintBox(this, &grpHint);
    column->addWidget(grpHint);
    btnReset = NewCommandButton(this, actMenu_Reset, QStringLiteral("btnReset"));
    btnClose = NewCommandButton(this, actFile_Close, QStringLiteral("btnClose"));
    column->addLayout(NewButtonRow({btnReset, btnClose}));

    mnuMenu = new QMenu(this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    mniMoveCategory = mnuMenu->addMenu(QStringLiteral("カテゴリ移動(&M)"));
    mniMoveCategory->setObjectName(QStringLiteral("mniMoveCategory"));
    mnuMenu->addAction(actMenu_Test);
    mnuMenu->addAction(actMenu_Reset);
    mnuMenu->addAction(actFile_Close);
    connect(lstMenu, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuMenu->popup(lstMenu->viewport()->mapToGlobal(pos)); });

    connect(lstMenu, &QListWidget::currentRowChanged, this, &TApp_CustomMenu::ShowHint);
    connect(lstMenu, &QListWidget::itemChanged, this, [this](QListWidgetItem *row) {
        // Check changes made while filling or refreshing are not user edits and must not be
        // written back to the list.
        if (m_filling)
            return;
        const int index = lstMenu->row(row);
        m_menus->SetItemVisible(RowItem(index), row->checkState() == Qt::Checked);
    });
}

int TApp_CustomMenu::SelectedMenu() const { return lstSelMenu->currentIndex(); }

void TApp_CustomMenu::SelectMenu(int index)
{
    if (index < 0 || index >= m_menus->Count())
        return;
    // The flag covers only the selector update; FillRows sets it again for its own work.
    m_filling = true;
    lstSelMenu->setCurrentIndex(index);
    m_filling = false;
    // Test is available only for menus marked Popup, and the button's enabled state is copied from
    // the action.
    actMenu_Test->setEnabled(m_menus->At(index).Popup);
    btnTest->setEnabled(actMenu_Test->isEnabled());
    FillRows();
}

void TApp_CustomMenu::FillRows()
{
    m_filling = true;
    // The list and the move submenu are both rebuilt from scratch, so the row numbers captured by
    // the move actions match the current rows.
    mniMoveCategory->clear();
    lstMenu->clear();
    const int index = SelectedMenu();
    if (index >= 0) {
        for (const T_MyMenuVisibleList::Row &r : m_menus->ManagedItems(index)) {
            auto *row = new QListWidgetItem(r.Item->isSeparator() ? QString() : PlainCaption(r.Item));
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Checked means shown: a row is checked unless the user hid its item.
            row->setCheckState(ItemUserHidden(r.Item) ? Qt::Unchecked : Qt::Checked);
            row->setData(kLevelRole, r.Level);
            row->setData(kSeparatorRole, r.Item->isSeparator());
            // The QAction pointer is stored so that RowItem can map a row back to its item for
            // hints, refreshes and SetItemVisible.
            row->setData(Qt::UserRole + 2, QVariant::fromValue(static_cast<QObject *>(r.Item)));
            lstMenu->addItem(row);
            // Only top-level items get an entry in the move submenu; items of sub-menus are
            // skipped.
            if (r.Level != 0)
                continue;
            // target is the row just added, captured by value so each action jumps to its own row;
            // the third top-level item, after two top-level items with one child each, is row 4.
            const int target = lstMenu->count() - 1;
            if (r.Item->isSeparator()) {
                mniMoveCategory->addSeparator();
            } else {
                QAction *move = mniMoveCategory->addAction(
                    QStringLiteral("%1 へ移動").arg(r.Item->text().section(QLatin1Char('\t'), 0, 0)));
                connect(move, &QAction::triggered, this, [this, target] { MoveToRow(target); });
            }
        }
    }
    m_filling = false;
    // Making row 0 current shows its hint through currentRowChanged; for an empty list the hint is
    // cleared directly.
    if (lstMenu->count() > 0)
        lstMenu->setCurrentRow(0);
    else
        lblHint->clear();
}

void TApp_CustomMenu::RefreshChecks()
{
    m_filling = true;
    for (int i = 0; i < lstMenu->count(); ++i) {
        // Rows are updated in place from their stored items; a row whose item does not resolve to
        // a QAction is skipped.
        if (QAction *item = RowItem(i))
            lstMenu->item(i)->setCheckState(ItemUserHidden(item) ? Qt::Unchecked : Qt::Checked);
    }
    m_filling = false;
}

QAction *TApp_CustomMenu::RowItem(int row) const
{
    const QListWidgetItem *item = lstMenu->item(row);
    return item ? qobject_cast<QAction *>(item->data(Qt::UserRole + 2).value<QObject *>()) : nullptr;
}

QString TApp_CustomMenu::RowHint(int row) const
{
    const QAction *item = RowItem(row);
    if (!item)
        return QString();
    if (item->isSeparator())
        return QStringLiteral("区切り");
    const auto *commandItem = qobject_cast<const TMyCommandItem *>(item);
    // A command item shows its command's caption and tip, prefixed with the category when one is
    // found: category "File", caption "Open" and tip "Open a file" give "File/Open (Open a file)".
    // Other items use their own caption and tip.
    const QAction *command = commandItem ? commandItem->Command() : nullptr;
    QString text;
    QString hint;
    if (command) {
        const QString category = CategoryOf(command);
        const QString caption = RemoveAcceleratorMarker(command->text());
        text = category.isEmpty() ? caption : QStringLiteral("%1/%2").arg(category, caption);
        hint = command->statusTip();
    } else {
        text = PlainCaption(item);
        hint = item->statusTip();
    }
    return hint.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, hint);
}

void TApp_CustomMenu::ShowHint(int row) { lblHint->setText(RowHint(row)); }

void TApp_CustomMenu::SetRowChecked(int row, bool checked)
{
    if (QListWidgetItem *item = lstMenu->item(row))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TApp_CustomMenu::MoveToRow(int row)
{
    if (QListWidgetItem *item = lstMenu->item(row)) {
        // Scrolling puts the chosen top-level item at the top of the view before it becomes
        // current.
        lstMenu->scrollToItem(item, QAbstractItemView::PositionAtTop);
        lstMenu->setCurrentRow(row);
    }
}

void TApp_CustomMenu::actMenu_TestExecute()
{
    const int index = SelectedMenu();
    // Without Popup or a menu there is nothing to show; the real menu opens 2 pixels inside the
    // test panel's top-left corner.
    if (index < 0 || !m_menus->At(index).Popup || !m_menus->At(index).Menu)
        return;
    m_menus->At(index).Menu->popup(pnlTest->mapToGlobal(QPoint(2, 2)));
}

void TApp_CustomMenu::actMenu_ResetExecute()
{
    const int index = SelectedMenu();
    if (index < 0)
        return;
    // The page is disabled under a wait cursor while ResetMenu runs; the check marks update
    // through the menuReset handler when the list emits that signal.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    m_menus->ResetMenu(index);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TApp_CustomMenu::keyReleaseEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // F10 without Alt or Ctrl, while the list has focus, opens the context menu below the current
    // row, or at the list's origin when no row is current.
    if (event->key() == Qt::Key_F10 && !(mods & (Qt::AltModifier | Qt::ControlModifier)) && lstMenu->hasFocus()) {
        const QRect current = lstMenu->visualItemRect(lstMenu->currentItem());
        mnuMenu->popup(lstMenu->viewport()->mapToGlobal(current.isValid() ? current.bottomLeft() : QPoint()));
        return;
    }
    // Other keys go to the base handler, which ignores them so they pass on to the parent.
    QWidget::keyReleaseEvent(event);
}
