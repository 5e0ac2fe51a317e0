#pragma once
// TMyWindowList: the window list menu "mnuWindow" (user-interface thread), made each time it
// opens: the player, the playlist window and the four customise pages (the commands' current
// captions), then after a separator the property windows of this same program in every process,
// sorted as file names. The entry of the active window is checked. A property window is raised
// by its owner through its panel.
//
// Property windows are found through the panel registry (property/propertywindows.h).

#include "platform/messagepanel.h"
#include "property/propertywindows.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

class TMyWindowList : public QObject {
    Q_OBJECT
public:
    // What the list reaches of its window.
    struct Host {
        QWidget *player = nullptr;
        std::function<QWidget *()> playlist;                 // nullptr while it was never made
        std::function<QAction *(QStringView name)> command;  // the player's commands
        std::function<void(QStringView name)> execute;
    };

    TMyWindowList(QMenu *menu, Host host, QObject *parent);

    // How long one property window's owner may take to say who it is.
    static constexpr int kIdentityTimeoutMs = 500;

    // Fills the menu (run when it is about to show).
    void mnuWindowPopup();
    // Carries out the item's entry, by its place in the menu.
    void mniWindow_WindowListClick(QAction *item);
    // Whether an Enter on the playlist grid closed this menu on the playlist window's entry:
    // true once, then the mark is cleared.
    bool TakeWindowMenuEnter();

    QMenu *Menu() const { return m_menu; }

private:
    QMenu *m_menu;
    Host m_host;
    bool m_tag = false;
};
