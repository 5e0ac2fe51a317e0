#pragma once
// TMyCommandItem: a menu item or tool button's action bound to a command (user-interface thread).
//
// Every item of a menu and every button of a tool bar is an object of its own, named after its
// component (settings and the customisation store those names), so one can be hidden in one menu
// and stay in another. The item mirrors its command: caption, hint, image, checkable and checked,
// enabled, and visible (the command's visibility and the program's own flag, minus the user's
// hide from the customisation). Triggering the item runs the command once. The item never holds
// the command's shortcut, so a key fires the command once however many items show it; an item
// shows the shortcut after a tab in its text unless told not to.

#include <QAction>
#include <QPointer>

class TMyCommandItem : public QAction {
    Q_OBJECT
public:
    // An item bound to a command (null for an item with a caption of its own, such as a
    // sub-menu holder without a command).
    TMyCommandItem(const QString &componentName, QAction *command, QObject *parent = nullptr);

    QAction *Command() const { return m_command; }
    // Binds the item to another command (one made later than the item, replacing a stand-in);
    // the item mirrors it from now on.
    void SetCommand(QAction *command);

    // Hidden by the user (menu customisation); independent of the command's visibility.
    bool UserHidden() const { return m_userHidden; }
    void SetUserHidden(bool hidden);
    // Hidden by the program (a button the window keeps off its default layout and the like).
    bool ProgramHidden() const { return m_programHidden; }
    void SetProgramHidden(bool hidden);
    // Whether the text carries the command's shortcut after a tab (on by default).
    bool ShowsShortcut() const { return m_showShortcut; }
    void SetShowsShortcut(bool show);
    // A caption of the item's own in place of the command's (empty: the command's).
    void SetOwnCaption(const QString &caption);
    QString OwnCaption() const { return m_ownCaption; }
    // Only the caption and image of the command, no check, state or run: a sub-menu holder.
    void SetHolder(bool holder);
    bool IsHolder() const { return m_holder; }

    // Copies the command's state now (also run whenever the command changes).
    void Sync();

    // Another item of the same command, caption, holder look and shortcut text under another
    // name (a second button of one command on a tool bar). Its hidden flags start cleared; an
    // item without command keeps the enabled state of this one.
    TMyCommandItem *Clone(const QString &componentName, QObject *parent) const;

private:
    void Run();

    QPointer<QAction> m_command;
    QString m_ownCaption;
    bool m_userHidden = false;
    bool m_programHidden = false;
    bool m_showShortcut = true;
    bool m_holder = false;
    bool m_syncing = false;
};

// A separator of a menu or tool bar with its component name and the same two hidden flags as a
// command item, so that the customisation can hide and store it like any other item.
class TMySeparatorItem : public QAction {
    Q_OBJECT
public:
    TMySeparatorItem(const QString &componentName, QObject *parent = nullptr);
    bool UserHidden() const { return m_userHidden; }
    void SetUserHidden(bool hidden);
    bool ProgramHidden() const { return m_programHidden; }
    void SetProgramHidden(bool hidden);

private:
    bool m_userHidden = false;
    bool m_programHidden = false;
};

TMySeparatorItem *NewSeparatorItem(const QString &componentName, QObject *parent);

// The user's hidden flag of a command item or separator (false for other actions), and its
// setting (other actions are shown or hidden outright).
bool ItemUserHidden(const QAction *item);
void SetItemUserHidden(QAction *item, bool hidden);
// Hidden by the program (a command item's or separator's flag; false for other actions).
bool ItemProgramHidden(const QAction *item);
void SetItemProgramHidden(QAction *item, bool hidden);
