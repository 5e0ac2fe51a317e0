// The end of a launch notification and the activation with the launch's time, as the X server
// carries them to the desktop (which the test plays, listening on the root window).
#include "platform/x11window.h"
#include "support/x11query.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

// StartupIdTimestamp reads the digits after "_TIME" and gives 0 when there is no such suffix, when
// a non-digit follows it, or when the number does not fit in quint32 (99999999999 > 4294967295).
// StartupRemoveMessage puts the id in quotes only when it holds a space, quote or backslash, and
// escapes quotes and backslashes.
TEST(LaunchNoticeTest, TimeOfTheIdAndTheRemoveMessage)
{
    struct Case {
        QString id;
        quint32 time;
        QByteArray message;
    };
    const Case cases[] = {
        {QStringLiteral("menu-start-7_TIME4242"), 4242, "remove: ID=menu-start-7_TIME4242"},
        {QStringLiteral("gnome-shell/tavio/1234-0-host_TIME98765432"), 98765432, "remove: ID=gnome-shell/tavio/1234-0-host_TIME98765432"},
        {QStringLiteral("no-time-here"), 0, "remove: ID=no-time-here"},
        {QStringLiteral("bad_TIMEx12"), 0, "remove: ID=bad_TIMEx12"},
        {QStringLiteral("huge_TIME99999999999"), 0, "remove: ID=huge_TIME99999999999"},
        {QStringLiteral("a \"b\"\\c_TIME5"), 5, "remove: ID=\"a \\\"b\\\"\\\\c_TIME5\""},
    };
    for (const Case &c : cases) {
        // The id is streamed into the failure text so that a failing case names itself.
        EXPECT_EQ(platform::StartupIdTimestamp(c.id), c.time) << c.id.toStdString();
        EXPECT_EQ(platform::StartupRemoveMessage(c.id), c.message) << c.id.toStdString();
    }
}

TEST(LaunchNoticeTest, TheDesktopHearsTheEndOfTheLaunchAndTheActivation)
{
    // Runs only where a harness has started Xvfb and exported its display name.
    const QByteArray display = qgetenv("TAVIO_XVFB_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "no Xvfb display";
    X11Query desktop(display);
    ASSERT_TRUE(desktop.Ok());
    // A second client sends, so the messages reach the listening connection through the server as
    // they would from another program.
    xcb_connection_t *player = xcb_connect(display.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(player));

    // The desktop listens on the root as launch monitors and window managers do.
    xcb_connection_t *d = desktop.Connection();
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(d, desktop.Root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(d);
    // The round trip makes sure the server has applied the event mask before anything is sent;
    // without it the first messages could pass unseen.
    xcb_get_input_focus_reply_t *sync = xcb_get_input_focus_reply(d, xcb_get_input_focus(d), nullptr);
    free(sync);

    // Longer than the 20 bytes one client message carries, so the text arrives as a BEGIN message
    // followed by several _NET_STARTUP_INFO pieces.
    const QString id = QStringLiteral("a long id from the menu, over several pieces_TIME777");
    platform::EndStartupNotification(player, id);
    platform::ActivateWindow(player, 0x1234567, platform::StartupIdTimestamp(id));

    const xcb_atom_t begin = desktop.Atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = desktop.Atom("_NET_STARTUP_INFO");
    const xcb_atom_t active = desktop.Atom("_NET_ACTIVE_WINDOW");
    QByteArray message;
    bool ended = false;
    quint32 activatedWindow = 0, activatedTime = 0;
    QElapsedTimer clock;
    clock.start();
    while ((!ended || !activatedWindow) && clock.elapsed() < 5000) {
        xcb_generic_event_t *event = xcb_poll_for_event(d);
        if (!event) {
            xcb_flush(d);
            continue;
        }
        // The 0x80 bit marks events delivered through SendEvent and is cleared before comparing
        // the type.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
            // A BEGIN message starts a new text, so pieces of an earlier one are dropped.
            if (m->type == begin)
                message.clear();
            if (m->type == begin || m->type == more) {
                message.append(reinterpret_cast<const char *>(m->data.data8), 20);
                ended = message.contains('\0');
            } else if (m->type == active) {
                activatedWindow = m->window;
                // In an EWMH _NET_ACTIVE_WINDOW message the second 32-bit word is the timestamp;
                // 777 is expected here, taken from the id's suffix.
                activatedTime = m->data.data32[1];
            }
        }
        free(event);
    }
    xcb_disconnect(player);
    ASSERT_TRUE(ended);
    // Building a QByteArray from constData() cuts the text at its first NUL, which drops the
    // padding of the last piece.
    EXPECT_EQ(QByteArray(message.constData()), "remove: ID=\"a long id from the menu, over several pieces_TIME777\"");
    EXPECT_EQ(activatedWindow, 0x1234567u);
    EXPECT_EQ(activatedTime, 777u);
}

} // namespace
