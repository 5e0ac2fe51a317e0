// Tag writes across processes, with the real executable. First the players' side, the test
// standing where the property window stands and sending the write notices through the panels as
// it does; then a real property window process, driven through its panel by the words it takes
// in tests (TESTSET, TESTORDER, TESTWRITE), against a real player, a process holding the
// player's lock, a read-only file and a receiver that does not answer.
#include "lists/myparam.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/messagepanel.h"
#include "support/mediafixtures.h"
#include "support/peerprocess.h"
#include "support/playerwindowfixture.h"
#include "support/testapp.h"
#include "support/waits.h"
#include "tags/id3fixtures.h"
#include "tags/mytag.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) { *out << text.toStdString(); }
QT_END_NAMESPACE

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

// A panel of the test's own that hears what is told to every panel: the words of the tag-write
// notices that name the file, without their "PROPERTY_ON", in the order they came.
class NoticeListener {
public:
    explicit NoticeListener(const QString &file) : m_panel(QStringLiteral("TNoticeListener"))
    {
        m_panel.SetTextHandler([this, file](const QString &text) {
            for (const TMyParamOption &option : TMyParam(text).Options)
                if (option.IsSwitch && option.Name.startsWith(QLatin1String("PROPERTY_ON")) && option.Value == file)
                    words << option.Name.mid(11);
        });
    }
    bool Heard(const QString &word) const { return words.contains(word); }

    QStringList words;

private:
    platform::PanelEndpoint m_panel;
};

// A property window process on the file, ended with the test.
class PropertyProcess {
public:
    explicit PropertyProcess(const QString &path) : m_path(path)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(kExe, PropertyArguments(path));
    }
    ~PropertyProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits until the window shows the file and its panel answers.
    bool Ready()
    {
        return m_process.waitForStarted() && WaitServingPanels(
                                                 [&] {
                                                     for (const platform::PanelEntry &entry :
                                                          platform::ListPanels(QStringLiteral("TApp_MediaProperty"))) {
                                                         const auto id = platform::QueryPanel(entry.handle, 1000);
                                                         if (id && id->state.shownFile == m_path)
                                                             m_panel = entry.handle;
                                                     }
                                                     return m_panel > 0;
                                                 },
                                                 kLoadedWaitMs);
    }
    bool Say(const QString &text) { return platform::DeliverPanelText(m_panel, text); }
    // Types the title and clicks "タグ更新"; the writer starts writerDelayMs later.
    bool WriteTitle(const QString &title, int writerDelayMs = 0)
    {
        return Say(QuotePanelText(QStringLiteral("/TESTSET:Title=") + title)) &&
               Say(QStringLiteral("/TESTWRITE:%1").arg(writerDelayMs));
    }

private:
    QString m_path;
    QProcess m_process;
    platform::PanelHandle m_panel = 0;
};

QString TitleOf(const QString &path) { return TMyTag(path).Texts().Title; }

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
    // The message boxes logged (caption, tab, text), without the players' test lines.
    QStringList Boxes() const
    {
        return QString::fromUtf8(TestDir::Read(Log()))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .filter(QRegularExpression(QStringLiteral("^(?!state\t|title\t)")));
    }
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
    // Waits until the player plays the file again and checks that it went on from the second it
    // had reached (before), not from the start.
    void ExpectPlaysOnFrom(const QString &path, int before)
    {
        QStringList now;
        ASSERT_TRUE(WaitServingPanels(
            [&] {
                now = State();
                return now.value(6) == path && now.value(5).toInt() >= before;
            },
            kLoadedWaitMs))
            << now.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(now.value(1), QStringLiteral("0"));
        EXPECT_LE(now.value(5).toInt(), before + 3);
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

    QByteArray Audio() { return TestDir::Read(MediaFixtures::Get().Path(QStringLiteral("cbr20.mp3"))); }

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
    ExpectPlaysOnFrom(song, before);
    EXPECT_EQ(ShownTitle(), QStringLiteral("新しい題 ✓"));

    // A cancelled write is taken up the same way, and only once.
    const int again = State().value(5).toInt();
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
        if (letGo) {
            ASSERT_TRUE(Notice("PROPERTY_ONSTARTWRITE", name));
        }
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
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('\n')).toStdString();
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

