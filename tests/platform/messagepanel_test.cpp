/*
 * Tests the platform message panels, the instance locks and the termination-signal bridge. Panels
 * are Unix sockets in a private "tavio" folder under XDG_RUNTIME_DIR, each file named
 * "<handle>.<class>". The fixture points that variable at a fresh temporary folder for every test
 * and restores it afterwards. Most tests drive the messagepanel_peer helper through Peer and read
 * its stdout lines; others open panels in this process or write raw socket bytes to exercise the
 * wire format and the receiver's limits.
 */
#include "platform/instancelock.h"
#include "platform/messagepanel.h"
#include "platform/termsignals.h"
#include "support/peerprocess.h"
#include "support/tempdir.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

void EnsureApp()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static;
    // the application is created once, on first need, and kept for the rest of the run.
    static int argc = 1;
    static char name[] = "messagepanel_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

class MessagePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // Unset and set-to-empty are different states, so TearDown restores whichever one was
        // found.
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        // Every panel call in a test resolves its folder from this variable, so each test starts
        // with an empty folder that TestDir owns.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.Root()));
    }
    void TearDown() override
    {
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QString Folder() const { return m_runtime.Root() + QStringLiteral("/tavio"); }

    TestDir m_runtime;
    QByteArray m_saved;
    bool m_hadRuntime = false;
};

// Leaves a socket file that nothing listens on, as a process killed by SIGKILL does.
void MakeStaleSocket(const QString &path)
{
    // bind creates the socket file; closing it without listen leaves a file on which any connect
    // is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

// As the helper process reports a long text (messagepanel_peer.cpp).
QString TextDigest(const QString &text)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A connection to a panel's socket made by hand, as a process of any kind can make one; -1 when
// refused (errno tells why).
int ConnectRaw(const QString &path, bool nonBlocking = false)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    // close may overwrite errno, so the connect error is saved and put back for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

// The header of a text request with a payload of length bytes, as a tavio sender writes it.
QByteArray TextHeader(quint32 length)
{
    // Twelve bytes: three little-endian 32-bit words, a fixed constant, then 2, then the payload
    // length in bytes.
    QByteArray header(12, '\0');
    qToLittleEndian<quint32>(0x31505654, header.data());
    qToLittleEndian<quint32>(2, header.data() + 4);
    qToLittleEndian<quint32>(length, header.data() + 8);
    return header;
}

// CPU time the process has used so far, in clock ticks.
qint64 CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold spaces, so splitting starts after the last ')'.
    // Index 0 is the state (field 3), which makes indexes 11 and 12 utime and stime (fields 14 and
    // 15).
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' '); // from the state on
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

QString PanelPath(PanelHandle handle)
{
    for (const PanelEntry &entry : ListPanels())
        if (entry.handle == handle)
            return entry.path;
    // Empty when no listed panel has that handle.
    return QString();
}

qsizetype OpenDescriptors(qint64 pid)
{
    const QDir folder(QStringLiteral("/proc/%1/fd").arg(pid));
    // Each entry of /proc/<pid>/fd is one open descriptor of that process.
    return folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// Kills the process if it is still waited for after ms: a hung receiver must not hang the test.
class Watchdog {
public:
    // The thread starts during construction and waits up to ms for the destructor's signal; if the
    // wait times out, the process is killed.
    Watchdog(qint64 pid, int ms)
        : m_thread([this, pid, ms] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; }))
                  ::kill(pid_t(pid), SIGKILL);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            // The flag is set under the mutex so the wait predicate cannot miss it between its
            // check and its sleep.
            m_stop = true;
        }
        m_done.notify_all();
        // Joining here keeps the thread from outliving the mutex and condition it uses.
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    // Declared last so that it is constructed after the mutex, condition and flag its thread
    // touches.
    std::thread m_thread;
};

