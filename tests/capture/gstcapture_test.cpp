// The capture logic on the real engine, with clips whose frames show their numbers: an all-intra
// clip at a whole frame rate and a long-GOP one (key frames 30 apart, so exact seeks land between
// them) at a fractional rate. Only frame numbers are asserted; every wait is for an event.

#include "capture/framecapture.h"
#include "capture/gstcaptureengine.h"
#include "capture/numberedclip.h"

#include "support/mediafixtures.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace capture;

namespace {

// Creates the one QCoreApplication the process needs, only if none exists yet. argc, name and argv
// are static because the application object keeps using them for its whole life, and it is never
// deleted.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "gstcapture_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Every clip holds frames 0 to 89: 3.6 s at 25 fps, about 3.003 s at 30000/1001.
constexpr int kFrames = 90;

// A test clip: the file name, whose extension matches the muxer; the frame rate as the fraction
// num/den; and the gst-launch encoder and muxer chain placed between videoconvert and filesink.
struct ClipKind {
    const char *name;
    int num, den;
    const char *encode;
};

// The order is the test parameter: 0 and 2 are all-intra JPEG, 1 and 3 are H.264 with a key frame
// at most every 30 frames. Index 1 turns B-frames off, and index 3 leaves them at x264enc's
// default. ClipTestName must list its names in this same order.
const ClipKind kClips[] = {
    {"intra25.avi", 25, 1, "jpegenc quality=90 ! avimux"},
    {"gop2997.mp4", 30000, 1001, "x264enc speed-preset=ultrafast key-int-max=30 bframes=0 ! h264parse ! mp4mux"},
    {"intra2997.mkv", 30000, 1001, "jpegenc quality=90 ! matroskamux"},
    {"gop25.mkv", 25, 1, "x264enc speed-preset=ultrafast key-int-max=30 ! h264parse ! matroskamux"},
};

// Builds each clip at most once per process, in one directory shared by all tests. A failed build
// is cached as an empty path, so it is not retried and every test on that clip stops in SetUp.
QString ClipPath(const ClipKind &kind)
{
    static TestDir dir;
    static QMap<QString, QString> made;
    const QString name = QString::fromLatin1(kind.name);
    if (!made.contains(name)) {
        const QString path = dir.Path(name);
        made.insert(name, numberedclip::Make(path, kFrames, kind.num, kind.den, QString::fromLatin1(kind.encode))
                              ? path
                              : QString());
    }
    return made.value(name);
}

// The strip expected from `count` consecutive frames, e.g. Frames(34) = {34, 35, 36, 37, 38}. The
// default of 5 is the strip length these tests expect.
std::vector<int> Frames(int first, int count = 5)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(first + i);
    return v;
}

// Parameterised by an index into kClips. Each test gets a fresh capture on the real GStreamer
// engine. Audio goes to a fakesink with sync=true, so it is consumed against the clock and not as
// fast as possible.
class GstCaptureTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        EnsureApp();
        m_clip = kClips[GetParam()];
        m_path = ClipPath(m_clip);
        // A fatal failure here skips the test body, so `cap` is never used unset.
        ASSERT_FALSE(m_path.isEmpty()) << "the clip could not be made";
        TGstCaptureEngine::Options options;
        options.audioSink = QStringLiteral("fakesink sync=true");
        cap = std::make_unique<TMyFrameCapture>(std::make_unique<TGstCaptureEngine>(options));
        // `finished` counts every RunFinished since the last OpenAt, and WaitRun compares against
        // that total.
        QObject::connect(cap.get(), &TMyFrameCapture::Message, [this](const QString &m) { messages << m; });
        QObject::connect(cap.get(), &TMyFrameCapture::RunFinished, [this] { ++finished; });
    }

    // Frame duration in seconds: 0.04 at 25 fps, 1001/30000 ≈ 0.03337 at 29.97. TimeOf(40) is 1.6
    // s or ≈ 1.3347 s.
    double Fd() const { return double(m_clip.den) / m_clip.num; }
    double TimeOf(int frame) const { return frame * Fd(); }

    // The number the preview shows.
    int Shown() const
    {
        QImage p;
        // -1 when there is no preview picture. FrameNumber also gives -1 for a null picture.
        return cap->PreviewFrame(&p) ? numberedclip::FrameNumber(p) : -1;
    }
    bool WaitShown(int frame)
    {
        return Settled([&] { return Shown() == frame; }) ;
    }
    // Opens the clip and shows frame `frame`, paused by the user.
    void OpenAt(int frame)
    {
        // Reset on each open so that WaitRun(1) and WaitRun(2) count runs from this open, even
        // when a test loops and reopens.
        finished = 0;
        ASSERT_TRUE(cap->OpenCaptureMedia(m_path));
        cap->Pause();
        // Seeks to the middle of the frame, e.g. 1.6 + 0.02 = 1.62 s for frame 40 at 25 fps.
        // Rounding either way still gives frame 40, and on the long-GOP clips this lands between
        // key frames 30 and 60.
        cap->CaptureSeek(TimeOf(frame) + 0.5 * Fd());
        ASSERT_TRUE(WaitShown(frame)) << "shown " << Shown();
        // The preview showing the frame is not enough. The time handler is driven by hand on each
        // poll until the capture's shown time rounds to the frame: lround(1.6 / 0.04) = 40.
        ASSERT_TRUE(Settled([&] {
            cap->Timer_TimeTimer();
            return std::lround(cap->ShownFrameTime() / Fd()) == frame;
        }));
    }
    bool WaitRun(int runs = 1)
    {
        return Settled([&] { return finished >= runs; }, 3 * kLoadedWaitMs); // a run plays in real time
    }
    // One entry per slot: -1 when the slot's time is negative (empty), otherwise the number read
    // from its picture.
    std::vector<int> Strip() const
    {
        std::vector<int> v;
        for (int i = 0; i < cap->SlotCount(); ++i)
            v.push_back(cap->SlotTime(i) < 0 ? -1 : numberedclip::FrameNumber(cap->Slot(i).Picture));
        return v;
    }

    ClipKind m_clip;
    QString m_path;
    std::unique_ptr<TMyFrameCapture> cap;
    QStringList messages;
    int finished = 0;
};

} // namespace

