/*
 * Builds menus and tool bars from entry tables. BuildMenu walks a flat table whose Level field
 * gives the nesting. Fill adds one level's entries to a menu and recurses into a new sub-menu when
 * an entry has deeper followers or names a sub-menu, returning the index where its caller goes on.
 * Each entry becomes a separator item or a command item bound through the lookup, and all of them
 * are gathered in the MenuBuild that Fill passes along. A right-button menu is kept in a widget
 * property and opened from the context-menu signal.
 */
#include "widgets/menubuilder.h"

#include "widgets/commanditem.h"

#include <QActionGroup>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The widget's property that remembers its right-button menu (copied with the button's other
// properties when the tool bar customisation makes the button anew).
constexpr char kRightButtonMenu[] = "tavioRightButtonMenu";

// State shared by every Fill of one build; commands is a reference and must outlive the build.
struct MenuBuild {
    std::span<const TMyMenuEntry> table;
    const TMyCommandLookup &commands;
    TMyMenuOptions options;
    QList<QAction *> made;
};

// The item of one entry that is not a separator.
TMyCommandItem *NewItem(const TMyMenuEntry &e, const TMyCommandLookup &commands, QObject *parent)
{
    // An empty command name, an empty lookup or a name the lookup does not find leaves the item
    // without a command. Without a caption, such an item then shows the command name, greyed.
    QAction *command = e.Command.isEmpty() || !commands ? nullptr : commands(e.Command);
    auto *item = new TMyCommandItem(e.Name.toString(), command, parent);
    if (!e.Caption.isEmpty())
        item->SetOwnCaption(e.Caption.toString());
    else if (!command)
        item->SetOwnCaption(e.Command.toString());
    if (!command && !e.Command.isEmpty())
        item->setEnabled(false);  // its command is not there
    return item;
}

// Fills menu with the entries from index i on that belong to it (level and deeper); returns
// the index of the first entry after them.
size_t Fill(QMenu *menu, size_t i, int level, MenuBuild &b)
{
    menu->setSeparatorsCollapsible(b.options.CollapseSeparators);
    QHash<QActionGroup *, QActionGroup *> radio;  // command group -> item group of this menu
    const std::span<const TMyMenuEntry> t = b.table;
    // For the levels 0,1,1,0, the first entry becomes a holder, the nested Fill takes both level-1
    // entries and stops at the last 0, and this loop resumes there.
    while (i < t.size() && t[i].Level >= level) {
        const TMyMenuEntry &e = t[i];
        ++i;
        // Such entries follow only a separator, since any other entry with deeper followers
        // becomes their holder.
        if (e.Level > level)
            continue;  // deeper entries without an entry to hold them
        QAction *item = nullptr;
        if (e.Separator) {
            item = NewSeparatorItem(e.Name.toString(), menu);
            b.made.append(item);
        } else {
            TMyCommandItem *commandItem = NewItem(e, b.commands, menu);
            commandItem->setIconVisibleInMenu(false);
            commandItem->SetShowsShortcut(b.options.ShowShortcuts);
            item = commandItem;
            b.made.append(item);
            if ((i < t.size() && t[i].Level > level) || !e.SubMenu.isEmpty()) {
                commandItem->SetHolder(true);
                auto *sub = new QMenu(menu);
                sub->setObjectName((e.SubMenu.isEmpty() ? e.Name : e.SubMenu).toString());
                i = Fill(sub, i, level + 1, b);
                commandItem->setMenu(sub);
                // A holder without a command and with an empty sub-menu is greyed until entries
                // are added elsewhere.
                if (e.Command.isEmpty() && sub->isEmpty())
                    commandItem->setEnabled(false);  // a place for a menu filled elsewhere
            } else if (e.Command.isEmpty()) {
                commandItem->setEnabled(false);  // a place for entries made elsewhere
            } else if (QAction *command = commandItem->Command()) {
                QActionGroup *group = command->actionGroup();
                // One item group per menu and exclusive command group, looked up through the hash.
                // ExclusiveOptional lets the checks follow the commands through Sync.
                if (b.options.RadioItems && group && group->isExclusive()) {
                    QActionGroup *&items = radio[group];
                    if (!items) {
                        items = new QActionGroup(menu);
                        // The command's group decides; the items only take the radio look.
                        items->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                    }
                    items->addAction(commandItem);
                    commandItem->Sync();
                }
            }
        }
        // Hidden entries are still built, with the user's flag set, so the customisation can show
        // them again.
        if (e.Hidden)
            SetItemUserHidden(item, true);
        menu->addAction(item);
        if (e.Default)
            menu->setDefaultAction(item);
    }
    return i;
}

void CollectItems(const QMenu *menu, QList<QAction *> &out)
{
    for (QAction *a : menu->actions()) {
        out.append(a);
        if (a->menu())
            CollectItems(a->menu(), out);
    }
}

} // namespace