TEST_F(MessagePanelTest, FolderIsPrivateAndNamedAfterTheRuntimeFolder)
{
    QString error;
    // Calling PanelFolder also creates the folder; the checks below look at what it made.
    EXPECT_EQ(PanelFolder(&error), Folder()) << error.toStdString();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(Folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(MessagePanelTest, FolderOpenToOthersOrOwnedBySomeoneElseIsRefused)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> spoil;
        const char *expected; // part of the message
    };
    // Each case damages a folder that already exists. PanelFolder must then refuse it, with a
    // message naming the folder and the reason, and every function built on the folder must fail
    // with it.
    const Case cases[] = {
        {"open to the group and others", [](const QString &f) { ::chmod(QFile::encodeName(f).constData(), 0755); },
         "0755"},
        {"writable by the group", [](const QString &f) { ::chmod(QFile::encodeName(f).constData(), 0770); }, "0770"},
        {"a symbolic link",
         [](const QString &f) {
             QDir().mkdir(f + QStringLiteral(".real"));
             ::rmdir(QFile::encodeName(f).constData());
             QFile::link(f + QStringLiteral(".real"), f);
         },
         "シンボリックリンク"},
        {"a plain file",
         [](const QString &f) {
             ::rmdir(QFile::encodeName(f).constData());
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "フォルダではありません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestDir runtime;
        // A fresh runtime folder per case, so one case's damage never reaches the next.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.Root()));
        const QString folder = runtime.Root() + QStringLiteral("/tavio");
        // Creates the folder first, so that spoil acts on a real one.
        ASSERT_FALSE(PanelFolder().isEmpty());
        c.spoil(folder);
        QString error;
        EXPECT_TRUE(PanelFolder(&error).isEmpty());
        EXPECT_TRUE(error.contains(folder)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
        PanelEndpoint panel(QStringLiteral("TApp_MEDIAPlayer"));
        EXPECT_FALSE(panel.IsOpen());
        // The endpoint reports the same text that PanelFolder gave.
        EXPECT_EQ(panel.ErrorText(), error);
        EXPECT_EQ(panel.Handle(), 0);
        EXPECT_EQ(AcquireInstanceLock(QStringLiteral("dgdo19dkg?Idodxx")), InstanceLockResult::Failed);
        EXPECT_TRUE(ListPanels().isEmpty());
    }
    // Back to the fixture's folder, which TearDown restores and TestDir removes.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.Root()));

    // Someone else's folder: checked by owner id; as root the folder can really be given away.
    ASSERT_FALSE(PanelFolder().isEmpty());
    QString error;
    // Passing an owner uid that differs from the real one tests the ownership check without
    // needing root.
    EXPECT_FALSE(CheckPrivateFolder(Folder(), ::geteuid() + 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("別のユーザー"))) << error.toStdString();
    if (::geteuid() == 0) {
        // Only root can give the folder to another uid; it is given back to root afterwards so the
        // test leaves no foreign-owned folder.
        ASSERT_EQ(::chown(QFile::encodeName(Folder()).constData(), 65534, 65534), 0);
        EXPECT_TRUE(PanelFolder(&error).isEmpty());
        EXPECT_TRUE(error.contains(QStringLiteral("uid 65534"))) << error.toStdString();
        ASSERT_EQ(::chown(QFile::encodeName(Folder()).constData(), 0, 0), 0);
    }
}

TEST_F(MessagePanelTest, NoTextIsDeliveredThroughARefusedFolder)
{
    Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer")});
    const PanelHandle handle = peer.OpenPanel();
    ASSERT_GT(handle, 0);
    ::chmod(QFile::encodeName(Folder()).constData(), 0777);
    EXPECT_FALSE(DeliverPanelText(handle, QStringLiteral("while open")));
    EXPECT_FALSE(IsPanel(handle));
    ::chmod(QFile::encodeName(Folder()).constData(), 0700);
    EXPECT_TRUE(DeliverPanelText(handle, QStringLiteral("after")));
    EXPECT_EQ(peer.Expect(QStringLiteral("GOT ")), QStringLiteral("after"));
    // The text sent during the refusal never reached the peer, even once the folder was acceptable
    // again.
    EXPECT_FALSE(peer.Lines().join(QLatin1Char('\n')).contains(QStringLiteral("while open")));
}

TEST_F(MessagePanelTest, PanelsOfOneProcessTalkAndAnswerBack)
{
    PanelEndpoint a(QStringLiteral("TApp_MEDIAPlayer"));
    PanelEndpoint b(QStringLiteral("TApp_MediaProperty"));
    ASSERT_TRUE(a.IsOpen()) << a.ErrorText().toStdString();
    ASSERT_TRUE(b.IsOpen());
    EXPECT_GT(a.Handle(), 0);
    EXPECT_GT(b.Handle(), 0);
    EXPECT_NE(a.Handle(), b.Handle());

    QStringList log;
    a.SetTextHandler([&](const QString &t) { log << QStringLiteral("a:") + t; });
    b.SetTextHandler([&](const QString &t) {
        log << QStringLiteral("b:") + t;
        // Delivery is synchronous even inside one process: a's handler runs inside this call, so
        // "a:back" comes before "b done" in the log.
        EXPECT_TRUE(DeliverPanelText(a.Handle(), QStringLiteral("back")));
        log << QStringLiteral("b done");
    });
    EXPECT_TRUE(DeliverPanelText(b.Handle(), QStringLiteral("日本語 🎵 \"q\"")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("b:日本語 🎵 \"q\""), QStringLiteral("a:back"), QStringLiteral("b done")}));

    b.SetStateProvider([] { return PanelState{true, true, QStringLiteral("/x/y.mp3"), 0x2a00007}; });
    // QueryPanel fills its state from the provider set just above.
    const auto id = QueryPanel(b.Handle());
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->className, QStringLiteral("TApp_MediaProperty"));
    EXPECT_EQ(id->processId, qint64(::getpid()));
    EXPECT_TRUE(id->state.minimized);
    EXPECT_EQ(id->state.shownFile, QStringLiteral("/x/y.mp3"));
    EXPECT_EQ(id->state.windowId, 0x2a00007u);  // the top-level window's native id

    const PanelHandle gone = b.Handle();
    {
        PanelEndpoint c(QStringLiteral("TApp_MediaProperty"));
        ASSERT_TRUE(c.IsOpen());
        // c's file is listed while c lives and gone once its scope ends, while b stays listed.
        EXPECT_EQ(ListPanels(QStringLiteral("TApp_MediaProperty")).size(), 2);
    }
    EXPECT_EQ(ListPanels(QStringLiteral("TApp_MediaProperty")).size(), 1);
    EXPECT_TRUE(IsPanel(gone));
    // Handle 0 is never a panel; a failed endpoint reports 0 as its handle.
    EXPECT_FALSE(IsPanel(0));
    EXPECT_FALSE(DeliverPanelText(0, QStringLiteral("nobody")));
}

TEST_F(MessagePanelTest, CrossProcessDeliveryIsSynchronousAndKeepsTheText)
{
    Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer")});
    const PanelHandle handle = peer.OpenPanel();
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(IsPanel(handle));

    const QString text = QStringLiteral("\"/tmp/日本語 🎵 a\"\"b.mp3\" /PLAY\t/VOLUME:50 ");
    EXPECT_TRUE(DeliverPanelText(handle, text));
    EXPECT_EQ(peer.Expect(QStringLiteral("GOT ")), text);

    // The sender waits for the handler.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(DeliverPanelText(handle, QStringLiteral("SLEEP 400")));
    // 390 rather than 400 leaves room for timer granularity.
    EXPECT_GE(clock.elapsed(), 390);

    // A long text goes through whole, and so does the largest a second start hands over:
    // 20,000 paths, about 2 MB.
    const QString big(300000, QChar(u'あ'));
    EXPECT_TRUE(DeliverPanelText(handle, big));
    EXPECT_EQ(peer.Expect(QStringLiteral("GOTSIZE ")), QStringLiteral("%1 %2").arg(big.size()).arg(TextDigest(big)));
    QString handOver;
    for (int i = 0; i < 20000; ++i)
        handOver += QStringLiteral("\"/home/user/音楽/アーティスト %1/アルバム %2/%3 とても長い曲名.flac\" ")
                        .arg(i / 200)
                        .arg(i / 20)
                        .arg(i);
    // Checks that the constructed text is really over 2,000,000 bytes in UTF-16.
    ASSERT_GT(handOver.size() * 2, 2000000);
    EXPECT_TRUE(DeliverPanelText(handle, handOver));
    EXPECT_EQ(peer.Expect(QStringLiteral("GOTSIZE ")),
              QStringLiteral("%1 %2").arg(handOver.size()).arg(TextDigest(handOver)));

    const auto id = QueryPanel(handle);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->className, QStringLiteral("TApp_MEDIAPlayer"));
    EXPECT_EQ(id->processId, peer.Pid());
    // The executable path is reported in canonical form, so the expected value is resolved the
    // same way.
    EXPECT_EQ(id->executablePath, QFileInfo(QStringLiteral(TAVIO_PANEL_PEER)).canonicalFilePath());
    EXPECT_TRUE(id->state.visible);
    EXPECT_EQ(id->state.shownFile, QStringLiteral("/peer/shown file.mp3"));

    EXPECT_TRUE(RequestPanelRaise(handle));
    EXPECT_TRUE(peer.Expect(QStringLiteral("RAISED")).has_value());
}