// A real property window writes a new title into the file a real player plays: the player lets
// go of the file on the start notice, before the writer touches it, holds nothing of it while
// the write is under way, and after the end notice plays on from its place with the new title.
TEST_F(PropertyWriteProcessTest, PropertyWindowWritesTheFileAPlayerPlaysAndThePlayerPlaysOn)
{
    const QString song = m_files.Write(QStringLiteral("歌 書く.mp3"), WithTitle(Audio(), QStringLiteral("古い題")));
    const Identity original = IdentityOf(song);
    StartPlaying(song);
    NoticeListener listener(song);
    PropertyProcess property(song);
    ASSERT_TRUE(property.Ready());

    const QString title = QStringLiteral("新しい題 ✓ 二");
    const int before = State().value(5).toInt();
    // The writer is held back for a while, so that there is a stretch to look at.
    ASSERT_TRUE(property.WriteTitle(title, 1500));
    ASSERT_TRUE(WaitServingPanels([&] { return listener.Heard(QStringLiteral("STARTWRITE")); }, kLoadedWaitMs));
    ASSERT_TRUE(WaitServingPanels([&] { return State().value(6).isEmpty(); }, kLoadedWaitMs));
    EXPECT_EQ(TitleOf(song), QStringLiteral("古い題")) << "the player let go before the write";
    int looks = 0;
    int held = 0;
    ASSERT_TRUE(WaitServingPanels(
        [&] {
            ++looks;
            held += DescriptorsOf(m_player.processId(), original);
            return listener.Heard(QStringLiteral("ENDWRITE"));
        },
        kLoadedWaitMs));
    EXPECT_GT(looks, 10);
    EXPECT_EQ(held, 0) << "descriptors of the file while it was written";
    EXPECT_EQ(listener.words, (QStringList{QStringLiteral("STARTWRITE"), QStringLiteral("ENDWRITE")}));
    EXPECT_EQ(TitleOf(song), title);

    ExpectPlaysOnFrom(song, before);
    EXPECT_EQ(ShownTitle(), title);
    EXPECT_GT(DescriptorsOf(m_player.processId(), IdentityOf(song)), 0);  // it holds the written file now
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('\n')).toStdString();
}

