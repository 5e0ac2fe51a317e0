// The capture logic against a fake engine whose frames carry their numbers.

#include "capture/fakecaptureengine.h"
#include "capture/framecapture.h"
#include "platform/filelock.h"

#include "support/tempdir.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace capture;

namespace {

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "capture_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

class FrameCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        m_file = m_dir.Write(QStringLiteral("clip.avi"), "frames");
    }

    void Make(TFakeCaptureEngine::Clip clip = {})
    {
        auto engine = std::make_unique<TFakeCaptureEngine>(clip);
        fake = engine.get();
        cap = std::make_unique<TMyFrameCapture>(std::move(engine));
        QObject::connect(cap.get(), &TMyFrameCapture::Message, [this](const QString &m) { messages << m; });
        QObject::connect(cap.get(), &TMyFrameCapture::RunFinished, [this] { ++finished; });
        QObject::connect(cap.get(), &TMyFrameCapture::StripResized, [this](int n) { resized.push_back(n); });
    }

    // Opens the clip and shows frame `frame`, paused.
    void OpenAt(int frame, TFakeCaptureEngine::Clip clip = {})
    {
        Make(clip);
        ASSERT_TRUE(cap->OpenCaptureMedia(m_file));
        cap->Pause();
        cap->CaptureSeek(fake->TimeOf(frame) + 0.5 * fake->FrameDuration());
        ASSERT_TRUE(WaitShown(frame));
    }

    int Shown() const { return int(std::lround(cap->ShownFrameTime() / fake->FrameDuration())); }
    bool WaitShown(int frame)
    {
        return Settled([&] {
            cap->Timer_TimeTimer();
            return Shown() == frame;
        });
    }

    bool WaitRun(int runs = 1)
    {
        return Settled([&] { return finished >= runs; });
    }

    // The frame number in each slot, -1 for an empty one.
    std::vector<int> Strip() const
    {
        std::vector<int> frames;
        for (int i = 0; i < cap->SlotCount(); ++i)
            frames.push_back(cap->SlotTime(i) < 0 ? -1 : TFakeCaptureEngine::FrameNumber(cap->Slot(i).Picture));
        return frames;
    }
    static std::vector<int> Run(int first, int count = 5)
    {
        std::vector<int> v;
        for (int i = 0; i < count; ++i)
            v.push_back(first + i);
        return v;
    }

    TestDir m_dir;
    QString m_file;
    TFakeCaptureEngine *fake = nullptr;
    std::unique_ptr<TMyFrameCapture> cap;
    QStringList messages;
    int finished = 0;
    std::vector<int> resized;
};

} // namespace

TEST_F(FrameCaptureTest, OpeningFailuresGiveTheirMessagesAndLeaveItClosed)
{
    struct Case {
        bool exists;
        TCaptureOpenError error;
        QString message;
    } cases[] = {
        {false, TCaptureOpenError::None, m_dir.Path(QStringLiteral("gone.avi")) + QStringLiteral("\rファイルが存在しません")},
        {true, TCaptureOpenError::CannotOpen, m_file + QStringLiteral("\rは開けません")},
        {true, TCaptureOpenError::NoVideo, QStringLiteral("メディアにビデオ映像がありません")},
    };
    for (const Case &c : cases) {
        TFakeCaptureEngine::Clip clip;
        clip.openError = c.error;
        Make(clip);
        messages.clear();
        EXPECT_FALSE(cap->OpenCaptureMedia(c.exists ? m_file : m_dir.Path(QStringLiteral("gone.avi"))));
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_FALSE(cap->IsOpen());
        EXPECT_FALSE(fake->IsOpen());
        EXPECT_EQ(cap->SizeText(), QString());
    }
}

TEST_F(FrameCaptureTest, AGrabberThatCannotConnectFallsBackToTimerMode)
{
    TFakeCaptureEngine::Clip clip;
    clip.grabberWorks = false;
    Make(clip);
    ASSERT_TRUE(cap->OpenCaptureMedia(m_file));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("静止画キャプチャの設定がうまくいきませんでした\r")));
    EXPECT_FALSE(cap->GrabberActive());
    EXPECT_EQ(cap->SizeText(), QStringLiteral("[ 16x8 25fps 40ミリ秒 ]"));
}

TEST_F(FrameCaptureTest, RangesCaptureTheFramesTheirOffsetsName)
{
    // Each case starts paused at frame 40 with a first run from there (40..44), then runs the
    // range; Shift doubles the reach.
    struct Case {
        TCaptureRange range;
        bool shift;
        std::vector<int> strip;
    } cases[] = {
        {TCaptureRange::Back, false, Run(34)},  // six frames before slot 0
        {TCaptureRange::Back, true, Run(28)},   // twelve
        {TCaptureRange::Next, false, Run(45)},  // right after the last slot
        {TCaptureRange::Next, true, Run(51)},   // SlotCount + 2 after it
    };
    for (const Case &c : cases) {
        finished = 0;
        OpenAt(40);
        cap->CaptureRange(TCaptureRange::Now, false);
        ASSERT_TRUE(WaitRun());
        ASSERT_EQ(Strip(), Run(40));
        cap->CaptureRange(c.range, c.shift);
        ASSERT_TRUE(WaitRun(2)) << int(c.range) << c.shift;
        EXPECT_EQ(Strip(), c.strip) << int(c.range) << " shift " << c.shift;
        EXPECT_FALSE(cap->Capturing());
        EXPECT_DOUBLE_EQ(cap->CaptureStart(), -1.0);
    }
}

