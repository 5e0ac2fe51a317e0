// The players' side of a tag write, with the real executable: the test stands where the
// property window stands and sends the write notices through the panels, as it does.
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/messagepanel.h"
#include "support/mediafixtures.h"
#include "support/peerprocess.h"
#include "support/playerwindowfixture.h"
#include "support/testapp.h"
#include "support/waits.h"
#include "tags/id3fixtures.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kExe = QStringLiteral(TAVIO_EXECUTABLE);
const QString kPeer = QStringLiteral(TAVIO_PANEL_PEER);

// The bytes with an ID3v2.3 tag in front that holds only the title.
QByteArray WithTitle(const QByteArray &audio, const QString &title)
{
    return id3::Tag(3, id3::Frame23("TIT2", id3::Text(1, QByteArray("\xFF\xFE", 2) + id3::Utf16Le(title)))) + audio;
}

// The file's identity, to look for descriptors of it after it was replaced.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
};
Identity IdentityOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_dev, st.st_ino};
}

// How many descriptors of the process refer to the file.
int DescriptorsOf(qint64 pid, const Identity &file)
{
    int count = 0;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::stat(QFile::encodeName(folder + QLatin1Char('/') + fd).constData(), &st) == 0 &&
            st.st_dev == file.device && st.st_ino == file.inode)
            ++count;
    }
    return count;
}

class PropertyWriteProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApp(); }
    void SetUp() override { m_home.env.SetPath("TAVIO_MSGBOX_LOG", Log()); }
    void TearDown() override
    {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished();
        }
    }

    QString Log() const { return m_home.home.Path(QStringLiteral("boxes.log")); }
    // The last line of the log that starts with the word, split at its tabs.
    QStringList LastLine(const QString &word) const
    {
        const QStringList lines = QString::fromUtf8(TestDir::Read(Log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith(word + QLatin1Char('\t')))
                return lines[i].split(QLatin1Char('\t'));
        return {};
    }
    // "state", entry, volume, balance, rate, second, open file.
    QStringList State()
    {
        EXPECT_TRUE(platform::DeliverPanelText(m_panel, QStringLiteral("/TESTSTATE")));
        return LastLine(QStringLiteral("state"));
    }
    QString ShownTitle()
    {
        EXPECT_TRUE(platform::DeliverPanelText(m_panel, QStringLiteral("/TESTTITLE")));
        return LastLine(QStringLiteral("title")).value(1);
    }
    bool Notice(const char *word, const QString &path)
    {
        return platform::DeliverPanelText(m_panel, PropertyWriteNotice(QString::fromLatin1(word), path));
    }
    // Starts the player on the file and waits until it plays at a second or later.
    void StartPlaying(const QString &path)
    {
        m_player.setProcessChannelMode(QProcess::ForwardedChannels);
        m_player.start(kExe, {path});
        ASSERT_TRUE(m_player.waitForStarted());
        ASSERT_TRUE(WaitServingPanels(
            [&] {
                const auto panels = platform::ListPanels(QStringLiteral("TApp_MEDIAPlayer"));
                m_panel = panels.isEmpty() ? 0 : panels.first().handle;
                return m_panel > 0 && platform::IsPanel(m_panel);
            },
            kLoadedWaitMs));
        QStringList now;
        ASSERT_TRUE(WaitServingPanels(
            [&] {
                now = State();
                return now.value(6) == path && now.value(5).toInt() >= 1;
            },
            kLoadedWaitMs))
            << now.join(QLatin1Char('|')).toStdString();
    }

    PlayerTestHome m_home;
    TestDir m_files;
    QProcess m_player;
    platform::PanelHandle m_panel = 0;
};

