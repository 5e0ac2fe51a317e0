/*
 * Talks to the X server over the toolkit's xcb connection for window chores: EWMH properties,
 * save-set handling of foreign children, ending startup notifications, activation, and finding a
 * window by its executable. Atoms are looked up by name on each call, with a round trip each.
 * KeepForeignChildren installs one process-wide native event filter, created lazily once a
 * QCoreApplication exists, and adds windows to its watch list. The filter then puts arriving
 * foreign children into the save-set, and ForgetForeignChildren takes windows off the list.
 * Functions that send requests without waiting for a reply end with xcb_flush.
 */
#include "platform/x11window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    // only_if_exists is 0, so the server creates an atom it does not know yet; a failed request
    // gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

bool CreatedBy(xcb_connection_t *c, NativeWindow window)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    // A client's resource ids share the base in the bits outside resource_id_mask, e.g. base
    // 0x04000000 with mask 0x001FFFFF makes 0x04000123 one of ours; such windows need no save-set
    // entry.
    return setup && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Substructure notifications of the watched windows: children of other clients that arrive go
// into the save-set. The notifications are not passed on: the toolkit takes an event reported on
// one of its windows as news about that window itself (a child's configure notice would move it).
class ForeignChildKeeper : public QAbstractNativeEventFilter {
public:
    // Set by KeepForeignChildren; the filter changes the save-set through it.
    xcb_connection_t *connection = nullptr;
    std::vector<NativeWindow> watched;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // With nothing watched, every event goes on to the toolkit untouched.
        if (eventType != "xcb_generic_event_t" || watched.empty())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks events sent with SendEvent; masking it treats sent and
        // server-generated notices alike.
        const uint8_t type = event->response_type & 0x7f;
        switch (type) {
        case XCB_CREATE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
            break;
        default:
            return false;
        }
        // All of them carry the window reported on (for a creation: the parent) and the window
        // concerned at the same places.
        uint32_t reportedOn = 0, window = 0;
        // Bytes 4 to 7 hold the window the notice is reported on, bytes 8 to 11 the window
        // concerned.
        std::memcpy(&reportedOn, reinterpret_cast<const char *>(event) + 4, 4);
        std::memcpy(&window, reinterpret_cast<const char *>(event) + 8, 4);
        // A notice about the watched window itself (both fields equal) or one reported on an
        // unwatched window goes to the toolkit.
        if (window == reportedOn || std::find(watched.begin(), watched.end(), reportedOn) == watched.end())
            return false;
        bool arrived = type == XCB_CREATE_NOTIFY;
        if (type == XCB_REPARENT_NOTIFY) {
            const auto *reparent = static_cast<const xcb_reparent_notify_event_t *>(message);
            // A reparent notice reported on a watched window can mean a child left or arrived; it
            // arrived only when its new parent is that window.
            arrived = reparent->parent == reportedOn;
        }
        // Windows of this connection are skipped; the save-set is for windows of other clients.
        if (arrived && !CreatedBy(connection, window)) {
            xcb_change_save_set(connection, XCB_SET_MODE_INSERT, window);
            xcb_flush(connection);
        }
        // Every matching substructure notice on a watched window is swallowed, whether a child
        // arrived or not.
        return true;
    }
};

ForeignChildKeeper *Keeper()
{
    // Created once and never deleted; without an application it stays null and is tried again on
    // the next call.
    static ForeignChildKeeper *keeper = nullptr;
    if (!keeper && QCoreApplication::instance()) {
        keeper = new ForeignChildKeeper;
        QCoreApplication::instance()->installNativeEventFilter(keeper);
    }
    return keeper;
}

} // namespace

void MarkAsDesktopWindow(xcb_connection_t *c, NativeWindow window)
{
    if (!c || !window)
        return;
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    // Three state atoms, matching the count of 3 passed to the second property change.
    const xcb_atom_t states[] = {Atom(c, "_NET_WM_STATE_BELOW"), Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Replaces the whole type list with the single desktop type.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &desktop);
    // Replaces any earlier states with exactly these three.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, 3, states);
    xcb_flush(c);
}

bool KeepForeignChildren(xcb_connection_t *c, NativeWindow window)
{
    if (!c || !window)
        return false;
    ForeignChildKeeper *keeper = Keeper();
    if (!keeper)
        return false;
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error);
    // free on a null pointer does nothing, so this holds with or without an error.
    free(error);
    if (!attributes)
        return false;
    // The toolkit's own selection stays, substructure notices are added to it. Its redirection of
    // the children's map and configure requests goes (it selects that for a window transparent for
    // input): a foreign child would stay unmapped and unmoved, its requests left unanswered.
    const uint32_t mask = (attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY) &
                          ~uint32_t(XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    free(attributes);
    keeper->connection = c;
    // Watching the same window twice keeps one entry.
    if (std::find(keeper->watched.begin(), keeper->watched.end(), window) == keeper->watched.end())
        keeper->watched.push_back(window);
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    // Children already inside are kept too.
    if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        // Each foreign child already present goes into the save-set; the filter only sees children
        // that arrive later.
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            if (!CreatedBy(c, children[i]))
                xcb_change_save_set(c, XCB_SET_MODE_INSERT, children[i]);
        free(tree);
    }
    xcb_flush(c);
    return true;
}

