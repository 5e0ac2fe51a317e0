#pragma once
// The web search sites in menus and in messages (user-interface thread).
//
// Every "サイト選択" menu of a window is registered once; it is rebuilt from SearchList() whenever
// the list changes and marks the current site each time it opens. What choosing a site does is
// the window's: the player's windows select it and tell the others (SelectSearchSite), the
// property window searches at once.

#include "platform/messagepanel.h"

#include <functional>

class QMenu;

using TMySiteClick = std::function<void(int index)>;

// Replaces the menu's items by one radio item per site (the title as caption, its accelerator
// working; the index as data), a separator and "検索サイト編集", which opens the site list
// window. The items are named "__" + the menu's name (a number added from the second on) and
// "__" + the menu's name + "SiteEdit".
void BuildSiteMenu(QMenu *menu, const TMySiteClick &onClick);
// Checks the current site's item and draws it bold (the others plain).
void MarkCurrentSite(QMenu *menu);
// BuildSiteMenu now and after every change of the list, MarkCurrentSite whenever the menu opens;
// for as long as the menu lives.
void RegisterSiteMenu(QMenu *menu, TMySiteClick onClick);

// "/FROM:<from> /SEARCHLIST_CHANGE:<list>" to every panel of every process but from.
void BroadcastSearchList(platform::PanelHandle from);
// "/FROM:<from> /SEARCHINDEX:<index>" to every panel but from.
void BroadcastSearchIndex(platform::PanelHandle from, int index);
// A site chosen in a site menu of the player's windows: it becomes the current one and the
// other windows are told, from the player's panel.
void SelectSearchSite(platform::PanelHandle from, int index);

// The site list window of the process ("検索サイト登録"), made on first use, shown at the mouse
// cursor; it goes when closed.
void ShowSearchSiteList();
