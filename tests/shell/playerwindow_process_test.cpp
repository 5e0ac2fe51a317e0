// The player window with other processes: "プロパティ(&R)" starts one property process for the
// playing file, and the real player closed while it plays ends cleanly.
#include "engine/dsplayer.h"
#include "platform/messagepanel.h"
#include "shell/mediaplayer.h"
#include "support/mediafixtures.h"
#include "support/peerprocess.h"
#include "support/playerwindowfixture.h"
#include "support/testapp.h"
#include "support/waits.h"
#include "widgets/appinfo.h"

#include <QApplication>
#include <QAction>
#include <QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kExe = QStringLiteral(TAVIO_EXECUTABLE);

// Keeps only the panels of the class that platform::IsPanel still confirms, so a handle whose
// panel has already gone is not returned.
QList<platform::PanelEntry> LivePanels(const QString &cls)
{
    QList<platform::PanelEntry> live;
    for (const auto &e : platform::ListPanels(cls))
        if (platform::IsPanel(e.handle))
            live << e;
    return live;
}

class PlayerWindowProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApp(); }
    void SetUp() override
    {
        // Message boxes are logged to boxes.log in the test home; the closing test reads that file
        // back and expects it empty.
        m_home.env.SetPath("TAVIO_MSGBOX_LOG", m_home.home.Path(QStringLiteral("boxes.log")));
        SetMsgBoxAnswerer([](const QString &, const QString &, int flags) { return DefaultMsgBoxAnswer(flags); });
    }
    void TearDown() override
    {
        // Any live panel that answers within kLoadedWaitMs and belongs to another process is
        // killed with SIGKILL, so a property or player process started by a test does not outlive
        // it.
        for (const auto &e : LivePanels(QString()))
            if (auto id = platform::QueryPanel(e.handle, kLoadedWaitMs); id && id->processId != QCoreApplication::applicationPid())
                ::kill(pid_t(id->processId), SIGKILL);
        SetMsgBoxAnswerer({});
    }
    PlayerTestHome m_home;
};

TEST_F(PlayerWindowProcessTest, PropertyCommandStartsOnePropertyProcess)
{
    const QString clip = MediaFixtures::Get().Path(QStringLiteral("tone.wav"));
    ASSERT_FALSE(clip.isEmpty());
    // The property command launches the built program itself; the empty path set at the end clears
    // this again.
    TApp_MEDIAPlayer::SetPropertyProgram(kExe);
    TApp_MEDIAPlayer window;
    window.plyMedia()->AudioSinkDescription = QStringLiteral("fakesink sync=true");
    // The quoted path is handed over as panel text, the same way a command line arrives, which
    // opens and plays the clip.
    window.MyMessagePanel1TextChange(nullptr, QStringLiteral("\"%1\"").arg(clip));
    ASSERT_TRUE(window.plyMedia()->IsOpen());
    ASSERT_TRUE(window.Command(u"Action_FileProperty")->isEnabled());
    window.Command(u"Action_FileProperty")->trigger();
    ASSERT_TRUE(WaitServingPanels([] { return LivePanels(QStringLiteral("TApp_MediaProperty")).size() == 1; }, kLoadedWaitMs));
    // The command had started every process it was going to before its window came up.
    EXPECT_EQ(ProcessesIn(kExe, m_home.runtime.Root()).size(), 1);
    const auto panels = LivePanels(QStringLiteral("TApp_MediaProperty"));
    ASSERT_EQ(panels.size(), 1);
    // The query returns the panel's process id and state; the file it shows must be the clip that
    // was playing.
    const auto id = platform::QueryPanel(panels[0].handle, kLoadedWaitMs);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->state.shownFile, clip);
    TApp_MEDIAPlayer::SetPropertyProgram(QString());
}

TEST_F(PlayerWindowProcessTest, ClosingWhilePlayingEndsCleanly)
{
    const QString clip = MediaFixtures::Get().Path(QStringLiteral("v25.avi"));
    ASSERT_FALSE(clip.isEmpty());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kExe, {clip});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(WaitServingPanels([] { return LivePanels(QStringLiteral("TApp_MEDIAPlayer")).size() == 1; }, kLoadedWaitMs));
    // With 1.5 s waited, the signal arrives mid-playback rather than after the end.
    QTest::qWait(1500);  // well into the three-second clip
    ::kill(pid_t(p.processId()), SIGTERM);  // closes the window the way the user does
    ASSERT_TRUE(p.waitForFinished(kLoadedWaitMs)) << p.readAll().toStdString();
    // The merged output is printed on failure so a crash or error message is visible.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAll().toStdString();
    EXPECT_EQ(p.exitCode(), 0);
    // After a clean exit no player panel of that process is left.
    EXPECT_TRUE(LivePanels(QStringLiteral("TApp_MEDIAPlayer")).isEmpty());
    EXPECT_EQ(TestDir::Read(m_home.home.Path(QStringLiteral("boxes.log"))), QByteArray());  // it played: no question
}

} // namespace