void ForgetForeignChildren(NativeWindow window)
{
    ForeignChildKeeper *keeper = Keeper();
    if (!keeper)
        return;
    // A window not on the list leaves it unchanged; the filter stays installed even with an empty
    // list.
    keeper->watched.erase(std::remove(keeper->watched.begin(), keeper->watched.end(), window), keeper->watched.end());
}

NativeWindow NativeParent(xcb_connection_t *c, NativeWindow window)
{
    if (!c || !window)
        return 0;
    xcb_generic_error_t *error = nullptr;  // a window that is gone answers with an error, kept here
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), &error);
    free(error);
    // The root window's parent is None, which is 0 as well.
    const NativeWindow parent = tree ? tree->parent : 0;
    free(tree);
    return parent;
}

quint32 StartupIdTimestamp(const QString &startupId)
{
    // The last "_TIME" is taken, e.g. "app-12_TIME4567" gives 4567.
    const qsizetype at = startupId.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0)
        return 0;
    bool ok = false;
    // Everything after the five characters of "_TIME" must be a number; trailing text makes the
    // conversion fail.
    const qulonglong time = startupId.mid(at + 5).toULongLong(&ok);
    // Values past 32 bits, e.g. 4294967296, give 0 like a missing time.
    return ok && time <= 0xFFFFFFFFu ? quint32(time) : 0;
}

QByteArray StartupRemoveMessage(const QString &startupId)
{
    QByteArray value = startupId.toUtf8();
    // Quoting only when needed: abc stays bare, while a"b becomes "a\"b" with quotes around it.
    if (value.contains(' ') || value.contains('"') || value.contains('\\')) {
        // Backslashes are doubled first, so those added before quotes are not doubled again.
        value.replace("\\", "\\\\").replace("\"", "\\\"");
        value = '"' + value + '"';
    }
    return "remove: ID=" + value;
}

void EndStartupNotification(xcb_connection_t *c, const QString &startupId)
{
    if (!c || startupId.isEmpty())
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
    // The message goes in pieces of 20 bytes, its closing NUL included, to the root window; the
    // first piece is of the "begin" type.
    const QByteArray message = StartupRemoveMessage(startupId);
    // The +1 includes the NUL that QByteArray keeps after its data.
    const qsizetype length = message.size() + 1;
    // E.g. a 29-byte message is 30 bytes with its NUL: bytes 0 to 19 go with the begin type, bytes
    // 20 to 29 with the other type, and the rest of the last event stays zero.
    for (qsizetype sent = 0; sent < length; sent += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = screen->root;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + sent, size_t(std::min<qsizetype>(20, length - sent)));
        // Delivered to the clients that select PropertyChange on the root, which is where
        // listeners of this protocol wait.
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_flush(c);
}

void ActivateWindow(xcb_connection_t *c, NativeWindow window, quint32 timestamp)
{
    if (!c || !window)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;  // the request comes from an application
    event.data.data32[1] = timestamp;
    // No window of ours is named as the currently active one.
    event.data.data32[2] = XCB_NONE;
    // Sent to the root with the substructure masks so that the window manager, which selects
    // redirection there, receives it.
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

namespace {

// The 32-bit values of a window property; empty when it is missing.
std::vector<quint32> CardinalProperty(xcb_connection_t *c, NativeWindow window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<quint32> values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    // A property of another type comes back without its value, leaving the vector empty.
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

} // namespace

NativeWindow FindWindowOfExecutable(xcb_connection_t *c, const QString &exePath, bool *minimised)
{
    if (minimised)
        *minimised = false;
    if (!c || exePath.isEmpty())
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return 0;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const xcb_atom_t stateAtom = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t hiddenAtom = Atom(c, "_NET_WM_STATE_HIDDEN");
    NativeWindow found = 0;
    bool foundHidden = false;
    // Walks the client list in order; a later match replaces an earlier one, and a hidden match
    // ends the search.
    for (quint32 window : CardinalProperty(c, screen->root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        const std::vector<quint32> pid = CardinalProperty(c, window, pidAtom, XCB_ATOM_CARDINAL);
        // Windows without a process id, or with 0, can't be traced to an executable.
        if (pid.empty() || pid[0] == 0)
            continue;
        // symLinkTarget gives an empty string when the link can't be read, so such a process never
        // matches.
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid[0])).symLinkTarget();
        // An exact string comparison: exePath is not made canonical here.
        if (exe != exePath)
            continue;
        found = window;
        const std::vector<quint32> states = CardinalProperty(c, window, stateAtom, XCB_ATOM_ATOM);
        foundHidden = std::find(states.begin(), states.end(), hiddenAtom) != states.end();
        if (foundHidden)
            break;
    }
    if (minimised)
        *minimised = foundHidden;
    return found;
}

void RestoreAndActivateWindow(xcb_connection_t *c, NativeWindow window, quint32 timestamp)
{
    if (!c || !window)
        return;
    // Mapping an iconic window restores it (ICCCM); activation alone leaves some managers' icons.
    xcb_map_window(c, window);
    // Sent after the map request on the same connection, so the server handles the mapping first.
    ActivateWindow(c, window, timestamp);
}

} // namespace platform
