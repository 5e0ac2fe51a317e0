/*
 * Checks the pure capture rules at 25 frames per second: position clamping, frame-step targets,
 * near-end detection, frame-rate reading and its texts, the capture timer interval, strip
 * capacity, and the command and time texts.
 */
#include "capture/capturerules.h"
#include "capture/capturetexts.h"

#include <gtest/gtest.h>

using namespace capture;

namespace {
constexpr double kFd = 0.04; // 25 frames per second
}

TEST(CaptureRules, PositionsAreClampedToTheLastFrame)
{
    struct Case {
        double x, duration, frame, expected;
    } cases[] = {
        {-1.0, 4.0, kFd, 0.0},
        {1.5, 4.0, kFd, 1.5},
        {4.0, 4.0, kFd, 4.0 - kFd},
        {0.5, 0.0, kFd, 0.0},  // nothing open
        {0.5, 0.02, kFd, 0.0}, // shorter than a frame
    };
    // Positions clamp into [0, duration − frame]: 4.0 in a 4-second clip becomes 3.96, the start
    // of the last frame, and a clip shorter than one frame leaves only 0.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ClampPosition(c.x, c.duration, c.frame), c.expected) << c.x << " in " << c.duration;
}

TEST(CaptureRules, StepTargetsLandInsideTheWantedFrame)
{
    // From frame 40 of a 100-frame clip: the target lies within frame 40 + n, so an exact seek
    // shows that frame both ways; the ends clamp to the first and the last frame.
    struct Case {
        double shown;
        int n;
        int frame;
    } cases[] = {
        {40 * kFd, 1, 41},  {40 * kFd, -1, 39}, {40 * kFd, 5, 45}, {40 * kFd, -5, 35},
        {2 * kFd, -5, 0},   {97 * kFd, 5, 99},
    };
    for (const Case &c : cases) {
        const double t = StepTarget(c.shown, c.n, kFd, 100 * kFd);
        // Truncation counts the frame whose interval holds t, so a target lying on a boundary that
        // comes out just below it would count as the frame before.
        EXPECT_EQ(int(t / kFd), c.frame) << "n=" << c.n << " target " << t;
    }
}

TEST(CaptureRules, NearEndWhenFewerThanAStripOfFramesFollow)
{
    // With 5 slots, a position 6 frames from the end is not near; 5 frames, or 1, is.
    EXPECT_FALSE(NearEnd(4.0, 5, kFd, 4.0 - 6 * kFd));
    EXPECT_TRUE(NearEnd(4.0, 5, kFd, 4.0 - 5 * kFd));
    EXPECT_TRUE(NearEnd(4.0, 5, kFd, 4.0 - kFd));
}

TEST(CaptureRules, FrameRatesAndTheirTexts)
{
    struct Case {
        bool picture;
        int num, den;
        const char *text;
        double frame;
    } cases[] = {
        {true, 25, 1, "25", 0.04},
        {true, 30000, 1001, "29.97", 1001.0 / 30000},
        {true, 24000, 1001, "23.98", 1001.0 / 24000},
        {true, 0, 1, "29.97", 1 / 29.97}, // a stream that announces no rate
        {true, 0, 0, "29.97", 1 / 29.97},
        {false, 25, 1, "-", 0},
    };
    for (const Case &c : cases) {
        // A zero numerator or denominator falls back to 29.97; a stream without pictures gives "-"
        // and a zero frame length.
        const TFrameRate r = ReadFrameRate(c.picture, c.num, c.den);
        EXPECT_EQ(r.text, QString::fromLatin1(c.text)) << c.num << "/" << c.den;
        EXPECT_DOUBLE_EQ(r.frameDuration, c.frame) << c.num << "/" << c.den;
    }
    // 1001/30000 s is about 33.37 ms, shown as 33.
    EXPECT_EQ(SizeLabelText(640, 480, QStringLiteral("29.97"), 1001.0 / 30000),
              QStringLiteral("[ 640x480 29.97fps 33ミリ秒 ]"));
}

TEST(CaptureRules, TimerIntervalIsAFrameAtMost30Ms)
{
    // The frame length in milliseconds, capped at 30: 40 ms gives 30, 16.67 gives 16, and under 1
    // ms or zero gives 30.
    EXPECT_EQ(CaptureTimerInterval(0.04), 30);
    EXPECT_EQ(CaptureTimerInterval(1.0 / 60), 16);
    EXPECT_EQ(CaptureTimerInterval(0.0005), 30); // under a millisecond
    EXPECT_EQ(CaptureTimerInterval(0), 30);
}

TEST(CaptureRules, StripHoldsAtLeastFiveSlots)
{
    // The count is (width − 22 − 22) / 86, rounded down and never below 5: 731 − 44 = 687 gives 7,
    // since 8 slots need 688; 300 gives 2, raised to 5; a zero divisor also gives 5.
    EXPECT_EQ(StripCapacity(300, 22, 22, 86), 5);
    EXPECT_EQ(StripCapacity(22 + 22 + 7 * 86 + 85, 22, 22, 86), 7);
    EXPECT_EQ(StripCapacity(10, 22, 22, 86), 5);
    EXPECT_EQ(StripCapacity(1000, 22, 22, 0), 5);
}

TEST(CaptureTexts, CommandTextsFollowTheSlotCount)
{
    // The counts follow the argument, and the Shift hints double it: 5 becomes 10, 6 becomes 12.
    EXPECT_EQ(CaptureBackCaption(7), QStringLiteral("前の7フレームをキャプチャ(&B)"));
    EXPECT_EQ(CaptureNextCaption(5), QStringLiteral("次の5フレームをキャプチャ(&N)"));
    EXPECT_EQ(CaptureBackHint(5),
              QStringLiteral("取得フレームの5フレーム前からキャプチャ ([Shift]キー併用で10フレーム前から5フレームをキャプチャ)"));
    EXPECT_EQ(CaptureNextHint(6),
              QStringLiteral("取得フレームの次の6フレームをキャプチャ ([Shift]キー併用で12フレーム後からキャプチャ)"));
    // A negative time gives no text; 61.25 s reads 1:01.250, and the difference 1.75 − 1.5 shows
    // as 0.250.
    EXPECT_EQ(SlotTimeText(-1), QString());
    EXPECT_EQ(SlotTimeText(61.25), QStringLiteral("1:01.250"));
    EXPECT_EQ(TimeLabelText(1.5, 1.75, true), QStringLiteral("[映像1.500][音声1.750][差0.250]"));
}
