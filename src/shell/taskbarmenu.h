#pragma once
// TMyTaskBarMenu: the player's popup menu offered again from the program's task bar entry (the
// tray icon's menu where the desktop has a tray). The copy is made from the popup's own table, so
// each item is bound to the same command as its original: captions, checks and enabled states
// follow by themselves, and choosing an item runs the command as the popup would (a toggle flips
// before its handler runs). Items the user hid in the popup are left out; the copy is made again
// when the menu customisation changes something. Sub-menus the program fills while running (the
// send-to entries, the search sites) are copied when they open.
//
// The entry's menu: first the title entry (AppTitle) holding the copy, a separator, then
// restore, minimise and close of the player window. A click on the tray icon raises the player.

#include "widgets/menubuilder.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <span>

class QMenu;
class QSystemTrayIcon;
class QWidget;

class TMyTaskBarMenu : public QObject {
    Q_OBJECT
public:
    // The caption an item of the copy shows, given the original item and its caption.
    using CaptionFilter = std::function<QString(const QAction *item, const QString &caption)>;

    TMyTaskBarMenu(QMenu *source, std::span<const TMyMenuEntry> table, TMyCommandLookup commands,
                   CaptionFilter filter, QWidget *window);
    ~TMyTaskBarMenu() override;

    // The task bar entry's menu and, under its title entry, the copy of the popup.
    QMenu *Menu() const { return m_menu; }
    QMenu *Mirror() const { return m_mirror; }
    // The tray icon; nullptr when the desktop has no tray.
    QSystemTrayIcon *TrayIcon() const { return m_tray; }

    // Makes the copy again from the popup as it stands.
    void Rebuild();

    // The player's caption filter: send-to entries show the file name of the file they stand for.
    static QString PlayerCaption(const QAction *item, const QString &caption);

private:
    void Follow(QMenu *copy, QMenu *original);
    void CopyRunningEntries(QMenu *copy, QMenu *original);

    QMenu *m_source;
    std::span<const TMyMenuEntry> m_table;
    TMyCommandLookup m_commands;
    CaptionFilter m_filter;
    QPointer<QWidget> m_window;
    QMenu *m_menu = nullptr;
    QAction *m_title = nullptr;
    QPointer<QMenu> m_mirror;
    QSystemTrayIcon *m_tray = nullptr;
};
