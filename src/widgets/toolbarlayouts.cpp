/*
 * Keeps, for each registered bar, the entries it was defined with and the layout it shows, and
 * changes that layout. The constructor records each item's identifier, plus its tool button's
 * menus, popup mode, sizes and dynamic properties, as an entry; the separator template is entry 0.
 * m_placed lists the shown items left to right, and m_entryOf maps each one to its entry. Place,
 * Remove and Move keep these two in step with the bar's own action order, and Dress gives a newly
 * made tool button what its entry recorded. T_MyToolBarList reads layouts from settings sections
 * through Apply and writes them back through Lines.
 */
#include "widgets/toolbarlayouts.h"

#include "custom/myinifile.h"
#include "custom/menuvisibility.h"
#include "custom/toollayout.h"
#include "lists/mywstrings.h"
#include "widgets/commanditem.h"
#include "widgets/menubuilder.h"
#include "widgets/wraptoolbar.h"

#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>

namespace {

// The part of a command's name after a window's prefix ("App_MEDIAPlaylist.Action_Search").
QString PlainCommandName(const QString &name)
{
    // When there is no dot, lastIndexOf gives -1, so the whole name is kept;
    // "App_MEDIAPlaylist.Action_Search" gives "Action_Search".
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

// Whether the bar's own item shows as defined (the program's and the user's flags; a control by
// its action).
bool ShownByDefinition(const QAction *item)
{
    // Command and separator items are judged by both hidden flags; any other item, such as a
    // widget action, by its own visibility.
    if (qobject_cast<const TMyCommandItem *>(item) || qobject_cast<const TMySeparatorItem *>(item))
        return !ItemProgramHidden(item) && !ItemUserHidden(item);
    return item->isVisible();
}

} // namespace

QAction *T_MyToolControl::Command() const
{
    const auto *item = qobject_cast<const TMyCommandItem *>(Control.data());
    return item ? item->Command() : nullptr;
}

QString T_MyToolControl::Caption() const
{
    if (IsSeparator)
        return QStringLiteral("-");
    if (const QAction *command = Command())
        return command->text();
    if (!Control)
        return QString();
    // An item with no command uses its own caption when one is set, else its text.
    if (const auto *item = qobject_cast<const TMyCommandItem *>(Control.data()))
        return item->OwnCaption().isEmpty() ? item->text() : item->OwnCaption();
    if (!Control->text().isEmpty())
        return Control->text();
    // A control with no text, such as a widget action, falls back to its widget's tool tip.
    if (const auto *holder = qobject_cast<const QWidgetAction *>(Control.data()); holder && holder->defaultWidget())
        return holder->defaultWidget()->toolTip();
    return QString();
}

QIcon T_MyToolControl::Icon() const
{
    if (const QAction *command = Command())
        return command->icon();
    return Control ? Control->icon() : QIcon();
}

T_MyToolBar::T_MyToolBar(const QString &displayName, QWidget *bar, const QString &formName, QObject *parent)
    : QObject(parent), DisplayName(displayName), m_bar(bar)
{
    Section = CustomSectionName(u"TOOLBAR", formName, bar->objectName());
    // Entry 0 is always the separator template, so the bar's own items start at entry 1.
    T_MyToolControl separator;
    separator.Name = QStringLiteral("ToolButton_Spc");
    separator.Identifier = kToolSeparatorCommand.toString();
    separator.IsSeparator = true;
    m_entries.append(separator);
    for (QAction *item : bar->actions()) {
        // A separator of the definition gets no entry of its own; when shown, it maps to entry 0,
        // the template.
        int entry = 0;
        if (!item->isSeparator()) {
            T_MyToolControl e;
            e.Control = item;
            e.Name = item->objectName();
            if (auto *holder = qobject_cast<QWidgetAction *>(item)) {
                // A widget action is not a button, so Place refuses to put it on the bar a second
                // time.
                e.IsButton = false;
                if (holder->defaultWidget())
                    e.Name = holder->defaultWidget()->objectName();
                e.Identifier = e.Name;
            } else if (auto *command = qobject_cast<TMyCommandItem *>(item); command && command->Command()) {
                // Command items are identified by the command's name without the window prefix, so
                // settings lines do not depend on the window.
                e.Identifier = PlainCommandName(command->Command()->objectName());
            } else {
                e.Identifier = e.Name;
            }
            // The first tool button's state is recorded so that Dress can give the same state to a
            // button made later for this item.
            if (auto *button = qobject_cast<QToolButton *>(ButtonOf(item))) {
                e.DropDownMenu = button->menu();
                e.PopupMode = button->popupMode();
                e.PopupMenu = RightButtonMenu(button);
                e.MinimumSize = button->minimumSize();
                e.MaximumSize = button->maximumSize();
                for (const QByteArray &name : button->dynamicPropertyNames())
                    e.Properties.insert(name, button->property(name.constData()));
            }
            // Every non-separator item gets an entry, even when hidden, so that it can be placed
            // later.
            entry = int(m_entries.size());
            m_entries.append(e);
        }
        // Only items that show at registration enter the default layout and m_placed.
        if (ShownByDefinition(item)) {
            m_default.append(entry);
            m_placed.append(item);
            m_entryOf.insert(item, entry);
        }
    }
}

QStringList T_MyToolBar::Identifiers() const
{
    QStringList ids;
    for (const T_MyToolControl &e : m_entries)
        ids.append(e.Identifier);
    return ids;
}

QList<int> T_MyToolBar::LayoutEntries() const
{
    QList<int> entries;
    for (QAction *item : m_placed)
        entries.append(m_entryOf.value(item, -1));
    return entries;
}

// Rebuilds the entry list on each call.
bool T_MyToolBar::OnBar(int entry) const { return LayoutEntries().contains(entry); }

QWidget *T_MyToolBar::ButtonOf(QAction *item) const
{
    // Either bar type maps the action to its button; any other widget, or a bar that is gone,
    // gives null.
    if (auto *bar = qobject_cast<QToolBar *>(m_bar.data()))
        return bar->widgetForAction(item);
    if (auto *bar = qobject_cast<TMyWrapToolBar *>(m_bar.data()))
        return bar->widgetForAction(item);
    return nullptr;
}

void T_MyToolBar::Dress(QAction *item, const T_MyToolControl &entry) const
{
    auto *button = qobject_cast<QToolButton *>(ButtonOf(item));
    if (!button)
        return;
    button->setObjectName(item->objectName());
    button->setAutoRaise(true);
    // The menu is only set when one was recorded; a button without one is left as it is.
    if (entry.DropDownMenu)
        button->setMenu(entry.DropDownMenu);
    button->setPopupMode(entry.PopupMode);
    if (entry.MinimumSize.isValid())
        button->setMinimumSize(entry.MinimumSize);
    if (entry.MaximumSize.isValid())
        button->setMaximumSize(entry.MaximumSize);
    for (auto it = entry.Properties.cbegin(); it != entry.Properties.cend(); ++it)
        button->setProperty(it.key().constData(), it.value());
    if (entry.PopupMenu)
        SetRightButtonMenu(button, entry.PopupMenu);
    // Steps added through AddDress run last, after the recorded state is applied.
    for (const auto &dress : entry.Dresses)
        dress(button);
}

QString T_MyToolBar::UniqueName(const QString &base) const
{
    // Counts up from 1 and checks every action under the bar, ignoring case: with ToolButton_Spc1
    // taken, base ToolButton_Spc gives ToolButton_Spc2.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        bool used = false;
        for (const QAction *a : m_bar->findChildren<QAction *>()) {
            if (a->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                used = true;
                break;
            }
        }
        if (!used)
            return name;
    }
}

