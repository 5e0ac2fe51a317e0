// The player's "ビデオ映像をキャプチャ(&V)": the capture window opens on the file and frame the
// player shows, in embedded mode, and captures at once; a second use finds the same window.

#include "capture/framecapture.h"
#include "capturewin/bmpcaptureex.h"
#include "engine/dsplayer.h"
#include "platform/filelock.h"
#include "shell/capturehost.h"
#include "shell/mediaplayer.h"
#include "support/mediafixtures.h"
#include "support/playerwindowfixture.h"
#include "support/waits.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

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

namespace {

// Descriptors of this process that refer to the file.
int OwnDescriptorsOf(const QString &path)
{
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return -1;
    int count = 0;
    const QString folder = QStringLiteral("/proc/self/fd");
    for (const QString &fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::stat(QFile::encodeName(folder + QLatin1Char('/') + fd).constData(), &st) == 0 && st.st_dev == file.st_dev &&
            st.st_ino == file.st_ino)
            ++count;
    }
    return count;
}

} // namespace

// A tag write of the file: the capture window lets go of it with the player, and both take it
// up again when the write ends, the strip as it was.
TEST_F(CaptureCommandTest, LetsGoOfTheFileForATagWriteWithThePlayer)
{
    NewWindow().resize(640, 400);
    const QString clip = m_files.Path(QStringLiteral("clip.avi"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::Get().Path(QStringLiteral("v25.avi")), clip));
    const QString link = m_files.Path(QStringLiteral("link.avi"));
    ASSERT_TRUE(QFile::link(clip, link));
    window->MyMessagePanel1TextChange(nullptr, QStringLiteral("\"%1\"").arg(clip));
    TMyDSPlayer *player = window->plyMedia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->IsOpen() && window->Command(u"actZoom_Capture")->isEnabled(); },
                                kLoadedWaitMs));
    window->Command(u"actZoom_Capture")->trigger();
    capture::TMyFrameCapture *capture = CaptureWindowOf(*window)->Capture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture->Capturing() && capture->SlotTime(0) >= 0; }, kLoadedWaitMs));
    const double firstSlot = capture->SlotTime(0);
    ASSERT_EQ(platform::TestWritability(clip), platform::Writability::Busy);

    window->PropertyStartWrite(link);
    EXPECT_FALSE(player->IsOpen());
    EXPECT_FALSE(capture->IsOpen());
    EXPECT_EQ(OwnDescriptorsOf(clip), 0);
    EXPECT_EQ(platform::TestWritability(clip), platform::Writability::Writable);

    window->PropertyEndWrite(link, false);
    EXPECT_TRUE(player->IsOpen());
    EXPECT_TRUE(capture->IsOpen());
    EXPECT_EQ(capture->MediaFile(), clip);
    EXPECT_EQ(capture->SlotTime(0), firstSlot);
    EXPECT_EQ(platform::TestWritability(clip), platform::Writability::Busy);
}