TEST_F(FrameCaptureTest, NearTheEndNextAndNowTakeTheLastFrames)
{
    for (TCaptureRange range : {TCaptureRange::Next, TCaptureRange::Now}) {
        finished = 0;
        OpenAt(97);
        if (range == TCaptureRange::Now)
            cap->Play(); // running and near the end
        cap->CaptureRange(range, false);
        ASSERT_TRUE(WaitRun()) << int(range);
        EXPECT_EQ(Strip(), Run(95)) << int(range);
    }
}

TEST_F(FrameCaptureTest, ARunCutShortByTheEndKeepsTheOtherSlots)
{
    OpenAt(40);
    cap->CaptureRange(TCaptureRange::Now, false);
    ASSERT_TRUE(WaitRun());
    // From frame 97 only three frames are left.
    cap->StartCaptureAt(0, fake->TimeOf(97));
    cap->StartRun();
    ASSERT_TRUE(WaitRun(2));
    EXPECT_EQ(Strip(), (std::vector<int>{97, 98, 99, 43, 44}));
}

TEST_F(FrameCaptureTest, TheEndOfTheStreamEndsARunItsRuleMissed)
{
    // The clip announces more frames than it has: its last frames are not near the announced
    // end, so only the end of the stream can end this run.
    TFakeCaptureEngine::Clip clip;
    clip.announcedFrames = 110;
    OpenAt(90, clip);
    cap->StartCaptureAt(0, fake->TimeOf(97));
    cap->StartRun();
    ASSERT_TRUE(WaitRun());
    EXPECT_EQ(Strip(), (std::vector<int>{97, 98, 99, -1, -1}));
    EXPECT_TRUE(Settled([&] { return !cap->IsRunning(); }));
}

TEST_F(FrameCaptureTest, AnEndOfStreamReportedBeforeASeekDoesNotEndTheNextRun)
{
    // The stream ends, and before its report reaches the user-interface thread a run starts
    // elsewhere in the clip: that run must still fill the whole strip.
    OpenAt(97);
    cap->Play();
    QDeadlineTimer deadline(kLoadedWaitMs);
    while (fake->endsOfStream.load() == 0 && !deadline.hasExpired())
        std::this_thread::yield(); // no events run: the report stays queued
    ASSERT_EQ(fake->endsOfStream.load(), 1);
    cap->StartCaptureAt(0, fake->TimeOf(10));
    cap->StartRun();
    ASSERT_TRUE(WaitRun());
    EXPECT_EQ(Strip(), Run(10));
}

TEST_F(FrameCaptureTest, OpenAndCaptureStartsAtThePlayersFrameAndEndsPaused)
{
    Make();
    cap->OpenAndCapture(m_file, fake->TimeOf(30) + 0.01);
    ASSERT_TRUE(WaitRun());
    EXPECT_EQ(Strip(), Run(30));
    EXPECT_TRUE(Settled([&] { return !cap->IsRunning(); }));
    EXPECT_TRUE(cap->UserPaused());
}

TEST_F(FrameCaptureTest, ARunStartedWhilePausedWithoutTheUserPlaysAndPausesAgain)
{
    // After a stop (and likewise a reopen while paused) the pipeline is paused but the user did
    // not pause it: the run must still get its frames, and leave it paused.
    OpenAt(10);
    cap->Stop();
    ASSERT_FALSE(cap->UserPaused());
    ASSERT_FALSE(cap->IsRunning());
    cap->CaptureFromSlot(0, false); // empty slot: from the start
    ASSERT_TRUE(WaitRun());
    EXPECT_EQ(Strip(), Run(0));
    EXPECT_TRUE(Settled([&] { return !cap->IsRunning(); }));
    EXPECT_FALSE(cap->UserPaused());
}

TEST_F(FrameCaptureTest, FrameStepsMoveByOneOrByAStrip)
{
    struct Case {
        int from, direction;
        bool shift;
        int to;
    } cases[] = {
        {40, 1, false, 41}, {40, -1, false, 39}, {40, 1, true, 45}, {40, -1, true, 35},
        {2, -1, true, 0}, // clamped at the start
    };
    for (const Case &c : cases) {
        OpenAt(c.from);
        cap->FrameStep(c.direction, c.shift);
        EXPECT_TRUE(WaitShown(c.to)) << c.from << " " << c.direction << " shift " << c.shift << " shown " << Shown();
        EXPECT_FALSE(cap->Stepping());
        EXPECT_DOUBLE_EQ(cap->CaptureStart(), 0.0);
    }
}