// A file that another of our processes holds (the test takes a player's lock) cannot be written:
// the window asks whether to reserve, or reserves at once when "更新予約" was checked first. The
// reservation retries every second without writing while the lock stays; once it goes, the
// write starts again from its start notice and completes.
TEST_F(PropertyWriteProcessTest, ABusyFileIsReservedAndWrittenAtTheRetryAfterTheLockGoes)
{
    const QString question = QStringLiteral("tavio\tメディアに書き込みできません\r"
                                            "現在開いているメディアを閉じた後でないとタグ情報を書き込めません。\r"
                                            "書き込みの予約を入れますか？");
    struct Case {
        const char *name;
        bool orderFirst;  // "更新予約" checked before "タグ更新"
    };
    for (const Case &c : {Case{"asked, answered Yes", false}, Case{"reserved at once", true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(Log());
        const QString song = m_files.Write(QString::fromUtf8(c.name) + QStringLiteral(" 予約.mp3"),
                                           WithTitle(Audio(), QStringLiteral("古い題")));
        const QByteArray bytes = TestDir::Read(song);
        auto player = std::make_unique<platform::SharedFileLock>(song);
        ASSERT_TRUE(player->IsLocked());
        NoticeListener listener(song);
        PropertyProcess property(song);
        ASSERT_TRUE(property.Ready());
        if (c.orderFirst) {
            ASSERT_TRUE(property.Say(QStringLiteral("/TESTORDER:1")));
        }
        ASSERT_TRUE(property.WriteTitle(QStringLiteral("予約の題")));
        ASSERT_TRUE(WaitServingPanels([&] { return listener.Heard(QStringLiteral("WAITWRITE")); }, kLoadedWaitMs));
        EXPECT_EQ(Boxes(), c.orderFirst ? QStringList() : QStringList{question});

        // A few retries find the file still held.
        WaitServingPanels([] { return false; }, 2500);
        EXPECT_EQ(TestDir::Read(song), bytes);
        EXPECT_EQ(listener.words, (QStringList{QStringLiteral("STARTWRITE"), QStringLiteral("WAITWRITE")}));

        player.reset();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(WaitServingPanels([&] { return listener.Heard(QStringLiteral("ENDWRITE")); }, kLoadedWaitMs));
        // The next tick of the once-a-second retry, and the write (a loaded machine is slow).
        EXPECT_LT(clock.elapsed(), 6000);
        EXPECT_EQ(listener.words, (QStringList{QStringLiteral("STARTWRITE"), QStringLiteral("WAITWRITE"),
                                               QStringLiteral("STARTWRITE"), QStringLiteral("ENDWRITE")}));
        EXPECT_EQ(TitleOf(song), QStringLiteral("予約の題"));
    }
}

// Without the owner-write bit the file is read-only, also for root, who could write it anyway:
// the window says so, tells the others that the write is cancelled, and the file stays as it
// was, its mode too, with no copy left beside it.
TEST_F(PropertyWriteProcessTest, AReadOnlyFileIsLeftAsItWasAndTheWriteCancelled)
{
    const QString song = m_files.Write(QStringLiteral("読み取り専用.mp3"), WithTitle(Audio(), QStringLiteral("古い題")));
    ASSERT_EQ(::chmod(QFile::encodeName(song).constData(), 0444), 0);
    const QByteArray bytes = TestDir::Read(song);
    NoticeListener listener(song);
    PropertyProcess property(song);
    ASSERT_TRUE(property.Ready());
    ASSERT_TRUE(property.WriteTitle(QStringLiteral("書けない題")));
    ASSERT_TRUE(WaitServingPanels([&] { return listener.Heard(QStringLiteral("CANCELWRITE")); }, kLoadedWaitMs));
    EXPECT_EQ(listener.words, (QStringList{QStringLiteral("STARTWRITE"), QStringLiteral("CANCELWRITE")}));
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("エラー\t") + song + QStringLiteral("\rファイルは読み取り専用です")});
    EXPECT_EQ(TestDir::Read(song), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(song).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(QDir(m_files.Root()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(song).fileName()});
}

// A receiver that does not answer (a stopped process with a panel) holds the write up for the
// broadcast's wait and no longer: the start notice passes it over, the write goes through, and
// the receivers that answer hear the end.
TEST_F(PropertyWriteProcessTest, AReceiverThatDoesNotAnswerHoldsTheWriteUpNoLongerThanTheWait)
{
    const QString song = m_files.Write(QStringLiteral("止まった相手.mp3"), WithTitle(Audio(), QStringLiteral("古い題")));
    Peer hung(kPeer, {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer")});
    ASSERT_GT(hung.OpenPanel(), 0);
    NoticeListener listener(song);
    PropertyProcess property(song);
    ASSERT_TRUE(property.Ready());
    ASSERT_EQ(::kill(pid_t(hung.Pid()), SIGSTOP), 0);
    const std::unique_ptr<Peer, void (*)(Peer *)> resume(&hung, [](Peer *peer) { ::kill(pid_t(peer->Pid()), SIGCONT); });

    const QString title = QStringLiteral("待たずに書く");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(property.WriteTitle(title));
    ASSERT_TRUE(WaitServingPanels([&] { return TitleOf(song) == title; }, kLoadedWaitMs));
    const qint64 took = clock.elapsed();
    const int wait = platform::PanelLimits{}.broadcastWaitMs;
    EXPECT_GE(took, wait - 500) << "the stopped receiver was in the way";
    EXPECT_LT(took, wait + 4000);
    ASSERT_TRUE(WaitServingPanels([&] { return listener.Heard(QStringLiteral("ENDWRITE")); }, kLoadedWaitMs));
    EXPECT_EQ(listener.words, (QStringList{QStringLiteral("STARTWRITE"), QStringLiteral("ENDWRITE")}));
}

} // namespace