QList<QAction *> BuildMenu(QMenu *menu, std::span<const TMyMenuEntry> table, const TMyCommandLookup &commands,
                           TMyMenuOptions options)
{
    MenuBuild b{table, commands, options, {}};
    size_t i = 0;
    // Each Fill stops at the first entry shallower than its level, so later shallower entries
    // start another pass into the same menu.
    while (i < table.size())
        i = Fill(menu, i, table[i].Level, b);  // a table should start at level 0
    return b.made;
}

QList<QAction *> MenuItems(const QMenu *menu)
{
    QList<QAction *> out;
    if (menu)
        CollectItems(menu, out);
    return out;
}

// Depth-first and case-insensitive; an item is checked before the items of its sub-menu.
QAction *FindMenuItem(const QMenu *menu, QStringView name)
{
    if (!menu)
        return nullptr;
    for (QAction *a : menu->actions()) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
        if (QAction *found = a->menu() ? FindMenuItem(a->menu(), name) : nullptr)
            return found;
    }
    return nullptr;
}

QList<QAction *> BuildToolBar(QToolBar *bar, std::span<const TMyToolEntry> table, const TMyCommandLookup &commands,
                              const TMyMenuLookup &menus, QSize buttonSize)
{
    bar->setIconSize(QSize(18, 18));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setMovable(false);
    bar->setFloatable(false);
    QList<QAction *> made;
    for (const TMyToolEntry &e : table) {
        if (e.Command.isEmpty()) {
            TMySeparatorItem *separator = NewSeparatorItem(e.Name.toString(), bar);
            separator->SetProgramHidden(!e.Shown);
            bar->addAction(separator);
            made.append(separator);
            continue;
        }
        // Tool items reuse NewItem's caption and disabling rules as level-0 entries.
        TMyCommandItem *item = NewItem(MenuCmd(0, e.Name, e.Command), commands, bar);
        item->SetShowsShortcut(false);
        item->SetHolder(e.Style == TMyToolStyle::Holder);
        item->SetProgramHidden(!e.Shown);
        bar->addAction(item);
        made.append(item);
        // The button exists only once the action is on the bar; without a button the entry gets no
        // name, look or menus.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(item));
        if (!button)
            continue;
        button->setObjectName(e.Name.toString());
        button->setAutoRaise(true);
        SetToolButtonMenus(button, e, menus, buttonSize);
    }
    return made;
}

void SetToolButtonMenus(QToolButton *button, const TMyToolEntry &e, const TMyMenuLookup &menus, QSize buttonSize)
{
    auto menuOf = [&menus](QStringView name) -> QMenu * {
        return name.isEmpty() || !menus ? nullptr : menus(name);
    };
    QMenu *menu = menuOf(e.Menu);
    if (menu) {
        button->setMenu(menu);
        // A holder opens its menu on any press; other buttons run the command and open the menu
        // from the arrow.
        button->setPopupMode(e.Style == TMyToolStyle::Holder ? QToolButton::InstantPopup
                                                             : QToolButton::MenuButtonPopup);
    }
    // Earlier size limits are cleared first, so that calling this again on the same button can
    // turn a fixed size into a growing width.
    if (menu && e.Style == TMyToolStyle::DropDown) {
        // The arrow comes on top of the button's own width.
        button->setMinimumSize(0, 0);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        button->setFixedHeight(buttonSize.height());
        button->setMinimumWidth(buttonSize.width());
    } else {
        button->setFixedSize(buttonSize);
    }
    // When no right menu is named, the button's context menu stays as it was.
    SetRightButtonMenu(button, menuOf(e.Right));
}

QToolButton *FindToolButton(const QToolBar *bar, QStringView name)
{
    if (!bar)
        return nullptr;
    // Only the bar's own actions are searched; an action without a button widget gives null.
    for (QAction *a : bar->actions()) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return qobject_cast<QToolButton *>(bar->widgetForAction(a));
    }
    return nullptr;
}

QMenu *RightButtonMenu(const QWidget *widget)
{
    return widget ? qobject_cast<QMenu *>(widget->property(kRightButtonMenu).value<QObject *>()) : nullptr;
}

void SetRightButtonMenu(QWidget *widget, QMenu *menu)
{
    if (!widget || !menu)
        return;
    // Earlier handlers are dropped, so only the latest menu pops up; the QPointer makes the
    // request do nothing once that menu is deleted.
    QObject::disconnect(widget, &QWidget::customContextMenuRequested, nullptr, nullptr);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    widget->setProperty(kRightButtonMenu, QVariant::fromValue(static_cast<QObject *>(menu)));
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [widget, m = QPointer<QMenu>(menu)](const QPoint &pos) {
                         if (m)
                             m->popup(widget->mapToGlobal(pos));
                     });
}
