#pragma once
// The menu customisation's side of the menus (user-interface thread): the registered menus with
// their factory states, and the reading and writing of their settings sections.
//
// A window registers each customisable menu once it is built, before the settings are read.
// Registration notes for every item of the menu, at every depth, whether it shows (the user's
// hidden flag, as the menu's definition left it): that is what "reset" returns to. The user
// hides and shows items through SetItemVisible, which sets the item's user-hidden flag
// (commanditem.h); the same command keeps its items in other menus, and the program's own
// hiding of items (a command made invisible) is never taken for the user's.
//
// Sections: "MENU_<form>.<menu>", one line per hidden managed item (menuvisibility.h), in tree
// order. A menu whose section is missing keeps its state.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class TMyIniFile;

// One registered menu and its factory states.
class T_MyMenuVisibles {
public:
    QString DisplayName;
    QString Section;
    QPointer<QMenu> Menu;
    bool Popup = true;  // a popup menu (not a menu bar's), which the page can show as a test
    QHash<QString, bool> Visibles;  // upper-cased component name -> shown at registration

    // An item not in the table counts as shown.
    bool DefaultVisible(const QAction *item) const;
};

class T_MyMenuVisibleList : public QObject {
    Q_OBJECT
public:
    explicit T_MyMenuVisibleList(QObject *parent = nullptr);

    // Registers menu under its display name; formName is the component name of the window that
    // owns it ("App_MEDIAPlayer"). Returns its index.
    int RegisterMenu(const QString &displayName, QMenu *menu, const QString &formName, bool popup = true);
    int Count() const { return int(m_menus.size()); }
    const T_MyMenuVisibles &At(int index) const { return m_menus.at(index); }
    int IndexOf(const QMenu *menu) const;

    // For each registered menu whose section exists: the items it names are hidden, every other
    // managed item is shown.
    void LoadMenuVisibility(TMyIniFile &ini);
    // Every registered menu's section, written anew.
    void SaveMenuVisibility(TMyIniFile &ini) const;

    // The managed items of a registered menu, depth-first, with their depth (0 for the menu's own).
    struct Row {
        QAction *Item = nullptr;
        int Level = 0;
    };
    QList<Row> ManagedItems(int index) const;

    // The visibility hook: shows or hides an item for the user (itemVisibilityChanged follows).
    void SetItemVisible(QAction *item, bool visible);
    // Every managed item of the menu back to its factory state, then menuReset.
    void ResetMenu(int index);

Q_SIGNALS:
    void menuRegistered(int index);
    // An item was shown or hidden through the hook (the tray menu rebuilds from the context menu).
    void itemVisibilityChanged(QAction *item);
    // Sections were read: views of the menus refresh.
    void visibilityLoaded();
    void menuReset(int index);

private:
    QList<T_MyMenuVisibles> m_menus;
};
