#include "shell/taskbarmenu.h"

#include "widgets/appinfo.h"
#include "widgets/commanditem.h"
#include "widgets/mymessagepanel.h"

#include <QMenu>
#include <QSet>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

// Marks the entries copied from a sub-menu the program fills while running.
constexpr char kRunningEntry[] = "tavioTaskBarRunningEntry";

// The last part of a path: only "/" separates here (a ":" belongs to the name).
QString LastPathPart(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

} // namespace

TMyTaskBarMenu::TMyTaskBarMenu(QMenu *source, std::span<const TMyMenuEntry> table, TMyCommandLookup commands,
                               CaptionFilter filter, QWidget *window)
    : QObject(window), m_source(source), m_table(table), m_commands(std::move(commands)), m_filter(std::move(filter)),
      m_window(window)
{
    setObjectName(QStringLiteral("TMyTaskBarMenu"));
    m_menu = new QMenu(window);
    m_menu->setObjectName(QStringLiteral("mnuTaskBar"));
    m_title = m_menu->addAction(AppTitle());
    m_menu->addSeparator();
    // The window's own three, as a task bar entry's menu offers them.
    QAction *restore = m_menu->addAction(QStringLiteral("元のサイズに戻す(&R)"));
    QAction *minimise = m_menu->addAction(QStringLiteral("最小化(&N)"));
    QAction *close = m_menu->addAction(QStringLiteral("閉じる(&C)"));
    connect(restore, &QAction::triggered, this, [this] {
        if (m_window)
            RestoreAndRaise(m_window.data());
    });
    connect(minimise, &QAction::triggered, this, [this] {
        if (m_window)
            m_window->showMinimized();
    });
    connect(close, &QAction::triggered, this, [this] {
        if (m_window)
            m_window->close();
    });
    connect(m_menu, &QMenu::aboutToShow, this, [this, restore, minimise] {
        const bool shown = m_window && m_window->isVisible();
        restore->setEnabled(m_window && (m_window->isMinimized() || !shown || m_window->isMaximized()));
        minimise->setEnabled(shown && !m_window->isMinimized());
    });
    Rebuild();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(window->windowIcon(), this);
        m_tray->setToolTip(AppTitle());
        m_tray->setContextMenu(m_menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && m_window)
                RestoreAndRaise(m_window.data());
        });
        m_tray->show();
    }
}

TMyTaskBarMenu::~TMyTaskBarMenu() { delete m_mirror; }

void TMyTaskBarMenu::Rebuild()
{
    delete m_mirror;
    m_mirror = new QMenu(m_menu);
    m_mirror->setObjectName(QStringLiteral("mnuTaskBarPopup"));
    m_mirror->setTitle(AppTitle());
    BuildMenu(m_mirror, m_table, m_commands);
    // What the user hid in the popup stays out of the copy; so does what is not shown now.
    for (QAction *item : MenuItems(m_mirror)) {
        if (QAction *original = FindMenuItem(m_source, item->objectName()); original && ItemUserHidden(original))
            SetItemUserHidden(item, true);
    }
    const QList<QAction *> items = MenuItems(m_mirror);
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        QAction *item = *it;
        if (ItemUserHidden(item) || !item->isVisible()) {
            for (QObject *holder : item->associatedObjects())
                if (auto *menu = qobject_cast<QMenu *>(holder))
                    menu->removeAction(item);
        }
    }
    Follow(m_mirror, m_source);
    m_title->setMenu(m_mirror);
}

// Opening a part of the copy opens the same part of the popup first, so the program brings the
// popup up to date (command availability, entries filled while running), and then takes over
// the entries the table does not hold.
void TMyTaskBarMenu::Follow(QMenu *copy, QMenu *original)
{
    connect(copy, &QMenu::aboutToShow, this, [this, copy, original = QPointer<QMenu>(original)] {
        if (!original)
            return;
        Q_EMIT original->aboutToShow();
        CopyRunningEntries(copy, original);
        // Items without a command (holders of menus filled elsewhere) are as usable as theirs.
        for (QAction *item : copy->actions()) {
            auto *own = qobject_cast<TMyCommandItem *>(item);
            if (own && !own->Command())
                if (QAction *same = FindMenuItem(original, item->objectName()))
                    item->setEnabled(same->isEnabled());
        }
    });
    for (QAction *item : copy->actions()) {
        QAction *same = FindMenuItem(original, item->objectName());
        if (!same || !same->menu())
            continue;
        QMenu *sub = item->menu();
        if (!sub) {
            // A menu the program gave the item after the table was built (send-to).
            sub = new QMenu(copy);
            sub->setObjectName(same->menu()->objectName());
            item->setMenu(sub);
        }
        Follow(sub, same->menu());
    }
}

void TMyTaskBarMenu::CopyRunningEntries(QMenu *copy, QMenu *original)
{
    QSet<QString> fromTable;
    for (QAction *item : copy->actions()) {
        if (item->property(kRunningEntry).toBool()) {
            copy->removeAction(item);
            item->deleteLater();
        } else {
            fromTable.insert(item->objectName());
        }
    }
    for (QAction *entry : original->actions()) {
        if (!entry->isVisible() || (!entry->objectName().isEmpty() && fromTable.contains(entry->objectName())) ||
            qobject_cast<TMyCommandItem *>(entry) || qobject_cast<TMySeparatorItem *>(entry))
            continue;
        QAction *mirrored = entry->isSeparator() ? copy->addSeparator()
                                                 : copy->addAction(entry->icon(), m_filter ? m_filter(entry, entry->text())
                                                                                           : entry->text());
        mirrored->setProperty(kRunningEntry, true);
        mirrored->setObjectName(entry->objectName());
        if (entry->isSeparator())
            continue;
        mirrored->setCheckable(entry->isCheckable());
        mirrored->setChecked(entry->isChecked());
        mirrored->setEnabled(entry->isEnabled());
        mirrored->setStatusTip(entry->statusTip());
        connect(mirrored, &QAction::triggered, entry, [entry] { entry->trigger(); });
    }
}

QString TMyTaskBarMenu::PlayerCaption(const QAction *item, const QString &caption)
{
    if (item->objectName().contains(QLatin1String("__mniPSendTo")))
        return LastPathPart(item->statusTip());
    return caption;
}