TEST_F(MessagePanelTest, ReceiverThatSendsBackDoesNotDeadlock)
{
    PanelEndpoint own(QStringLiteral("TApp_MEDIAPlayer"));
    ASSERT_TRUE(own.IsOpen());
    QStringList received;
    own.SetTextHandler([&](const QString &t) { received << t; });

    Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MediaProperty")});
    const PanelHandle handle = peer.OpenPanel();
    ASSERT_GT(handle, 0);
    QElapsedTimer clock;
    clock.start();
    // The peer's handler sends to this process's panel while this call is still waiting for the
    // peer's answer.
    EXPECT_TRUE(DeliverPanelText(handle, QStringLiteral("SENDBACK %1 hello 😀").arg(own.Handle())));
    // If this process could not serve its own panel while waiting, the call would block until a
    // time-out; the bound shows it did not.
    EXPECT_LT(clock.elapsed(), 3000);
    // Handled while the first send was still waiting.
    EXPECT_EQ(received, QStringList{QStringLiteral("hello 😀")});
    EXPECT_EQ(peer.Expect(QStringLiteral("SENT ")), QStringLiteral("1"));
}

TEST_F(MessagePanelTest, HungReceiverThatDiesReleasesTheSenderAtOnce)
{
    Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer")});
    const PanelHandle handle = peer.OpenPanel();
    ASSERT_GT(handle, 0);
    const pid_t pid = pid_t(peer.Pid());
    // The peer is killed at 700 ms while its handler sleeps for 30 s.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ::kill(pid, SIGKILL);
    });
    QElapsedTimer clock;
    clock.start();
    const bool delivered = DeliverPanelText(handle, QStringLiteral("SLEEP 30000"));
    const qint64 waited = clock.elapsed();
    killer.join();
    EXPECT_FALSE(delivered);
    EXPECT_GE(waited, 650); // waited while the receiver lived
    EXPECT_LT(waited, 3000); // and no longer
    peer.WaitEnd(3000);

    // Its socket file stayed behind; the next look at it removes it.
    EXPECT_EQ(ListPanels(QStringLiteral("TApp_MEDIAPlayer")).size(), 1);
    EXPECT_FALSE(IsPanel(handle));
    EXPECT_TRUE(ListPanels().isEmpty());
    EXPECT_FALSE(DeliverPanelText(handle, QStringLiteral("late")));
}

