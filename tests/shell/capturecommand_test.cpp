// The player's "ビデオ映像をキャプチャ(&V)": the capture window opens on the file and frame the
// player shows, in embedded mode, and captures at once; a second use finds the same window.

#include "capturewin/bmpcaptureex.h"
#include "engine/dsplayer.h"
#include "shell/capturehost.h"
#include "shell/mediaplayer.h"
#include "support/mediafixtures.h"
#include "support/playerwindowfixture.h"
#include "support/waits.h"

#include <QAction>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CaptureCommandTest : public PlayerWindowFixture<> {};

} // namespace

TEST_F(CaptureCommandTest, OpensOnThePlayersFrameAndCapturesAtOnce)
{
    NewWindow().resize(640, 400);
    const QString clip = MediaFixtures::Get().Path(QStringLiteral("v25.avi"));
    ASSERT_FALSE(clip.isEmpty());
    window->MyMessagePanel1TextChange(nullptr, QStringLiteral("\"%1\"").arg(clip));
    TMyDSPlayer *player = window->plyMedia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->IsOpen() && player->GetPlayState() == psRunning; }, kLoadedWaitMs));
    player->Pause();
    player->SetPosition(1.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->SeekPending(); }, kLoadedWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Command(u"actZoom_Capture")->isEnabled(); }, kLoadedWaitMs));
    const double position = player->Position();

    window->Command(u"actZoom_Capture")->trigger();
    TApp_TOOLBmpCaptureEx *capture = CaptureWindowOf(*window);
    EXPECT_TRUE(capture->Embedded());
    EXPECT_TRUE(capture->isVisible());
    EXPECT_EQ(capture->Capture()->MediaFile(), clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture->Capture()->Capturing() && capture->Capture()->SlotTime(0) >= 0; },
                                kLoadedWaitMs));
    // The first slot is the frame the player showed (25 frames a second), the others follow it.
    const double frame = 1.0 / 25;
    EXPECT_EQ(std::lround(capture->Capture()->SlotTime(0) / frame), std::lround(std::floor(position / frame + 1e-6)));
    for (int i = 1; i < capture->SlotCount(); ++i)
        EXPECT_NEAR(capture->Capture()->SlotTime(i) - capture->Capture()->SlotTime(i - 1), frame, 1e-3) << i;
    EXPECT_EQ(capture->SelectedSlot(), 0);
    EXPECT_TRUE(window->Command(u"actZoom_Capture")->isEnabled());

    // Closed, it is kept and found again.
    capture->close();
    EXPECT_FALSE(capture->Capture()->IsOpen());
    window->Command(u"actZoom_Capture")->trigger();
    EXPECT_EQ(CaptureWindowOf(*window), capture);
    EXPECT_EQ(capture->Capture()->MediaFile(), clip);
}
