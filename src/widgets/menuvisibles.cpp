/*
 * Keeps the factory visibility of the customisable menus and moves the user's hidden flags to and
 * from settings sections. Each registered menu is flattened depth-first into rows of item and
 * depth. Those rows become nodes of name, depth and user-hidden flag, which the menuvisibility
 * helpers turn into section lines, into one hidden flag per row, or into the managed subset.
 * Registration must come before loading, because it records the flags the definition left as the
 * reset state; every change goes through SetItemVisible, so that itemVisibilityChanged is emitted.
 */
#include "widgets/menuvisibles.h"

#include "custom/menuvisibility.h"
#include "custom/myinifile.h"
#include "lists/mywstrings.h"
#include "widgets/commanditem.h"

#include <QMenu>

namespace {

void Walk(const QMenu *menu, int level, QList<T_MyMenuVisibleList::Row> &rows)
{
    for (QAction *item : menu->actions()) {
        rows.append({item, level});
        if (item->menu())
            Walk(item->menu(), level + 1, rows);
    }
}

// Every item of the menu, depth-first.
QList<T_MyMenuVisibleList::Row> AllItems(const QMenu *menu)
{
    QList<T_MyMenuVisibleList::Row> rows;
    if (menu)
        Walk(menu, 0, rows);
    return rows;
}

QList<TMyMenuNode> Nodes(const QList<T_MyMenuVisibleList::Row> &rows)
{
    QList<TMyMenuNode> nodes;
    nodes.reserve(rows.size());
    for (const T_MyMenuVisibleList::Row &row : rows)
        nodes.append({row.Item->objectName(), row.Level, ItemUserHidden(row.Item)});
    return nodes;
}

} // namespace

bool T_MyMenuVisibles::DefaultVisible(const QAction *item) const
{
    // Keys are upper-cased, so names match without regard to case; a name that was not registered
    // counts as shown.
    return Visibles.value(item->objectName().toUpper(), true);
}

T_MyMenuVisibleList::T_MyMenuVisibleList(QObject *parent) : QObject(parent) {}

int T_MyMenuVisibleList::RegisterMenu(const QString &displayName, QMenu *menu, const QString &formName, bool popup)
{
    T_MyMenuVisibles visibles;
    visibles.DisplayName = displayName;
    visibles.Section = CustomSectionName(u"MENU", formName, menu->objectName());
    visibles.Menu = menu;
    visibles.Popup = popup;
    for (const Row &row : AllItems(menu)) {
        const QString key = row.Item->objectName().toUpper();
        // When names repeat, the first item in tree order sets the factory state for every item of
        // that name.
        if (!visibles.Visibles.contains(key))
            visibles.Visibles.insert(key, !ItemUserHidden(row.Item));
    }
    m_menus.append(visibles);
    Q_EMIT menuRegistered(Count() - 1);
    // The index is the position in m_menus; the shown code only ever appends to it, so the index
    // stays valid.
    return Count() - 1;
}

int T_MyMenuVisibleList::IndexOf(const QMenu *menu) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_menus[i].Menu == menu)
            return i;
    }
    return -1;
}

void T_MyMenuVisibleList::LoadMenuVisibility(TMyIniFile &ini)
{
    for (const T_MyMenuVisibles &visibles : m_menus) {
        if (!visibles.Menu || !ini.SectionExists(visibles.Section))
            continue;
        TMyWStrings lines;
        ini.ReadSectionLines(visibles.Section, lines);
        const QList<Row> rows = AllItems(visibles.Menu);
        // The loop below relies on HiddenFromLines giving one flag per node, in the same order as
        // rows, so that hidden[i] belongs to rows[i].
        const QList<bool> hidden = HiddenFromLines(Nodes(rows), lines.ToStringList());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Only items whose state differs go through SetItemVisible, so itemVisibilityChanged
            // fires only for real changes.
            if (ItemUserHidden(rows[i].Item) != hidden[i])
                SetItemVisible(rows[i].Item, !hidden[i]);
        }
    }
    Q_EMIT visibilityLoaded();
}

void T_MyMenuVisibleList::SaveMenuVisibility(TMyIniFile &ini) const
{
    for (const T_MyMenuVisibles &visibles : m_menus) {
        TMyWStrings lines;
        // A menu whose QPointer has become null yields no rows and so no lines.
        lines.AddStrings(HiddenItemLines(Nodes(AllItems(visibles.Menu))));
        // The section is erased before writing so that lines for items that are now shown do not
        // survive.
        ini.EraseSection(visibles.Section);
        ini.WriteSectionLines(visibles.Section, lines);
    }
}

QList<T_MyMenuVisibleList::Row> T_MyMenuVisibleList::ManagedItems(int index) const
{
    const QList<Row> rows = AllItems(m_menus.at(index).Menu);
    const QList<bool> managed = ManagedNodes(Nodes(rows));
    QList<Row> out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (managed[i])
            out.append(rows[i]);
    }
    return out;
}

void T_MyMenuVisibleList::SetItemVisible(QAction *item, bool visible)
{
    if (!item)
        return;
    SetItemUserHidden(item, !visible);
    Q_EMIT itemVisibilityChanged(item);
}

void T_MyMenuVisibleList::ResetMenu(int index)
{
    const T_MyMenuVisibles &visibles = m_menus.at(index);
    for (const Row &row : ManagedItems(index)) {
        const bool visible = visibles.DefaultVisible(row.Item);
        // Equal values mean the item is the opposite of its factory state: it is hidden when it
        // should be visible, or the reverse.
        if (ItemUserHidden(row.Item) == visible)
            SetItemVisible(row.Item, visible);
    }
    Q_EMIT menuReset(index);
}