TEST_F(MessagePanelTest, DeliveryWithATimeLimitPassesOverAHungReceiverAndLeavesBothSidesWell)
{
    PanelEndpoint own(QStringLiteral("TApp_MediaProperty"));
    ASSERT_TRUE(own.IsOpen());
    QStringList received;
    own.SetTextHandler([&](const QString &t) { received << t; });
    Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer")});
    const PanelHandle handle = peer.OpenPanel();
    ASSERT_GT(handle, 0);

    // A handler that does not return in time, and a process that does not run at all.
    struct Case {
        const char *what;
        bool stopped;
        QString text;
    };
    // A handler that sleeps past the limit, and a process stopped with SIGSTOP that cannot run at
    // all.
    const Case cases[] = {
        {"handler busy", false, QStringLiteral("SLEEP 2500")},
        {"process stopped", true, QStringLiteral("while stopped")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stopped)
            ::kill(pid_t(peer.Pid()), SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        // A 400 ms limit, so the call must return between about 380 and 1500 ms.
        EXPECT_FALSE(DeliverPanelText(handle, c.text, 400));
        EXPECT_GE(clock.elapsed(), 380);
        EXPECT_LT(clock.elapsed(), 1500);
        EXPECT_TRUE(IsPanel(handle));  // hung, not gone
        // The sender's own panel still takes texts.
        EXPECT_TRUE(DeliverPanelText(own.Handle(), QStringLiteral("own")));
        if (c.stopped)
            ::kill(pid_t(peer.Pid()), SIGCONT);
        // The receiver gets the text when it comes to it, and takes the next one as usual.
        EXPECT_EQ(peer.Expect(QStringLiteral("GOT "), 10000), c.text);
        EXPECT_TRUE(DeliverPanelText(handle, QStringLiteral("next")));
        EXPECT_EQ(peer.Expect(QStringLiteral("GOT ")), QStringLiteral("next"));
    }
    EXPECT_EQ(received, (QStringList{QStringLiteral("own"), QStringLiteral("own")}));
}

TEST_F(MessagePanelTest, IdentityQueryOfAHungPanelGivesUpAtItsTimeOut)
{
    Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MediaProperty")});
    const PanelHandle handle = peer.OpenPanel();
    ASSERT_GT(handle, 0);
    // Checks that a 500 ms limit is enough for an idle panel, so the failure below is caused by
    // the hang.
    ASSERT_TRUE(QueryPanel(handle, 500).has_value()); // a live, idle panel answers in time

    // HANG answers first and then blocks the peer's event loop, so this send succeeds but the next
    // request is not served for 2.5 s.
    ASSERT_TRUE(DeliverPanelText(handle, QStringLiteral("HANG 2500")));
    // Waits until the hang has begun, so the query below really meets it.
    ASSERT_TRUE(peer.Expect(QStringLiteral("HANGING")).has_value()); // it has begun to hang
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(QueryPanel(handle, 500).has_value());
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(IsPanel(handle)); // hung, not gone

    // Without a time-out the query waits for the hung panel and gets its answer.
    const auto id = QueryPanel(handle);
    // The query started right after HANGING and had to wait out most of the 2500 ms hang; 1900
    // leaves margin.
    EXPECT_GE(clock.elapsed(), 1900);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->processId, peer.Pid());
}