// The duration may differ from 90 frame lengths by up to two frames: 3.6 ± 0.08 s at 25 fps.
TEST_P(GstCaptureTest, OpensWithTheClipsSizeAndRate)
{
    ASSERT_TRUE(cap->OpenCaptureMedia(m_path));
    EXPECT_TRUE(cap->GrabberActive());
    EXPECT_EQ(cap->VideoWidth(), numberedclip::kWidth);
    EXPECT_EQ(cap->VideoHeight(), numberedclip::kHeight);
    EXPECT_EQ(cap->RateText(), m_clip.num == 25 ? QStringLiteral("25") : QStringLiteral("29.97"));
    EXPECT_NEAR(cap->StreamDuration(), kFrames * Fd(), 2 * Fd());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Each case starts from the strip 40..44, taken while paused. Measured from 40, the new strip
// starts at: Back -6, Back with shift -12, Next +5, Next with shift +11.
TEST_P(GstCaptureTest, RangesCaptureTheFramesTheirOffsetsName)
{
    struct Case {
        TCaptureRange range;
        bool shift;
        std::vector<int> strip;
    } cases[] = {
        {TCaptureRange::Back, false, Frames(34)},
        {TCaptureRange::Back, true, Frames(28)},
        {TCaptureRange::Next, false, Frames(45)},
        {TCaptureRange::Next, true, Frames(51)},
    };
    for (const Case &c : cases) {
        OpenAt(40);
        cap->CaptureRange(TCaptureRange::Now, false); // paused: from the frame shown
        ASSERT_TRUE(WaitRun());
        ASSERT_EQ(Strip(), Frames(40));
        cap->CaptureRange(c.range, c.shift);
        // 2, because the Now run already counted one.
        ASSERT_TRUE(WaitRun(2));
        EXPECT_EQ(Strip(), c.strip) << int(c.range) << " shift " << c.shift;
    }
}

TEST_P(GstCaptureTest, ARunFromASlotWhilePlayingTakesNothingFromBeforeItsSeek)
{
    OpenAt(40);
    cap->CaptureRange(TCaptureRange::Now, false);
    ASSERT_TRUE(WaitRun());
    ASSERT_EQ(Strip(), Frames(40));
    // Playing on, frames well after the strip are on their way when the seek back is made.
    cap->Play();
    // Playing has moved well past the strip (to 55 or later) before the run from slot 2 starts.
    // Any frames already queued from there must not reach the strip.
    ASSERT_TRUE(Settled([&] { return Shown() >= 55; }));
    ASSERT_TRUE(cap->IsRunning());
    // Slot 2 holds frame 42, so the run must give 42..46.
    cap->CaptureFromSlot(2, false);
    ASSERT_TRUE(WaitRun(2));
    EXPECT_EQ(Strip(), Frames(42));
}

TEST_P(GstCaptureTest, NearTheEndAndARunCutShortByIt)
{
    OpenAt(kFrames - 3);
    cap->CaptureRange(TCaptureRange::Next, false);
    ASSERT_TRUE(WaitRun());
    // Next from frame 87 would pass the last frame, so the strip ends on frame 89 instead: 85..89.
    EXPECT_EQ(Strip(), Frames(kFrames - 5));
    // Three frames from the end: the run ends early, the other slots keep theirs.
    cap->StartCaptureAt(0, TimeOf(kFrames - 3));
    cap->StartRun();
    ASSERT_TRUE(WaitRun(2));
    EXPECT_EQ(Strip(), (std::vector<int>{kFrames - 3, kFrames - 2, kFrames - 1, kFrames - 2, kFrames - 1}));
}

TEST_P(GstCaptureTest, FrameStepsMoveByOneOrByAStrip)
{
    struct Case {
        int direction;
        bool shift;
        int to;
    } cases[] = {{1, false, 41}, {-1, false, 39}, {1, true, 45}, {-1, true, 35}};
    for (const Case &c : cases) {
        OpenAt(40);
        cap->FrameStep(c.direction, c.shift);
        EXPECT_TRUE(WaitShown(c.to)) << c.direction << " shift " << c.shift << ": shown " << Shown();
    }
}

TEST_P(GstCaptureTest, TheGrabberToggleKeepsStripAndPosition)
{
    OpenAt(40);
    cap->CaptureRange(TCaptureRange::Now, false);
    ASSERT_TRUE(WaitRun());
    // Waits for the run to stop fully, so the seek that follows is not taken into it.
    ASSERT_TRUE(Settled([&] { return !cap->IsRunning(); }));
    cap->CaptureSeek(TimeOf(60) + 0.5 * Fd());
    ASSERT_TRUE(WaitShown(60));
    // Turning the grabber off must leave the strip, the stopped state and the shown frame 60 as
    // they were.
    cap->SetSampleGrabberOption(false);
    EXPECT_FALSE(cap->GrabberActive());
    EXPECT_FALSE(cap->IsRunning());
    EXPECT_EQ(Strip(), Frames(40));
    EXPECT_TRUE(WaitShown(60)) << Shown();
    // Timer mode: one slot per tick, each the frame the sink holds at that moment.
    cap->StartRun();
    // With the timer stopped, slots are taken only on the hand-made ticks below. Each tick waits
    // for a newer preview frame, so each slot's number must be strictly greater than the one
    // before.
    cap->Timer_Capture->stop();
    // One below the frame shown (60), so the first tick may take frame 60 itself.
    int last = 59;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Settled([&] { return Shown() > last; })); // a new frame to take
        cap->Timer_CaptureTimer();
        const int taken = Strip()[size_t(i)];
        EXPECT_GT(taken, last) << i;
        last = taken;
    }
    // A sixth tick, with all five slots filled, ends the run and raises `finished` from 1 to 2.
    cap->Timer_CaptureTimer();
    EXPECT_EQ(finished, 2);
    cap->SetSampleGrabberOption(true);
    EXPECT_TRUE(cap->GrabberActive());
}

