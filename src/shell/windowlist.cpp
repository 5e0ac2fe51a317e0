/*
 * Builds the window list menu afresh each time it is about to show, and carries out a click by the
 * item's place in the menu. The popup handler drops the old items and reads the five commands'
 * captions, falling back to their names. It then asks for this executable's property windows and
 * adds every entry as a checkable item of one action group. A click on place 0 raises the player,
 * 1 the playlist, 2 to 5 runs a command, and anything later raises a property window through the
 * panel stored on its item. m_tag marks a click that raised the visible playlist, read once
 * through TakeWindowMenuEnter.
 */
#include "shell/windowlist.h"

#include "widgets/appinfo.h"
#include "widgets/mymessagepanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QWidget>


namespace {

// The commands whose captions name entries 1 to 5; entry 0 is the player.
constexpr QStringView kWindowCommands[] = {u"actList_Disp", u"actCustom_Setting", u"actCustom_Menu",
                                           u"actCustom_ToolBar", u"actCustom_ShortCut"};

// The dynamic property that carries a property window's panel handle on its menu item, from the
// popup handler to the click handler.
constexpr char kPanelProperty[] = "tavioPanel";

// The name part of a path; only "/" separates (a ":" belongs to the name).
QString NamePart(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

} // namespace

TMyWindowList::TMyWindowList(QMenu *menu, Host host, QObject *parent)
    : QObject(parent), m_menu(menu), m_host(std::move(host))
{
    setObjectName(QStringLiteral("TMyWindowList"));
    connect(m_menu, &QMenu::aboutToShow, this, &TMyWindowList::mnuWindowPopup);
    connect(m_menu, &QMenu::triggered, this, &TMyWindowList::mniWindow_WindowListClick);
}

void TMyWindowList::mnuWindowPopup()
{
    // Cleared on every opening, so a mark from an earlier click is never read after the menu was
    // shown again.
    m_tag = false;
    // Every old item goes, so the places counted by the click handler start at 0 again.
    for (QAction *old : m_menu->actions()) {
        m_menu->removeAction(old);
        old->deleteLater();
    }
    QStringList texts{QStringLiteral("プレイヤー(&P)")};
    for (QStringView name : kWindowCommands) {
        // Without a host lookup, or for a name it does not know, the command's own name stands as
        // the caption.
        QAction *command = m_host.command ? m_host.command(name) : nullptr;
        texts << (command ? command->text() : name.toString());
    }
    const QList<TMyPropertyWindowEntry> properties = PropertyWindowsOf(ExePath(), kIdentityTimeoutMs);
    const QWidget *active = QApplication::activeWindow();
    QWidget *playlist = m_host.playlist ? m_host.playlist() : nullptr;
    auto *group = new QActionGroup(m_menu);
    // The item shows only the part after the last "/", while the status tip keeps the whole text:
    // "/m/clip.mp4" shows "clip.mp4".
    auto add = [&](const QString &text, const QString &hint) {
        QAction *item = m_menu->addAction(NamePart(text));
        item->setStatusTip(hint);
        item->setCheckable(true);
        group->addAction(item);
        return item;
    };
    // Checked only when there is an active window and it is the player; the playlist entry is
    // checked the same way.
    add(texts[0], texts[0])->setChecked(active && active == m_host.player);
    add(texts[1], texts[1])->setChecked(active && active == playlist);
    for (int i = 2; i < texts.size(); ++i)
        add(texts[i], texts[i]);
    // The separator is an action too, so with property windows the places run 0–5, separator 6,
    // property windows from 7.
    if (!properties.isEmpty())
        m_menu->addSeparator();
    for (const TMyPropertyWindowEntry &entry : properties)
        add(entry.path, entry.path)->setProperty(kPanelProperty, QVariant::fromValue(entry.panel));
}

void TMyWindowList::mniWindow_WindowListClick(QAction *item)
{
    // The place among all actions, the separator included; -1 for an item that is not in the menu.
    const int position = int(m_menu->actions().indexOf(item));
    if (position < 0)
        return;
    QWidget *playlist = m_host.playlist ? m_host.playlist() : nullptr;
    switch (position) {
    case 0:
        if (m_host.player)
            RestoreAndRaise(m_host.player);
        return;
    case 1:
        // A visible playlist is raised and the mark set; a hidden or never-made one is shown
        // through the first command instead.
        if (playlist && playlist->isVisible()) {
            m_tag = true;
            RestoreAndRaise(playlist);
        } else if (m_host.execute) {
            m_host.execute(kWindowCommands[0]);
        }
        return;
    case 2:
    case 3:
    case 4:
    case 5:
        if (m_host.execute)
            m_host.execute(kWindowCommands[position - 1]);
        return;
    default:
        break;
    }
    // A property window: its owner raises it; one that has gone meanwhile is passed over.
    const QVariant panel = item->property(kPanelProperty);
    // An item without the property, such as the separator, carries no panel and does nothing.
    if (panel.isValid())
        platform::RequestPanelRaise(panel.value<platform::PanelHandle>());
}

bool TMyWindowList::TakeWindowMenuEnter()
{
    // The mark is read and cleared together, so a second call returns false.
    const bool taken = m_tag;
    m_tag = false;
    return taken;
}