TEST_F(MessagePanelTest, IdleConnectionsNeitherShutOutATextNorKeepTheReceiverBusy)
{
    struct Case {
        const char *what;
        int spare; // descriptors the receiver may open beyond those it has
    };
    // With 1000 spare descriptors the panel's own connection limit binds first; with 12 the
    // process runs out of descriptors before that.
    const Case cases[] = {
        {"more idle connections than a panel holds", 1000},
        {"more idle connections than the receiver has descriptors", 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString spare = QStringLiteral("spare=%1").arg(c.spare);
        Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer"), spare});
        const PanelHandle handle = peer.OpenPanel();
        ASSERT_GT(handle, 0);
        // Taken after the panel opened, so it counts only the descriptors the peer already had.
        const qsizetype baseline = OpenDescriptors(peer.Pid());
        const QString path = PanelPath(handle);

        // Connections that never send anything, as fast as the receiver's backlog takes them.
        std::vector<int> idle;
        QElapsedTimer clock;
        clock.start();
        while (idle.size() < 300 && clock.elapsed() < 3000) {
            const int fd = ConnectRaw(path, true);
            if (fd >= 0)
                idle.push_back(fd);
            else
                ::poll(nullptr, 0, 2); // backlog full: give the receiver a moment
        }
        EXPECT_GT(idle.size(), 100u);
        // Polls for up to 5 s until the peer holds no more than maxConnections descriptors beyond
        // its baseline; the excess idle connections must be let go.
        EXPECT_TRUE(WaitServingPanels(
            [&] { return OpenDescriptors(peer.Pid()) <= baseline + CurrentPanelLimits().maxConnections; }, 5000))
            << OpenDescriptors(peer.Pid()) - baseline << " connections held";

        // Nothing is left for the receiver to do: it waits, it does not spin.
        const qint64 before = CpuTicks(peer.Pid());
        WaitServingPanels([] { return false; }, 1000);
        // During a 1 s wait the peer may use less than a quarter of a second of CPU.
        EXPECT_LT(CpuTicks(peer.Pid()) - before, ::sysconf(_SC_CLK_TCK) / 4);

        // A real sender gets through at once.
        Watchdog watchdog(peer.Pid(), 15000);
        clock.restart();
        EXPECT_TRUE(DeliverPanelText(handle, QStringLiteral("through the crowd")));
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(peer.Expect(QStringLiteral("GOT ")), QStringLiteral("through the crowd"));
        // Closed at the end of each case, before the next case starts a new peer.
        for (int fd : idle)
            ::close(fd);
    }
}

TEST_F(MessagePanelTest, ConnectionThatStallsInTheMiddleOfATextIsDropped)
{
    Peer peer(QStringLiteral(TAVIO_PANEL_PEER),
              {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer"), QStringLiteral("stall=400")});
    const PanelHandle handle = peer.OpenPanel();
    ASSERT_GT(handle, 0);
    const int fd = ConnectRaw(PanelPath(handle));
    ASSERT_GE(fd, 0);
    // The header promises 2000 bytes but only 1000 follow, so the text stalls halfway.
    const QByteArray half = TextHeader(2000) + QByteArray(1000, 'x');
    ASSERT_EQ(::send(fd, half.constData(), size_t(half.size()), MSG_NOSIGNAL), half.size());
    QElapsedTimer clock;
    clock.start();

    // Others are served meanwhile.
    EXPECT_TRUE(DeliverPanelText(handle, QStringLiteral("meanwhile")));
    EXPECT_EQ(peer.Expect(QStringLiteral("GOT ")), QStringLiteral("meanwhile"));

    // Dropped once it has brought nothing for the stall time, not before.
    pollfd p{fd, POLLIN, 0};
    // POLLIN fires when the peer closes its end of the connection.
    EXPECT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_LT(clock.elapsed(), 3000);
    char byte = 0;
    // 0 for an orderly close or -1 for a reset; in both cases no answer byte arrived.
    EXPECT_LE(::recv(fd, &byte, 1, MSG_DONTWAIT), 0); // closed, no answer
    ::close(fd);

    EXPECT_TRUE(DeliverPanelText(handle, QStringLiteral("later")));
    EXPECT_EQ(peer.Expect(QStringLiteral("GOT ")), QStringLiteral("later"));
    // Only the two complete texts were handled; the half-sent one never reached the handler.
    EXPECT_EQ(peer.Lines().filter(QStringLiteral("GOT")),
              (QStringList{QStringLiteral("GOT meanwhile"), QStringLiteral("GOT later")}));
}

TEST_F(MessagePanelTest, OversizedTextIsRefusedWhileTheEventLoopGoesOn)
{
    PanelEndpoint own(QStringLiteral("TApp_MEDIAPlayer"));
    ASSERT_TRUE(own.IsOpen());
    QList<qsizetype> received; // the lengths of the texts handled
    own.SetTextHandler([&](const QString &t) { received << t.size(); });
    // This process's own limit, since the receiving panel lives in this process.
    const qint64 limit = CurrentPanelLimits().maxRequestBytes;
    const QString path = PanelPath(own.Handle());

    // Another process pours in a text two bytes over the limit as fast as the socket takes it,
    // while a timer of this process ticks.
    const int fd = ConnectRaw(path);
    ASSERT_GE(fd, 0);
    std::atomic<bool> finished{false};
    qint64 sent = 0;
    std::thread sender([&] {
        // The header announces limit+2 bytes, two more than a panel accepts.
        const QByteArray data = TextHeader(quint32(limit + 2)) + QByteArray(limit + 2, 'a');
        while (sent < data.size()) {
            // Sent in 1 MiB slices; a send blocks while the socket is full, which is why the loop
            // below must keep serving.
            const qint64 piece = std::min<qint64>(data.size() - sent, 1 << 20);
            const ssize_t n = ::send(fd, data.constData() + sent, size_t(piece), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        finished = true;
    });
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    // Records the longest gap between 10 ms ticks; refusing the big text must not block the event
    // loop for 500 ms or more.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    sinceTick.start();
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    // The event loop serves this process's panel while the other thread pours data in.
    while (!finished && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ::shutdown(fd, SHUT_RDWR); // a sender still waiting for room gives up
    sender.join();
    ::close(fd);
    WaitServingPanels([] { return false; }, 100); // a request that did get through would be handled by now
    tick.stop();
    EXPECT_TRUE(received.isEmpty());
    // The receiver closed the connection before even limit bytes had gone through.
    EXPECT_LT(sent, limit); // cut off, not read to its end
    EXPECT_LT(longestGap, 500);

    // Such a text is not sent either, not even to a panel of this process.
    EXPECT_FALSE(DeliverPanelText(own.Handle(), QString(limit / 2 + 1, QChar(u'a'))));
    EXPECT_TRUE(received.isEmpty());

    // The panel goes on taking texts from other processes.
    Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MediaProperty")});
    const PanelHandle handle = peer.OpenPanel();
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(DeliverPanelText(handle, QStringLiteral("SENDBACK %1 after").arg(own.Handle())));
    // Only "after", 5 characters, arrived; nothing from the oversized attempts was handled.
    EXPECT_EQ(received, QList<qsizetype>{5});
}

TEST_F(MessagePanelTest, DeadPanelFileIsRemoved)
{
    ASSERT_FALSE(PanelFolder().isEmpty());
    // The handle is the number in the file name, so 12345 names this stale file.
    const QString stale = Folder() + QStringLiteral("/12345.TApp_MEDIAPlayer");
    MakeStaleSocket(stale);
    ASSERT_EQ(ListPanels().size(), 1);
    // Each of DeliverPanelText, QueryPanel and IsPanel removes a file that refuses connections;
    // the file is remade before each one.
    EXPECT_FALSE(DeliverPanelText(12345, QStringLiteral("to the dead")));
    EXPECT_FALSE(QFileInfo::exists(stale));

    MakeStaleSocket(stale);
    EXPECT_FALSE(QueryPanel(12345).has_value());
    EXPECT_FALSE(QFileInfo::exists(stale));

    MakeStaleSocket(stale);
    EXPECT_FALSE(IsPanel(12345));
    EXPECT_FALSE(QFileInfo::exists(stale));
}

TEST_F(MessagePanelTest, PanelBeingOpenedIsNeverTakenForDead)
{
    // Another process probes every panel it lists (as a broadcast or a search for a running
    // player does) while panels are being opened: none may lose its file to the probe.
    ASSERT_FALSE(PanelFolder().isEmpty());
    // The peer opens and closes 3000 panels one after another and counts any whose file was
    // missing right after opening.
    Peer churn(QStringLiteral(TAVIO_PANEL_PEER),
               {QStringLiteral("churn"), QStringLiteral("TApp_MEDIAPlayer"), QStringLiteral("3000")});
    int probes = 0;
    QElapsedTimer clock;
    clock.start();
    // WaitEnd(0) checks without waiting; the loop stops when the peer ends, or after 60 s.
    while (!churn.WaitEnd(0) && clock.elapsed() < 60000)
        for (const PanelEntry &e : ListPanels(QStringLiteral("TApp_MEDIAPlayer")))
            IsPanel(e.handle), ++probes;
    const std::optional<QString> lost = churn.Expect(QStringLiteral("LOST "));
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->toStdString(), "0") << "panels lost to " << probes << " probes";
}

TEST_F(MessagePanelTest, EnumerationByClassName)
{
    Peer p1(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MEDIAPlayer")});
    Peer p2(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MediaProperty")});
    const PanelHandle h1 = p1.OpenPanel();
    const PanelHandle h2 = p2.OpenPanel();
    PanelEndpoint own(QStringLiteral("TApp_MEDIAPlayer"));
    ASSERT_GT(h1, 0);
    ASSERT_GT(h2, 0);
    // Files that are not panels are passed over.
    QFile junk(Folder() + QStringLiteral("/dgdo19dkg?Idodxx.lock"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    QFile notSocket(Folder() + QStringLiteral("/77.TApp_MEDIAPlayer"));
    ASSERT_TRUE(notSocket.open(QIODevice::WriteOnly));

    const auto players = ListPanels(QStringLiteral("TApp_MEDIAPlayer"));
    ASSERT_EQ(players.size(), 2);
    // Entries are listed in ascending order of handle.
    EXPECT_LT(players[0].handle, players[1].handle);
    QList<PanelHandle> handles{players[0].handle, players[1].handle};
    EXPECT_TRUE(handles.contains(h1));
    EXPECT_TRUE(handles.contains(own.Handle()));
    const auto properties = ListPanels(QStringLiteral("TApp_MediaProperty"));
    ASSERT_EQ(properties.size(), 1);
    EXPECT_EQ(properties[0].handle, h2);
    // Without a class name, every panel of every class is listed.
    EXPECT_EQ(ListPanels().size(), 3);
}

TEST_F(MessagePanelTest, InstanceLockIsHeldUntilItsProcessEnds)
{
    const QString name = QStringLiteral("dgdo19dkg?Idodxx");
    {
        Peer holder(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("lock"), name});
        ASSERT_EQ(holder.Expect(QStringLiteral("LOCK ")), QStringLiteral("acquired"));
        EXPECT_TRUE(InstanceLockHeld(name));
        EXPECT_EQ(AcquireInstanceLock(name), InstanceLockResult::HeldElsewhere);
        // The lock is a "<name>.lock" file in the panel folder.
        EXPECT_TRUE(QFileInfo::exists(Folder() + QStringLiteral("/dgdo19dkg?Idodxx.lock")));
        // Killing the holder skips any cleanup, so the release comes from the process ending.
        holder.Kill();
    }
    EXPECT_FALSE(InstanceLockHeld(name));
    EXPECT_EQ(AcquireInstanceLock(name), InstanceLockResult::Acquired);
    // A second acquisition by the holding process still reports Acquired.
    EXPECT_EQ(AcquireInstanceLock(name), InstanceLockResult::Acquired);
    EXPECT_TRUE(InstanceLockHeld(name));
    Peer second(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("lock"), name});
    EXPECT_EQ(second.Expect(QStringLiteral("LOCK ")), QStringLiteral("held"));
    // A name with a slash is refused outright.
    EXPECT_EQ(AcquireInstanceLock(QStringLiteral("a/b")), InstanceLockResult::Failed);
}

TEST_F(MessagePanelTest, ScopedLockWaitsForItsHolderAndIsReleasedWithIt)
{
    const QString name = QStringLiteral("work");
    {
        Peer holder(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("lock"), name});
        ASSERT_EQ(holder.Expect(QStringLiteral("LOCK ")), QStringLiteral("acquired"));
        QElapsedTimer clock;
        clock.start();
        // Gives up after its wait of 300 ms while the helper holds the lock.
        EXPECT_FALSE(ScopedNamedLock(name, 300).IsHeld());
        EXPECT_GE(clock.elapsed(), 300);
        // Got as soon as the holder lets go, within the wait.
        std::thread killer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(pid_t(holder.Pid()), SIGKILL);
        });
        // The holder dies at about 200 ms, inside this 5000 ms wait, and the lock is taken then.
        EXPECT_TRUE(ScopedNamedLock(name, 5000).IsHeld());
        killer.join();
    }
    // Another thread of this process is another holder; the lock goes with the object.
    {
        ScopedNamedLock first(name, 0);
        ASSERT_TRUE(first.IsHeld());
        EXPECT_TRUE(InstanceLockHeld(name));
        bool other = true;
        // Even in this same process, another thread cannot take the lock within 50 ms while first
        // holds it.
        std::thread([&] { other = ScopedNamedLock(name, 50).IsHeld(); }).join();
        EXPECT_FALSE(other);
    }
    // Released when first is destroyed at the end of its scope.
    EXPECT_FALSE(InstanceLockHeld(name));
    EXPECT_FALSE(ScopedNamedLock(QStringLiteral("a/b"), 0).IsHeld());
}

// The next line of the process's output that starts with prefix; nothing when none comes in time.
std::optional<QString> ReadLine(QProcess &p, const QString &prefix, int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (p.canReadLine()) {
            // chopped(1) drops the newline; lines without the prefix are read and thrown away.
            const QString line = QString::fromUtf8(p.readLine()).chopped(1);
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        const int left = ms - int(clock.elapsed());
        if (left <= 0 || p.state() == QProcess::NotRunning)
            return std::nullopt;
        // Waits in slices of at most 50 ms, so a process that has ended is noticed on the next
        // pass.
        p.waitForReadyRead(std::min(left, 50));
    }
}

TEST(TerminationSignals, ReachTheEventLoopOnceAndASecondOneEndsTheProcess)
{
    EnsureApp();
    struct Case {
        const char *what;
        int ignoredFromStart; // 0, or a signal ignored as a job started with nohup or in the background has it
        int first;            // handed to the program
        int second;           // ends it
    };
    const Case cases[] = {
        {"SIGTERM, then SIGINT", 0, SIGTERM, SIGINT},
        {"SIGINT, then SIGINT", 0, SIGINT, SIGINT},
        {"SIGHUP (the terminal closed), then SIGTERM", 0, SIGHUP, SIGTERM},
        {"SIGINT ignored from the start", SIGINT, SIGTERM, SIGTERM},
        {"SIGHUP ignored from the start (nohup)", SIGHUP, SIGTERM, SIGTERM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (const int ignored = c.ignoredFromStart)
            p.setChildProcessModifier([ignored] { ::signal(ignored, SIG_IGN); });
        p.start(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("signals")});
        ASSERT_TRUE(ReadLine(p, QStringLiteral("READY"), 10000).has_value());
        const pid_t pid = pid_t(p.processId());
        if (c.ignoredFromStart) {
            ::kill(pid, c.ignoredFromStart);
            EXPECT_FALSE(ReadLine(p, QStringLiteral("SIGNAL "), 300).has_value());
            EXPECT_EQ(p.state(), QProcess::Running);
        }
        ::kill(pid, c.first);
        EXPECT_EQ(ReadLine(p, QStringLiteral("SIGNAL "), 5000), QString::number(c.first));
        // The handler did not end it: the program decides.
        EXPECT_FALSE(p.waitForFinished(300));
        ::kill(pid, c.second);
        ASSERT_TRUE(p.waitForFinished(5000));
        // CrashExit because the second signal's default action terminated the process.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit); // ended by the signal itself
    }
}

} // namespace
