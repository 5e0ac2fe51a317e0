// The streaming thread against the user-interface thread's changes of the strip: resizing,
// closing and a reopen while paused, each in the middle of a run, many times over. Built with
// -DTAVIO_SANITIZE=ON it shows any slot freed or reallocated while a frame is written into it;
// in every build a run that could hang fails the wait.

#include "capture/fakecaptureengine.h"
#include "capture/framecapture.h"

#include "support/tempdir.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace capture;

namespace {

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "capturestress_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

enum class Change { Resize, Close, ReopenWhilePaused };

class CaptureStress : public ::testing::TestWithParam<Change> {};

} // namespace

TEST_P(CaptureStress, ChangesInTheMiddleOfRunsNeitherCrashNorHang)
{
    EnsureApp();
    TestDir dir;
    const QString file = dir.Write(QStringLiteral("clip.avi"), "frames");
    TFakeClip clip;
    clip.frames = 400;
    clip.width = 320; // a copy long enough for the other thread to meet it
    clip.height = 240;
    clip.framePace = std::chrono::microseconds(50);
    auto engine = std::make_unique<TFakeCaptureEngine>(clip);
    TFakeCaptureEngine *fake = engine.get();
    TMyFrameCapture cap(std::move(engine));
    int finished = 0;
    QObject::connect(&cap, &TMyFrameCapture::RunFinished, [&] { ++finished; });
    ASSERT_TRUE(cap.OpenCaptureMedia(file));

    for (int i = 0; i < 150; ++i) {
        if (!cap.IsOpen()) {
            ASSERT_TRUE(cap.OpenCaptureMedia(file));
        }
        const int before = finished;
        cap.StartCaptureAt(0, fake->TimeOf(i % 300));
        cap.StartRun();
        ASSERT_TRUE(cap.Capturing());
        // Let a varying part of the run happen first.
        for (int k = 0; k < i % 4; ++k)
            QCoreApplication::processEvents();
        switch (GetParam()) {
        case Change::Resize: {
            // Growing and shrinking while frames are written: each would move or free slots.
            for (int k = 0; k < 6; ++k) {
                cap.ResizeStrip(k % 2 == 0 ? 14 : 5);
                QThread::yieldCurrentThread();
            }
            const int count = 5 + i % 9;
            cap.ResizeStrip(count);
            ASSERT_TRUE(Settled([&] { return finished > before; })) << "run " << i << " hangs";
            EXPECT_EQ(cap.SlotCount(), count);
            break;
        }
        case Change::Close:
            cap.CloseMedia();
            EXPECT_FALSE(cap.Capturing());
            for (int s = 0; s < cap.SlotCount(); ++s)
                EXPECT_TRUE(cap.Slot(s).Picture.isNull());
            break;
        case Change::ReopenWhilePaused: {
            cap.Pause();
            cap.SetSampleGrabberOption(i % 2 == 1);
            ASSERT_TRUE(cap.IsOpen());
            EXPECT_FALSE(cap.Capturing());
            EXPECT_FALSE(cap.IsRunning());
            // The next run plays the paused pipeline, ends, and leaves it paused again.
            const int now = finished;
            if (cap.GrabberActive()) {
                cap.StartRun();
                ASSERT_TRUE(Settled([&] { return finished > now; })) << "run " << i << " hangs";
                EXPECT_TRUE(Settled([&] { return !cap.IsRunning(); }));
            }
            break;
        }
        }
    }
    cap.CloseMedia();
}

INSTANTIATE_TEST_SUITE_P(Changes, CaptureStress,
                         ::testing::Values(Change::Resize, Change::Close, Change::ReopenWhilePaused),
                         [](const ::testing::TestParamInfo<Change> &info) {
                             switch (info.param) {
                             case Change::Resize:
                                 return std::string("Resize");
                             case Change::Close:
                                 return std::string("Close");
                             case Change::ReopenWhilePaused:
                                 break;
                             }
                             return std::string("ReopenWhilePaused");
                         });