void T_MyToolBar::Insert(QAction *item, int position)
{
    // A negative position means the end; a large one is clamped: 9 with three items placed becomes
    // 3.
    position = position < 0 ? int(m_placed.size()) : std::min(position, int(m_placed.size()));
    QAction *before = nullptr;
    if (position < m_placed.size()) {
        before = m_placed[position];
    } else if (!m_placed.isEmpty()) {
        // After the last item of the layout: before whatever follows it on the bar.
        const QList<QAction *> all = m_bar->actions();
        const qsizetype last = all.indexOf(m_placed.last());
        before = last + 1 < all.size() ? all[last + 1] : nullptr;
    }
    m_bar->insertAction(before, item);
    m_placed.insert(position, item);
}

bool T_MyToolBar::Place(int entry, int position)
{
    if (!m_bar)
        return false;
    QAction *item = nullptr;
    const T_MyToolControl *e = entry >= 0 && entry < m_entries.size() ? &m_entries[entry] : nullptr;
    // An out-of-range entry, or the separator template, gives a new separator owned here; an
    // out-of-range entry is mapped to -1.
    if (!e || e->IsSeparator) {
        item = NewSeparatorItem(UniqueName(QStringLiteral("ToolButton_Spc")), m_bar);
        m_owned.append(item);
        entry = e ? entry : -1;
    } else if (!e->Control) {
        return false;
    } else if (!m_placed.contains(e->Control)) {
        item = e->Control;
        m_bar->removeAction(item);  // from where the definition left it
        SetItemProgramHidden(item, false);
        SetItemUserHidden(item, false);
    } else if (!e->IsButton) {
        return false;  // one control, one place
    } else if (auto *own = qobject_cast<TMyCommandItem *>(e->Control.data())) {
        item = own->Clone(UniqueName(e->Name), m_bar);
        m_owned.append(item);
    } else {
        return false;
    }
    m_entryOf.insert(item, entry);
    Insert(item, position);
    // Only an out-of-range entry has no record to dress from.
    if (e)
        Dress(item, *e);
    Q_EMIT layoutChanged();
    return true;
}

