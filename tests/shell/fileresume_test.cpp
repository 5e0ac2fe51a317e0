// "ファイルごとに再生位置を記憶(&L)": a long file left in the middle reopens there at its rate; a
// short file, one left near its ends or one played to its end starts at 0; the other resume
// points win.
#include "engine/dsplayer.h"
#include "shell/fileresume.h"
#include "shell/mediaplayer.h"
#include "shell/transport.h"
#include "platform/messagepanel.h"
#include "support/mediafixtures.h"
#include "support/peerprocess.h"
#include "support/playerwindowfixture.h"
#include "support/waits.h"
#include "tags/resumepoints.h"
#include "tags/taglibrary.h"

#include <QAction>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(FileResumeRuleTest, OnlyLongFilesLeftInTheMiddleKeepAPoint)
{
    struct Case {
        double duration, position;
        bool keeps;
    };
    const Case cases[] = {
        {600, 300, true},   {3600, 61, true},    {3600, 3539, true},
        {599.9, 300, false},                              // too short
        {3600, 60, false},  {3600, 3540, false},          // within a minute of an end
        {3600, 0, false},   {0, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeepsResumePoint(c.duration, c.position), c.keeps) << c.duration << " " << c.position;
}

class FileResumeTest : public PlayerWindowFixture<> {
protected:
    static void SetUpTestSuite()
    {
        PlayerWindowFixture::SetUpTestSuite();
        // Eleven minutes of quiet sound, cheap to make and to seek in.
        static TestDir dir;
        s_long = dir.Path(QStringLiteral("long.wav"));
        if (!MakeMediaFile(s_long, Words(QStringLiteral("audiotestsrc wave=silence num-buffers=660 samplesperbuffer=8000 "
                                                        "! audio/x-raw,rate=8000,channels=1 ! wavenc"))))
            s_long.clear();
    }
    void SetUp() override
    {
        PlayerWindowFixture::SetUp();
        ASSERT_FALSE(s_long.isEmpty());
        ASSERT_TRUE(OpenLibraryFile(m_home.Path(QStringLiteral("lib.sqlite3"))));
    }
    void TearDown() override
    {
        PlayerWindowFixture::TearDown();
        CloseLibrary();
    }

    // A new window with the option as given, playing the file (with the words given before
    // it), then the words given after it.
    TApp_MEDIAPlayer &Play(const QString &file, bool option = true, const QString &before = QString(),
                           const QString &after = QString())
    {
        TApp_MEDIAPlayer &w = NewWindow();
        w.Command(u"actOpt_ResumeEachFile")->setChecked(option);
        w.MyMessagePanel1TextChange(nullptr, before + QStringLiteral(" \"%1\"").arg(file));
        EXPECT_TRUE(Settled([&] { return w.plyMedia()->Started() && !w.plyMedia()->SeekPending(); }));
        if (!after.isEmpty()) {
            w.MyMessagePanel1TextChange(nullptr, after);
            EXPECT_TRUE(Settled([&] { return !w.plyMedia()->SeekPending(); }));
        }
        return w;
    }
    // The window leaves the file as the user closing it does.
    void Close(TApp_MEDIAPlayer &w)
    {
        EXPECT_TRUE(Settled([&] { return !w.plyMedia()->SeekPending(); }));
        Spin(1100);  // one look at the position after the last move
        w.close();
        window.reset();
    }
    double Position() const { return window->plyMedia()->Position(); }
    double Rate() const { return window->plyMedia()->Rate(); }

    static inline QString s_long;
};

TEST_F(FileResumeTest, ALongFileLeftInTheMiddleReopensThereAtItsRate)
{
    Close(Play(s_long, true, {}, QStringLiteral("/RATE:1.5 /SEEKSEC:300")));
    TMyResumePoint point;
    ASSERT_TRUE(LookupResumePoint(s_long, point));
    EXPECT_NEAR(point.Position, 301, 1.5);
    EXPECT_DOUBLE_EQ(point.Rate, 1.5);

    // A restart at normal speed: the file goes on where it was left, at 1.5.
    TApp_MEDIAPlayer &w = Play(s_long, true, QStringLiteral("/RATE:1"));
    Spin(300);  // the point is taken once playing starts
    EXPECT_NEAR(Position(), point.Position, 1.0);
    EXPECT_DOUBLE_EQ(Rate(), 1.5);
    EXPECT_TRUE(w.IsChecked(u"actPlay_Rate_15"));
}

TEST_F(FileResumeTest, WhatStartsAtTheBeginning)
{
    const QString shortClip = MediaFixtures::Get().Path(QStringLiteral("a.mp3"));
    ASSERT_FALSE(shortClip.isEmpty());
    struct Case {
        const char *what;
        QString file;
        bool optionWhenLeft, optionWhenOpened;
        QString wordsWhenLeft, wordsWhenOpened;
        double expected;
    };
    const Case cases[] = {
        {"a short clip", shortClip, true, true, QStringLiteral("/SEEKSEC:2"), {}, 0},
        {"left near its end", s_long, true, true, QStringLiteral("/SEEKSEC:630"), {}, 0},
        {"without the option when left", s_long, false, true, QStringLiteral("/SEEKSEC:200"), {}, 0},
        {"without the option when opened", s_long, true, false, QStringLiteral("/SEEKSEC:200"), {}, 0},
        // The start word wins; a list's first file still starts at 0 (it replays from there).
        {"a start word wins", s_long, true, true, QStringLiteral("/SEEKSEC:200"), QStringLiteral("/STARTSEC:100"), 0},
    };
    for (const Case &c : cases) {
        ForgetResumePoint(c.file);
        Close(Play(c.file, c.optionWhenLeft, {}, c.wordsWhenLeft));
        Play(c.file, c.optionWhenOpened, c.wordsWhenOpened);
        Spin(300);  // a point would be taken by now
        EXPECT_NEAR(Position(), c.expected, 1.0) << c.what;
        window.reset();
    }
}

TEST_F(FileResumeTest, PlayingToTheEndRemovesThePoint)
{
    ASSERT_TRUE(StoreResumePoint(s_long, {200, 1.0}));
    TApp_MEDIAPlayer &w = Play(s_long);
    ASSERT_NEAR(Position(), 200, 1.0);
    w.Transport->SeekTo(w.plyMedia()->Duration() - 0.3);
    TMyResumePoint point;
    EXPECT_TRUE(Settled([&] { return !LookupResumePoint(s_long, point); }, 5000));
    // The file plays again from its start and is left there: still no point.
    Close(w);
    EXPECT_FALSE(LookupResumePoint(s_long, point));
}

// The real program: the option is in its settings, the point in its library, across a restart.
TEST_F(FileResumeTest, TheRealProgramReopensTheFileWhereItWasLeftAfterARestart)
{
    window.reset();
    CloseLibrary();  // the program's own library lies in its home
    const QString exe = QStringLiteral(TAVIO_EXECUTABLE);
    const QString log = m_home.Path(QStringLiteral("boxes.log"));
    m_env.SetPath("TAVIO_MSGBOX_LOG", log);
    m_home.Write(QStringLiteral("tavio.ini"), "[RESUME]\r\nEachFile=1\r\n");
    // The live panel of the player (a player that ended may have left its file behind).
    const auto player = [] {
        for (const platform::PanelEntry &e : platform::ListPanels(QStringLiteral("TApp_MEDIAPlayer")))
            if (platform::IsPanel(e.handle))
                return e.handle;
        return platform::PanelHandle(0);
    };
    const auto run = [&](const QStringList &args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(exe, args);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    };
    // The state line a second start with "/TESTSTATE" has the player log: entry, volume,
    // balance, rate, second, file.
    const auto state = [&] {
        auto asker = run({QStringLiteral("/TESTSTATE")});
        EXPECT_TRUE(WaitServingPanels([&] { return asker->state() == QProcess::NotRunning; }, kLoadedWaitMs));
        const QStringList lines = QString::fromUtf8(TestDir::Read(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QStringList() : lines.last().split(QLatin1Char('\t'));
    };

    auto first = run({s_long});
    ASSERT_TRUE(WaitServingPanels([&] { return player() > 0; }, kLoadedWaitMs)) << first->readAll().toStdString();
    ASSERT_TRUE(WaitServingPanels([&] { return state().value(6) == s_long; }, kLoadedWaitMs));
    ASSERT_TRUE(platform::DeliverPanelText(player(), QStringLiteral("/RATE:1.5 /SEEKSEC:300")));
    Spin(1500);  // the player looks at the position once a second
    ::kill(pid_t(first->processId()), SIGTERM);  // closed as the user closes it
    ASSERT_TRUE(first->waitForFinished(kLoadedWaitMs));
    EXPECT_EQ(first->exitCode(), 0);

    auto second = run({s_long});
    // Asked before it holds the lock, the asking start would become the player itself.
    ASSERT_TRUE(WaitServingPanels([&] { return player() > 0; }, kLoadedWaitMs)) << second->readAll().toStdString();
    QStringList now;
    ASSERT_TRUE(WaitServingPanels([&] {
        now = state();
        return now.value(6) == s_long && now.value(5).toInt() >= 300;
    }, kLoadedWaitMs)) << now.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(now.value(4), QStringLiteral("1.5"));
    EXPECT_LT(now.value(5).toInt(), 310);
    ::kill(pid_t(second->processId()), SIGTERM);
    ASSERT_TRUE(second->waitForFinished(kLoadedWaitMs));
}

} // namespace
