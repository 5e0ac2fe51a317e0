#pragma once
// What the menu and tool bar customisation stores, apart from the widgets: the names of the
// settings sections, which menu items it manages, and the lines of a menu's section.
//
// A menu is seen here as its items depth-first (an item before the items of its sub-menu), each
// with its component name, its depth and whether the user hid it. Items made at run time (open
// histories, window lists, search sites) carry names beginning with "__"; they and everything
// under them are not managed: never listed, never stored.
//
// Qt Core only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// "%s_%s.%s" of the kind ("MENU", "TOOLBAR"), the owning form's component name and the menu's
// or tool bar's: "MENU_App_MEDIAPlayer.mnuMain".
QString CustomSectionName(QStringView kind, QStringView formName, QStringView componentName);

// Whether an item of this name is managed (its name does not begin with "__"; an item without a
// name cannot be stored and is not managed either).
bool IsManagedItemName(QStringView name);

struct TMyMenuNode {
    QString Name;       // component name
    int Level = 0;      // 0 for an item of the menu itself
    bool Hidden = false;  // hidden by the user (or by the menu's definition)
};

// For each node, whether it is managed: its name is, and so is every node that holds it.
QList<bool> ManagedNodes(const QList<TMyMenuNode> &nodes);

// The lines of a menu's section: the names of its hidden managed items, in tree order.
QStringList HiddenItemLines(const QList<TMyMenuNode> &nodes);

// The hidden flag of each node after reading a menu's section: a line hides the first node of
// its name (depth-first, letters compared without regard to case, managed or not); a managed
// node no line names is shown, so what was saved comes back as it was; an unmanaged node keeps
// its flag. Blank lines and names no node has are ignored.
QList<bool> HiddenFromLines(const QList<TMyMenuNode> &nodes, const QStringList &lines);
