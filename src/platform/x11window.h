#pragma once
// X11 services of the window code that the toolkit does not offer: marking a window as the
// desktop's own, keeping windows of other processes alive inside ours, asking for a window's
// parent. Each call takes the toolkit's own xcb connection (a save-set belongs to the connection
// that created the windows), or does nothing with a null one (another window system).
//
// User-interface thread only.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct xcb_connection_t;

namespace platform {

using NativeWindow = quint32;

// Marks an unmapped top-level window as a desktop window (EWMH _NET_WM_WINDOW_TYPE_DESKTOP),
// kept below other windows and off the task bar and pager. Window managers read this when the
// window is mapped, so it is set before showing it.
void MarkAsDesktopWindow(xcb_connection_t *connection, NativeWindow window);

// Windows of other clients that come to lie directly inside window (reparented into it or created
// there) go into this client's save-set: when this process ends, even killed, the X server moves
// them to the nearest surviving ancestor instead of destroying them with our window. The toolkit
// does not see those children's notifications. False when window cannot be watched.
bool KeepForeignChildren(xcb_connection_t *connection, NativeWindow window);
// Stops watching window (before it is destroyed).
void ForgetForeignChildren(NativeWindow window);

// The parent of window; 0 when the window does not exist (or without a connection).
NativeWindow NativeParent(xcb_connection_t *connection, NativeWindow window);

// Launch notification (the freedesktop startup-notification protocol): a start from the
// desktop carries an id (DESKTOP_STARTUP_ID) and the desktop shows a busy cursor until the
// program says the launch is over.
//
// The time of the user's action that an id carries ("…_TIME<n>" at its end); 0 when it has none.
quint32 StartupIdTimestamp(const QString &startupId);
// The message that ends the launch of the id: "remove: ID=<id>", the value quoted when it holds
// blanks, quotes or backslashes.
QByteArray StartupRemoveMessage(const QString &startupId);
// Ends the launch of the id (a start whose files another process took over). Nothing without a
// connection or with an empty id.
void EndStartupNotification(xcb_connection_t *connection, const QString &startupId);
// Asks the window manager to activate window as a response to a user action at timestamp (the
// focus-stealing prevention compares it with the user's last action elsewhere).
void ActivateWindow(xcb_connection_t *connection, NativeWindow window, quint32 timestamp);

// The top-level client window (on the window manager's _NET_CLIENT_LIST) whose process
// (_NET_WM_PID) runs exactly the executable `exePath` (its /proc/PID/exe); among several, the
// last one listed, except that a minimised one is taken at once. *minimised tells whether it is.
// 0 when there is none, without a connection, or off a window manager that lists its clients.
// A script never matches: its process runs the interpreter.
NativeWindow FindWindowOfExecutable(xcb_connection_t *connection, const QString &exePath, bool *minimised);

// Restores a minimised window and asks the window manager to activate it (_NET_ACTIVE_WINDOW).
void RestoreAndActivateWindow(xcb_connection_t *connection, NativeWindow window, quint32 timestamp);

} // namespace platform