TEST_F(FrameCaptureTest, TheGrabberToggleKeepsStripAndPosition)
{
    for (bool running : {false, true}) {
        finished = 0;
        OpenAt(40);
        cap->CaptureRange(TCaptureRange::Now, false);
        ASSERT_TRUE(WaitRun());
        ASSERT_TRUE(Settled([&] { return !cap->IsRunning(); }));
        cap->CaptureSeek(fake->TimeOf(60) + 0.01);
        ASSERT_TRUE(WaitShown(60));
        if (running)
            cap->Play();
        const int opens = fake->opens;
        cap->SetSampleGrabberOption(false);
        EXPECT_EQ(fake->opens, opens + 1);
        EXPECT_TRUE(cap->IsOpen());
        EXPECT_FALSE(cap->GrabberActive());
        EXPECT_EQ(Strip(), Run(40));
        EXPECT_EQ(cap->IsRunning(), running);
        if (!running) {
            EXPECT_EQ(int(cap->StreamPosition() / fake->FrameDuration()), 60);
        }
        cap->SetSampleGrabberOption(true);
        EXPECT_TRUE(cap->GrabberActive());
        EXPECT_EQ(Strip(), Run(40));
    }
}

TEST_F(FrameCaptureTest, TimerModeFillsOneSlotPerTick)
{
    OpenAt(20);
    cap->SetSampleGrabberOption(false);
    ASSERT_FALSE(cap->GrabberActive());
    cap->StartRun();
    ASSERT_TRUE(cap->IsRunning());
    cap->Timer_Capture->stop(); // the test ticks
    // Each tick takes the frame the sink holds at that moment, with the polled position as its
    // time; the test ticks whenever a newer frame has arrived.
    int last = 19;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(cap->SlotIndex(), i);
        ASSERT_TRUE(Settled([&] {
            QImage p;
            return cap->PreviewFrame(&p) && TFakeCaptureEngine::FrameNumber(p) > last;
        }));
        cap->Timer_CaptureTimer();
        const int taken = Strip()[size_t(i)];
        EXPECT_GT(taken, last) << i;
        EXPECT_GE(cap->SlotTime(i), fake->TimeOf(20)) << i;
        last = std::max(last, taken);
    }
    EXPECT_EQ(cap->SlotIndex(), 5);
    cap->Timer_CaptureTimer(); // past the last slot: the run ends
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(cap->Capturing());
    EXPECT_TRUE(Settled([&] { return !cap->IsRunning(); }));
}

TEST_F(FrameCaptureTest, AResizeDuringARunWaitsForItsEnd)
{
    OpenAt(40);
    cap->StartCaptureAt(0, fake->TimeOf(40));
    cap->StartRun();
    cap->ResizeStrip(8); // while the streaming thread may be writing slots
    EXPECT_TRUE(resized.empty() || resized.back() == 5);
    ASSERT_TRUE(WaitRun());
    EXPECT_EQ(cap->SlotCount(), 8);
    ASSERT_EQ(resized.back(), 8);
    // The new slots repeat the last old one until a run fills them.
    EXPECT_EQ(Strip(), (std::vector<int>{40, 41, 42, 43, 44, 44, 44, 44}));
    cap->ResizeStrip(3);
    EXPECT_EQ(cap->SlotCount(), 5);
    EXPECT_EQ(Strip(), Run(40));
}

TEST_F(FrameCaptureTest, ClosingEmptiesTheStripAndDropsWhatWasPosted)
{
    OpenAt(40);
    cap->StartCaptureAt(0, fake->TimeOf(40));
    cap->StartRun();
    cap->CloseMedia();
    EXPECT_FALSE(cap->IsOpen());
    EXPECT_FALSE(cap->Capturing());
    EXPECT_EQ(cap->SlotIndex(), -1);
    EXPECT_EQ(Strip(), (std::vector<int>(5, -1)));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(cap->Timer_Time->isActive());
}

// A frame the pipeline delivers while it is being closed starts nothing after the closing (the
// time display's timer, the preview): it belongs to the media that went.
TEST_F(FrameCaptureTest, AFrameWhileClosingStartsNothingAfterwards)
{
    TFakeCaptureEngine::Clip clip;
    clip.frameWhileClosing = true;
    OpenAt(40, clip);
    cap->CloseMedia();
    int previews = 0;
    QObject::connect(cap.get(), &TMyFrameCapture::PreviewChanged, [&previews] { ++previews; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(cap->Timer_Time->isActive());
    EXPECT_EQ(previews, 0);
}

// While a file is open here a tag write of ours cannot take it (the write waits for the shared
// lock to go); closing lets go of it.
TEST_F(FrameCaptureTest, TheOpenFileIsLockedAgainstTagWritesUntilClosed)
{
    OpenAt(10);
    platform::ExclusiveFileLock writer;
    EXPECT_FALSE(writer.TryLock(m_file));
    EXPECT_EQ(platform::TestWritability(m_file), platform::Writability::Busy);
    cap->CloseMedia();
    EXPECT_TRUE(writer.TryLock(m_file));
}
