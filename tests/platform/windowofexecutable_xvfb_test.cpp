// Finding a running program's window by its executable, as the capture window's "bring to the
// front only" option does: the test plays the window manager, listing a window of its own
// process on the root's _NET_CLIENT_LIST with its _NET_WM_PID.
#include "platform/x11window.h"
#include "support/x11query.h"

#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

TEST(WindowOfExecutableTest, TheListedWindowOfTheExactExecutableIsFoundWithItsState)
{
    const QByteArray display = qgetenv("TAVIO_XVFB_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "no Xvfb display";
    X11Query x(display);
    ASSERT_TRUE(x.Ok());
    xcb_connection_t *c = x.Connection();

    auto makeWindow = [&] {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.Root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    };
    const xcb_window_t unlisted = makeWindow(), other = makeWindow(), ours = makeWindow();
    const uint32_t pid = uint32_t(getpid()), noSuchPid = 0x7ffffff0;
    const xcb_atom_t pidAtom = x.Atom("_NET_WM_PID");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, unlisted, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, other, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &noSuchPid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, ours, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    const xcb_window_t listed[] = {other, ours};
    const xcb_atom_t clientList = x.Atom("_NET_CLIENT_LIST");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x.Root(), clientList, XCB_ATOM_WINDOW, 32, 2, listed);
    xcb_flush(c);

    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    bool minimised = true;
    EXPECT_EQ(platform::FindWindowOfExecutable(c, self, &minimised), ours);
    EXPECT_FALSE(minimised);
    // Exact paths only: another program, or the same one by another spelling, finds nothing.
    EXPECT_EQ(platform::FindWindowOfExecutable(c, self + QStringLiteral("x"), &minimised), 0u);
    EXPECT_EQ(platform::FindWindowOfExecutable(c, self.toUpper(), &minimised), 0u);

    const xcb_atom_t hidden = x.Atom("_NET_WM_STATE_HIDDEN");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, ours, x.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &hidden);
    xcb_flush(c);
    EXPECT_EQ(platform::FindWindowOfExecutable(c, self, &minimised), ours);
    EXPECT_TRUE(minimised);

    xcb_delete_property(c, x.Root(), clientList);
    for (xcb_window_t w : {unlisted, other, ours})
        xcb_destroy_window(c, w);
    xcb_flush(c);
    EXPECT_EQ(platform::FindWindowOfExecutable(c, self, &minimised), 0u);
}
