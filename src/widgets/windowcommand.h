#pragma once
// A command of a window's own command list (the capture window, the property window): an action
// of the window, named for the command, with its caption, its hint as status and tool tip, and
// its key as the shortcut.

#include <QStringView>

class QAction;
class QObject;

// key: the key sequence's portable text ("Ctrl+Z"), or null for none.
QAction *NewWindowCommand(QObject *owner, QStringView name, QStringView caption, QStringView hint, const char *key,
                          bool checkable);
