// The transport on its own: a playback component, a seek bar and two minutes of quiet sound made
// here, no player window.
#include "engine/dsplayer.h"
#include "shell/commandwords.h"
#include "shell/transport.h"
#include "support/mediafixtures.h"
#include "support/tempdir.h"
#include "support/testapp.h"
#include "support/waits.h"
#include "widgets/heldmodifiers.h"
#include "widgets/mytrackbar.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

class TransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApp(); }
    void SetUp() override
    {
        const QString path = m_files.Path(QStringLiteral("long.wav"));
        ASSERT_TRUE(MediaFixtures::Launch(QStringLiteral("audiotestsrc num-buffers=240 samplesperbuffer=4000 volume=0.05 ! "
                                                         "audio/x-raw,rate=8000,channels=1 ! wavenc ! filesink "
                                                         "location=\"%1\"")
                                              .arg(path)));
        player.AudioSinkDescription = QStringLiteral("fakesink sync=true");
        player.OpenAndPlay(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.IsOpen() && player.GetPlayState() == psRunning; }, kLoadedWaitMs));
        player.Pause();
        Settle();
        bar.setMaximum(int(player.DurationSeconds()));
    }
    void TearDown() override
    {
        ClearHeldModifiers();
        player.Unload();
    }
    void Settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return !player.SeekPending(); }, kLoadedWaitMs)); }
    // The player at a second, the seek bar showing it as its tick would.
    void At(double seconds)
    {
        player.SetPosition(seconds);
        Settle();
        bar.setValue(int(seconds));
    }

    TestDir m_files;
    TMyDSPlayer player;
    TMyTrackBar bar;
    TMyTransport transport{&player, &bar, nullptr};
};

TEST_F(TransportTest, ABPointsFollowTheirRulesAndTheTickJumpsBack)
{
    transport.SetABRepeat(true);
    struct Step {
        const char *what;  // "A", "B" or "seek"
        double at;
        double pointA, pointB;
        int selStart, selEnd;
    } steps[] = {
        {"A", 10, 10, 0, 10, 120},
        {"B", 20, 10, 20, 10, 20},
        {"seek", 25, 10, 25, 10, 25},  // past B: B follows
        {"seek", 5, 5, 25, 5, 25},     // before A: A follows
        {"A", 30, 30, 0, 30, 120},     // A at or after B drops B
        {"B", 20, 0, 20, 0, 20},       // B at or before A moves A to the start
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.what) + " " + std::to_string(s.at));
        if (std::string(s.what) == "seek") {
            transport.SeekTo(s.at);
            Settle();
        } else {
            At(s.at);
            std::string(s.what) == "A" ? transport.SetPointA() : transport.SetPointB();
        }
        EXPECT_NEAR(transport.PointA, s.pointA, 0.2);
        EXPECT_NEAR(transport.PointB, s.pointB, 0.2);
        EXPECT_EQ(bar.SelStart(), s.selStart);
        EXPECT_EQ(bar.SelEnd(), s.selEnd);
    }
    // From 10 to 20: the tick at 20 goes back to 10, one before does nothing.
    At(10);
    transport.SetPointA();
    EXPECT_FALSE(transport.CheckABJump(19.9));
    EXPECT_NEAR(player.Position(), 10, 0.2);
    At(20);
    EXPECT_TRUE(transport.CheckABJump(player.Position()));
    Settle();
    EXPECT_NEAR(player.Position(), 10, 0.2);

    // A-B repeat off: the points and the selection go, seeks and ticks leave them alone.
    transport.SetABRepeat(false);
    EXPECT_EQ(transport.PointA, 0);
    EXPECT_EQ(transport.PointB, 0);
    EXPECT_EQ(bar.SelEnd(), 0);
    transport.SeekTo(50);
    EXPECT_FALSE(transport.CheckABJump(50));
    Settle();
    EXPECT_EQ(transport.PointB, 0);
    EXPECT_NEAR(player.Position(), 50, 0.2);
}

TEST_F(TransportTest, RateStepsTakeTheMenusRatesAndKeepTheLastOnNoIndex)
{
    for (int i = 0; i < RateCommandCount(); ++i) {
        transport.ApplyRate(i);
        EXPECT_EQ(transport.RateIndex, i);
        EXPECT_DOUBLE_EQ(player.Rate(), RateOfCommand(i)) << i;
    }
    transport.ApplyRate(3);
    for (int outside : {-1, RateCommandCount(), 99}) {
        transport.ApplyRate(outside);
        EXPECT_EQ(transport.RateIndex, 3) << outside;
        EXPECT_DOUBLE_EQ(player.Rate(), RateOfCommand(3));
    }
}

TEST_F(TransportTest, SkipsTakeTheHeldAmountAndStopAtTheFilesEnds)
{
    int skipped = 0;
    QObject::connect(&transport, &TMyTransport::skipped, [&] { ++skipped; });
    const double end = player.Duration();
    struct Case {
        const char *what;
        Qt::KeyboardModifiers held;
        double from;
        int direction;
        double to;
    } cases[] = {
        {"30 s on", {}, 10, +1, 40},
        {"90 s with Shift", Qt::ShiftModifier, 10, +1, 100},
        {"1 s with Ctrl", Qt::ControlModifier, 10, -1, 9},
        {"a tenth with both", Qt::ShiftModifier | Qt::ControlModifier, 10, +1, 22},
        {"back from the start", {}, 5, -1, 0},
        {"past the end", Qt::ShiftModifier, 100, +1, end},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        At(c.from);
        SetHeldModifiers(c.held);
        transport.Skip(c.direction);
        Settle();
        EXPECT_NEAR(player.Position(), c.to, 0.3);
    }
    EXPECT_EQ(skipped, int(std::size(cases)));
    EXPECT_FALSE(transport.UpdateLock);

    // Nothing open: a skip moves nothing and tells nobody.
    player.Close();
    transport.Skip(+1);
    EXPECT_EQ(skipped, int(std::size(cases)));
}

} // namespace