TEST_F(PropertyWriteProcessTest, PlayerLetsGoOfItsFileForTheWriteAndPlaysOnFromItsPlace)
{
    const QByteArray audio = TestDir::Read(MediaFixtures::Get().Path(QStringLiteral("cbr20.mp3")));
    ASSERT_FALSE(audio.isEmpty());
    const QString song = m_files.Write(QStringLiteral("歌 one.mp3"), WithTitle(audio, QStringLiteral("古い題")));
    const QString other = m_files.Write(QStringLiteral("other.mp3"), WithTitle(audio, QStringLiteral("別")));
    const QString link = m_files.Path(QStringLiteral("link.mp3"));
    ASSERT_TRUE(QFile::link(song, link));
    const Identity original = IdentityOf(song);
    StartPlaying(song);
    ASSERT_EQ(ShownTitle(), QStringLiteral("古い題"));
    ASSERT_GT(DescriptorsOf(m_player.processId(), original), 0);  // the player's lock at least
    EXPECT_EQ(platform::TestWritability(song), platform::Writability::Busy);

    // A write of another file changes nothing, and its end replays nothing.
    ASSERT_TRUE(Notice("PROPERTY_ONSTARTWRITE", other));
    EXPECT_EQ(State().value(6), song);
    EXPECT_GT(DescriptorsOf(m_player.processId(), original), 0);
    ASSERT_TRUE(Notice("PROPERTY_ONENDWRITE", other));
    EXPECT_EQ(State().value(6), song);

    // A start naming the file under another name (a symbolic link): when the notice has been
    // handled, no descriptor of the file is left and the writer's lock test passes.
    const int before = State().value(5).toInt();
    ASSERT_TRUE(Notice("PROPERTY_ONSTARTWRITE", link));
    EXPECT_EQ(DescriptorsOf(m_player.processId(), original), 0);
    EXPECT_EQ(platform::TestWritability(song), platform::Writability::Writable);
    EXPECT_EQ(State().value(6), QString());

    // The end of another file's write, or its cancel, takes nothing up.
    ASSERT_TRUE(Notice("PROPERTY_ONCANCELWRITE", other));
    EXPECT_EQ(State().value(6), QString());

    // The writer puts a rewritten copy in the file's place: the path names a new file now.
    const QString copy = m_files.Write(QStringLiteral(".歌 one.mp3.new"), WithTitle(audio, QStringLiteral("新しい題 ✓")));
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(song).constData()), 0);
    ASSERT_TRUE(Notice("PROPERTY_ONENDWRITE", link));
    QStringList now;
    ASSERT_TRUE(WaitServingPanels(
        [&] {
            now = State();
            return now.value(6) == song && now.value(5).toInt() >= before;
        },
        kLoadedWaitMs))
        << now.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(now.value(1), QStringLiteral("0"));
    EXPECT_LE(now.value(5).toInt(), before + 3);  // from where it was, not from the start
    EXPECT_EQ(ShownTitle(), QStringLiteral("新しい題 ✓"));

    // A cancelled write is taken up the same way, and only once.
    const int again = now.value(5).toInt();
    ASSERT_TRUE(Notice("PROPERTY_ONSTARTWRITE", song));
    EXPECT_EQ(DescriptorsOf(m_player.processId(), IdentityOf(song)), 0);
    ASSERT_TRUE(Notice("PROPERTY_ONCANCELWRITE", song));
    ASSERT_TRUE(WaitServingPanels([&] { return State().value(6) == song; }, kLoadedWaitMs));
    EXPECT_GE(State().value(5).toInt(), again);
    // Renames of the property window, while playing and while the file was let go of for a
    // write: the player plays on under the new name from its place, and the end of that write
    // takes up nothing more.
    QString name = song;
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go of" : "playing");
        const int from = State().value(5).toInt();
        if (letGo)
            ASSERT_TRUE(Notice("PROPERTY_ONSTARTWRITE", name));
        const QString renamed = m_files.Path(letGo ? QStringLiteral("歌 let go.mp3") : QStringLiteral("歌 playing.mp3"));
        ASSERT_EQ(::rename(QFile::encodeName(name).constData(), QFile::encodeName(renamed).constData()), 0);
        ASSERT_TRUE(platform::DeliverPanelText(m_panel, RenameNoticeText(name, renamed)));
        ASSERT_TRUE(WaitServingPanels([&] { return State().value(6) == renamed; }, kLoadedWaitMs));
        EXPECT_GE(State().value(5).toInt(), from);
        if (letGo) {
            ASSERT_TRUE(Notice("PROPERTY_ONCANCELWRITE", name));
            EXPECT_EQ(State().value(6), renamed);
            EXPECT_GE(State().value(5).toInt(), from);
        }
        name = renamed;
    }

    // Nothing was asked or told on the way.
    const QStringList boxes = QString::fromUtf8(TestDir::Read(Log()))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .filter(QRegularExpression(QStringLiteral("^(?!state\t|title\t)")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// A receiver that does not answer (its process stopped) is passed over after the broadcast's
// wait; the others hear the text, and the stopped one hears it when it runs again.
TEST_F(PropertyWriteProcessTest, BroadcastPassesOverAReceiverThatDoesNotAnswer)
{
    Peer live(kPeer, {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer")});
    Peer stopped(kPeer, {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer")});
    ASSERT_GT(live.OpenPanel(), 0);
    ASSERT_GT(stopped.OpenPanel(), 0);
    const platform::PanelLimits saved = platform::CurrentPanelLimits();
    platform::PanelLimits limits = saved;
    limits.broadcastWaitMs = 500;
    platform::SetPanelLimits(limits);
    ::kill(pid_t(stopped.Pid()), SIGSTOP);
    const QString text = PropertyWriteNotice(QStringLiteral("PROPERTY_ONSTARTWRITE"), m_files.Path(QStringLiteral("a.mp3")));
    QElapsedTimer clock;
    clock.start();
    BroadcastPanelText(text);
    const qint64 took = clock.elapsed();
    ::kill(pid_t(stopped.Pid()), SIGCONT);
    platform::SetPanelLimits(saved);
    EXPECT_GE(took, 450);
    EXPECT_LT(took, 3000);
    EXPECT_EQ(live.Expect(QStringLiteral("GOT ")), text);
    EXPECT_EQ(stopped.Expect(QStringLiteral("GOT "), 10000), text);
}

} // namespace
