/*
 * Fills "サイト選択" menus from SearchList() and keeps them current: each registered menu is rebuilt on
 * every change to the list and re-marked each time it opens. Choosing a site calls the window's
 * own onClick. SelectSearchSite sets the current site and tells every other panel, and the list
 * itself is sent as text. One site list window exists per process at a time and is made again
 * after it has been closed.
 */
#include "shellint/searchmenus.h"

#include "shellint/mysearchlist.h"
#include "shellint/searchforms.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QPointer>

namespace {

// The dynamic property that marks a site item and holds its index; MarkCurrentSite uses it to skip
// the separator and "検索サイト編集".
constexpr char kSiteIndex[] = "tavioSiteIndex";

QPointer<TApp_SearchForm> &SiteListWindow()
{
    // A guarded pointer turns null once the window is deleted on close, so the next call creates a
    // new window.
    static QPointer<TApp_SearchForm> window;
    return window;
}

} // namespace

void BuildSiteMenu(QMenu *menu, const TMySiteClick &onClick)
{
    if (!menu)
        return;
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        // Every item is detached, but only those the menu owns are deleted; actions belonging to
        // something else survive.
        if (old->parent() == menu)
            old->deleteLater();
    }
    // The groups from earlier builds are dropped as well, so rebuilds do not pile them up.
    for (QActionGroup *group : menu->findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly))
        group->deleteLater();
    const TMySearchList &list = SearchList();
    const QString name = QStringLiteral("__") + menu->objectName();
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int i = 0; i < list.Count(); ++i) {
        auto *item = new QAction(list.Title(i), menu);
        // For a menu named "Sites", the items are "__Sites", "__Sites1", "__Sites2" and so on.
        item->setObjectName(i == 0 ? name : name + QString::number(i));
        item->setCheckable(true);
        item->setIconVisibleInMenu(false);  // menus show no images
        item->setProperty(kSiteIndex, i);
        group->addAction(item);
        // Each item captures its own index and a copy of onClick; an empty onClick makes the item
        // do nothing.
        QObject::connect(item, &QAction::triggered, menu, [onClick, i] {
            if (onClick)
                onClick(i);
        });
        menu->addAction(item);
    }
    menu->addSeparator()->setObjectName(name + QStringLiteral("Line"));
    QAction *edit = menu->addAction(QStringLiteral("検索サイト編集"));
    edit->setObjectName(name + QStringLiteral("SiteEdit"));
    edit->setIconVisibleInMenu(false);
    QObject::connect(edit, &QAction::triggered, menu, [] { ShowSearchSiteList(); });
    MarkCurrentSite(menu);
}

void MarkCurrentSite(QMenu *menu)
{
    if (!menu)
        return;
    const int current = SearchList().CurrentIndex();
    for (QAction *item : menu->actions()) {
        const QVariant index = item->property(kSiteIndex);
        if (!index.isValid())
            continue;
        // Only the item whose index equals the current one is checked and bold; if none matches,
        // none is marked.
        const bool isCurrent = index.toInt() == current;
        item->setChecked(isCurrent);
        QFont font = item->font();
        font.setBold(isCurrent);
        item->setFont(font);
    }
}

void RegisterSiteMenu(QMenu *menu, TMySiteClick onClick)
{
    if (!menu)
        return;
    BuildSiteMenu(menu, onClick);
    // The menu is the context object, so both connections end when the menu is destroyed.
    QObject::connect(&SearchList(), &TMySearchList::changed, menu, [menu, onClick] { BuildSiteMenu(menu, onClick); });
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { MarkCurrentSite(menu); });
}

void BroadcastSearchList(platform::PanelHandle from)
{
    const QString value = SearchListMessageValue(SearchList().SaveToText());
    BroadcastPanelTextExcept(SearchListChangeText(from, value), {from});
}

void BroadcastSearchIndex(platform::PanelHandle from, int index)
{
    BroadcastPanelTextExcept(SearchIndexText(from, index), {from});
}

void SelectSearchSite(platform::PanelHandle from, int index)
{
    SearchList().SetCurrentIndex(index);
    // What is broadcast is the index the list holds afterwards, not necessarily the one that was
    // asked for.
    BroadcastSearchIndex(from, SearchList().CurrentIndex());
}

void ShowSearchSiteList()
{
    QPointer<TApp_SearchForm> &window = SiteListWindow();
    if (!window) {
        window = new TApp_SearchForm();
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The window is placed at the cursor only when it is created; showing it again keeps its
        // place.
        window->move(QCursor::pos());
    }
    // The window is shown, raised and activated, which also brings an existing window back to the
    // front.
    window->show();
    window->raise();
    window->activateWindow();
}