std::string ClipTestName(const ::testing::TestParamInfo<int> &info)
{
    // Must follow the kClips order, since info.param indexes both.
    static const char *const names[] = {"AllIntra25", "LongGop2997", "AllIntra2997", "LongGop25"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Clips, GstCaptureTest, ::testing::Values(0, 1, 2, 3), ClipTestName);

// Three files that cannot be shown: a path that does not exist, a text file named .avi and an
// audio-only wav. Each must give exactly one message and leave nothing open. The first two
// messages start with the path and a carriage return; the audio one has no path.
TEST(GstCaptureOpen, FilesWithoutAPictureGiveTheirMessagesAndNothingOpens)
{
    EnsureApp();
    TGstCaptureEngine::Options options;
    options.audioSink = QStringLiteral("fakesink sync=true");
    TMyFrameCapture cap(std::make_unique<TGstCaptureEngine>(options));
    QStringList messages;
    QObject::connect(&cap, &TMyFrameCapture::Message, [&](const QString &m) { messages << m; });
    MediaFixtures &fixtures = MediaFixtures::Get();
    // Built from the fixture root so that it names no existing file.
    const QString missing = fixtures.Root() + QStringLiteral("/missing.avi");
    const QString text = fixtures.Path(QStringLiteral("text.avi"));
    const QString tone = fixtures.Path(QStringLiteral("tone.wav"));
    ASSERT_FALSE(tone.isEmpty());
    const struct {
        QString path, message;
    } cases[] = {
        {missing, missing + QStringLiteral("\rファイルが存在しません")},
        {text, text + QStringLiteral("\rは開けません")},
        {tone, QStringLiteral("メディアにビデオ映像がありません")},
    };
    for (const auto &c : cases) {
        // Cleared per case, since each expects exactly one message.
        messages.clear();
        EXPECT_FALSE(cap.OpenCaptureMedia(c.path));
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_FALSE(cap.IsOpen());
    }
}