void T_MyToolBar::Remove(int position)
{
    if (position < 0 || position >= m_placed.size())
        return;
    QAction *item = m_placed.takeAt(position);
    m_entryOf.remove(item);
    if (m_bar)
        m_bar->removeAction(item);
    // Items made here are freed; the bar's own items are kept for a later Place.
    if (m_owned.removeOne(item))
        delete item;
    Q_EMIT layoutChanged();
}

void T_MyToolBar::RemoveEntry(int entry)
{
    const QList<int> entries = LayoutEntries();
    // When the entry is on the bar several times, the rightmost one goes.
    const qsizetype last = entries.lastIndexOf(entry);
    if (last >= 0)
        Remove(int(last));
}

bool T_MyToolBar::Move(int position, int delta)
{
    const int other = position + delta;
    if (position < 0 || position >= m_placed.size() || other < 0 || other >= m_placed.size() || !m_bar)
        return false;
    // Taken out before reinserting: in [A,B,C], position 1 with delta 1 gives [A,C] and then
    // [A,C,B].
    QAction *item = m_placed.takeAt(position);
    m_bar->removeAction(item);
    Insert(item, other);
    const int entry = m_entryOf.value(item, -1);
    // Reinserting an action gives it a new tool button, so the button is dressed again.
    if (entry >= 0)
        Dress(item, m_entries[entry]);
    Q_EMIT layoutChanged();
    return true;
}

void T_MyToolBar::Apply(const QList<int> &layout)
{
    // Blocking signals keeps each Remove and Place quiet, so only one layoutChanged is emitted;
    // entries that Place refuses are skipped.
    QSignalBlocker quiet(this);
    while (!m_placed.isEmpty())
        Remove(int(m_placed.size()) - 1);
    for (int entry : layout)
        Place(entry);
    quiet.unblock();
    Q_EMIT layoutChanged();
}

QStringList T_MyToolBar::Lines() const { return ToolLayoutLines(Identifiers(), LayoutEntries()); }

void T_MyToolBar::AddDress(QStringView name, const std::function<void(QToolButton *)> &dress)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        m_entries[i].Dresses.append(dress);
        // Its buttons on the bar, the bar's own one also while it does not show.
        for (QAction *item : m_bar ? m_bar->actions() : QList<QAction *>()) {
            if (m_entryOf.value(item, -1) != i && item != m_entries[i].Control)
                continue;
            if (auto *button = qobject_cast<QToolButton *>(ButtonOf(item)))
                dress(button);
        }
    }
}

T_MyToolBarList::T_MyToolBarList(QObject *parent) : QObject(parent) {}

int T_MyToolBarList::RegisterToolBar(const QString &displayName, QWidget *bar, const QString &formName)
{
    // The bar is parented to the list; its index is the last one, announced before it is returned.
    m_bars.append(new T_MyToolBar(displayName, bar, formName, this));
    Q_EMIT toolBarRegistered(Count() - 1);
    return Count() - 1;
}

int T_MyToolBarList::IndexOf(const QWidget *bar) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_bars[i]->Bar() == bar)
            return i;
    }
    return -1;
}

int T_MyToolBarList::IndexOfWindow(const QWidget *window) const
{
    for (int i = 0; i < Count(); ++i) {
        // A null window, or bars whose widget is gone, give no match.
        if (window && m_bars[i]->Bar() && m_bars[i]->Bar()->window() == window)
            return i;
    }
    return -1;
}

void T_MyToolBarList::LoadToolBars(TMyIniFile &ini)
{
    for (T_MyToolBar *bar : m_bars) {
        // A bar that is gone, or that has no section, keeps its current layout; a section with no
        // lines empties the bar.
        if (!bar->Bar() || !ini.SectionExists(bar->Section))
            continue;
        TMyWStrings lines;
        ini.ReadSectionLines(bar->Section, lines);
        bar->Apply(ToolLayoutFromLines(bar->Identifiers(), lines.ToStringList()));
    }
    // Emitted once, after every bar has been read.
    Q_EMIT toolBarsLoaded();
}

void T_MyToolBarList::SaveToolBars(TMyIniFile &ini) const
{
    for (const T_MyToolBar *bar : m_bars) {
        TMyWStrings lines;
        lines.AddStrings(bar->Lines());
        // The section is erased first so that lines from a longer earlier layout do not remain.
        ini.EraseSection(bar->Section);
        ini.WriteSectionLines(bar->Section, lines);
    }
}
