#pragma once
// The tool bar customisation's side of the tool bars (user-interface thread): the registered
// bars with the entries they were defined with and their default layouts, the operations that
// change a bar's layout, and the reading and writing of their settings sections.
//
// Works on a QToolBar or a TMyWrapToolBar (wraptoolbar.h) filled with TMyCommandItem buttons,
// TMySeparatorItem separators and widget actions (a control such as the find box).
//
// Entries: the separator template first (the identifier "actSpc"), then every button and
// control of the bar in definition order (buttons kept off the default layout included). The
// default layout: what showed when the bar was registered.
//
// The layout is the list of items on the bar that show, left to right. Placing an entry puts
// the bar's own item back when it is not in the layout, and otherwise a new button of the same
// command (a separator is always new). A control such as the find box exists once: placing it
// again is refused. Removing takes an item off the bar: a button made here is freed, the bar's
// own item kept for a later placing. A button taken off and put back is a new tool button,
// given again what its first one had: its menus, popup mode, size and properties.
//
// Sections: "TOOLBAR_<form>.<bar>", one line per item (toollayout.h). A missing section keeps
// the bar as it is; an empty one empties it.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>

#include <functional>

class QAction;
class QIcon;
class QMenu;
class TMyIniFile;

// One entry of a bar: a button (or separator) or another control the bar was defined with.
struct T_MyToolControl {
    QPointer<QAction> Control;  // the bar's own item; null for the separator template
    QString Name;               // its component name
    QString Identifier;         // the command's name, else the component name; "actSpc" for separators
    bool IsButton = true;
    bool IsSeparator = false;
    // What the first tool button of the item had.
    QPointer<QMenu> DropDownMenu;
    QToolButton::ToolButtonPopupMode PopupMode = QToolButton::DelayedPopup;
    QPointer<QMenu> PopupMenu;  // the right button's
    QSize MinimumSize, MaximumSize;
    QHash<QByteArray, QVariant> Properties;
    QList<std::function<void(QToolButton *)>> Dresses;  // further steps a window added

    // The command of a button, or null.
    QAction *Command() const;
    // The caption: the command's, else the item's text, else the control's tool tip.
    QString Caption() const;
    QIcon Icon() const;
};

class T_MyToolBar : public QObject {
    Q_OBJECT
public:
    T_MyToolBar(const QString &displayName, QWidget *bar, const QString &formName, QObject *parent = nullptr);

    QString DisplayName;
    QString Section;
    QWidget *Bar() const { return m_bar; }
    const QList<T_MyToolControl> &Entries() const { return m_entries; }
    const QList<int> &DefaultLayout() const { return m_default; }
    QStringList Identifiers() const;

    // The layout: the items that show, left to right, and the entry each came from (-1 for a
    // separator of its own).
    QList<QAction *> LayoutItems() const { return m_placed; }
    QList<int> LayoutEntries() const;
    // Whether an item of the entry is in the layout.
    bool OnBar(int entry) const;

    // Places the entry (-1: a separator of its own) at position (clamped; the end when negative).
    // False when refused (a control already on the bar).
    bool Place(int entry, int position = -1);
    void Remove(int position);
    // Removes the last item of the entry.
    void RemoveEntry(int entry);
    // Swaps the item at position with its neighbour (delta -1 or 1); false at an end.
    bool Move(int position, int delta);
    // Everything off, then the entries of layout in order.
    void Apply(const QList<int> &layout);
    void Reset() { Apply(m_default); }
    QStringList Lines() const;

    // A further step for every tool button of the entry named name, now and when one is made
    // (menus that exist only later).
    void AddDress(QStringView name, const std::function<void(QToolButton *)> &dress);

Q_SIGNALS:
    void layoutChanged();

private:
    QWidget *ButtonOf(QAction *item) const;
    void Dress(QAction *item, const T_MyToolControl &entry) const;
    QString UniqueName(const QString &base) const;
    void Insert(QAction *item, int position);

    QPointer<QWidget> m_bar;
    QList<T_MyToolControl> m_entries;
    QList<int> m_default;
    QList<QAction *> m_placed;
    QHash<QAction *, int> m_entryOf;
    QList<QAction *> m_owned;  // items made here
};

class T_MyToolBarList : public QObject {
    Q_OBJECT
public:
    explicit T_MyToolBarList(QObject *parent = nullptr);

    // Registers the bar under its display name (formName: the component name of the window it
    // is on); returns its index.
    int RegisterToolBar(const QString &displayName, QWidget *bar, const QString &formName);
    int Count() const { return int(m_bars.size()); }
    T_MyToolBar *At(int index) const { return m_bars.at(index); }
    // The registered bar of a widget, or -1; the first bar on a window, or -1.
    int IndexOf(const QWidget *bar) const;
    int IndexOfWindow(const QWidget *window) const;

    void LoadToolBars(TMyIniFile &ini);
    void SaveToolBars(TMyIniFile &ini) const;

Q_SIGNALS:
    void toolBarRegistered(int index);
    // Sections were read: views of the bars refresh.
    void toolBarsLoaded();

private:
    QList<T_MyToolBar *> m_bars;
};
