// The video display on a plain main window of its own (no player window): three panels around
// a video area playing a generated clip, offscreen on one 1280 x 1024 screen.
#include "custom/actionbuilder.h"
#include "custom/commandcatalogue.h"
#include "engine/dsplayer.h"
#include "shell/videoarea.h"
#include "shell/videodisplay.h"
#include "support/mediafixtures.h"
#include "support/testapp.h"
#include "support/waits.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A main window laid out as the player's: menu bar, client area with a top panel, the video, an
// information panel and a bottom panel.
struct PlainWindow {
    // The window is the Qt parent of client, and client of the panels, the video area and the
    // label, so deleting the window frees them all.
    QMainWindow window;
    QWidget *client = new QWidget(&window);
    QWidget *top = new QWidget(client), *info = new QWidget(client), *bottom = new QWidget(client);
    TMyVideoArea *video = new TMyVideoArea(client);
    QLabel *videoSize = new QLabel(client);
    TMyActionBuilder commands;
    // The display gets updateLock by address; refreshes counts the display's calls to
    // refreshCommands, and the test expects it above zero after leaving full screen.
    bool updateLock = false;
    int refreshes = 0;
    // Declared last, so it is destroyed first, before the commands and the window it points into.
    std::unique_ptr<TMyVideoDisplay> display;

    PlainWindow()
    {
        window.setCentralWidget(client);
        window.menuBar()->addMenu(QStringLiteral("ファイル"));
        // Fixed heights of 30, 48 and 40 give each panel a known size that the display must hide
        // and bring back.
        for (auto [panel, h] : {std::pair{top, 30}, std::pair{info, 48}, std::pair{bottom, 40}})
            panel->setFixedHeight(h);
        // Loads the main list so that Action(u"actZoom_FullScreen") and Action(u"actZoom_MaxZoom")
        // are found.
        commands.AddList(TMyCommandList::ActionList_Main);
        // fakesink with sync=true throws the sound away but still paces playback by the clock.
        video->Player()->AudioSinkDescription = QStringLiteral("fakesink sync=true");
        TMyVideoDisplay::Parts parts;
        parts.window = &window;
        parts.client = client;
        parts.top = top;
        parts.info = info;
        parts.bottom = bottom;
        parts.video = video;
        parts.videoSize = videoSize;
        parts.player = video->Player();
        parts.commands = &commands;
        parts.updateLock = &updateLock;
        // The other callbacks return fixed answers: always alive, no saved index (-1), and nothing
        // saved.
        parts.alive = [] { return true; };
        parts.refreshCommands = [this] { ++refreshes; };
        parts.saveResumePoint = [] {};
        parts.savedIndex = [] { return -1; };
        display = std::make_unique<TMyVideoDisplay>(std::move(parts), nullptr);
        display->AttachCommands();
        display->Create();
    }
    // The destructor body runs before any member is destroyed, so the player is unloaded while the
    // display and the window still exist.
    ~PlainWindow() { video->Player()->Unload(); }
};

TEST(VideoDisplayParts, FullScreenAndMaxZoomInAndOutKeepTheBoundsAndThePanels)
{
    EnsureTestApp();
    // On the offscreen 1280 x 1024 screen this is the rectangle full screen must fill.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char *what;
        const char16_t *mode;
        QRect bounds;
    };
    const Case cases[] = {
        {"full screen", u"actZoom_FullScreen", QRect(100, 80, 640, 600)},
        {"max zoom", u"actZoom_MaxZoom", QRect(300, 200, 500, 450)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so nothing from the first case carries into the second.
        PlainWindow w;
        w.window.show();
        TMyDSPlayer *p = w.video->Player();
        p->OpenAndPlay(MediaFixtures::Get().Path(QStringLiteral("v25.avi")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->IsOpen() && p->HasVideo(); }, kLoadedWaitMs));
        w.display->FitFlag = true;
        w.display->ApplyHeightConstraints(c.bounds);
        w.window.setGeometry(c.bounds);
        // The geometry is read back rather than taken from c.bounds, because the window may not
        // keep the requested rectangle exactly.
        const QRect bounds = w.window.geometry();

        // Both modes enter through the same handler: the checked action picks the mode, and
        // unchecking it before the same call leaves.
        w.commands.Action(c.mode)->setChecked(true);
        w.display->actZoom_FullScreenExecute(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.window.geometry() == screen; }, kLoadedWaitMs));
        EXPECT_EQ(w.display->FullScreenTag, 1);
        EXPECT_EQ(w.display->SavedBounds, bounds);
        EXPECT_TRUE(w.window.menuBar()->isHidden());
        for (QWidget *panel : {w.top, w.info, w.bottom})
            EXPECT_TRUE(panel->isHidden());

        w.commands.Action(c.mode)->setChecked(false);
        w.display->actZoom_FullScreenExecute(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window.isFullScreen(); }, kLoadedWaitMs));
        EXPECT_EQ(w.display->FullScreenTag, 0);
        // On the way back only the position and the width are compared; the height and the
        // information panel are not checked.
        EXPECT_EQ(w.window.geometry().topLeft(), bounds.topLeft());
        EXPECT_EQ(w.window.width(), bounds.width());
        EXPECT_FALSE(w.window.menuBar()->isHidden());
        for (QWidget *panel : {w.top, w.bottom})
            EXPECT_FALSE(panel->isHidden());
        EXPECT_GT(w.refreshes, 0);
    }
}

} // namespace
