#pragma once
// What the customise window reaches of the player window, which makes it and hands it this.
// (The window cannot include the player's headers: it sits below them.)

#include <QString>
#include <QStringList>

#include <functional>

class TMyActionBuilder;

struct TMyCustomiseHost {
    // The player's commands (ActionList_Main with handlers): the option check boxes mirror them,
    // the shortcut page lists them.
    TMyActionBuilder *commands = nullptr;
    // The player's allowed-extension list, read and replaced; after a replacement the page runs
    // "actOpt_AllowExt", which applies the list.
    std::function<QStringList()> allowedExtensions;
    std::function<void(const QStringList &)> setAllowedExtensions;
    QStringList alwaysAllowed;  // cannot be removed
    QStringList neverAdded;     // cannot be added
    // The program's online-help address (the command list's link); empty for the default.
    QString helpAddress;
};

// The address the command list links to when the player records none.
QString DefaultHelpAddress();
