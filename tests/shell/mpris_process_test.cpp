// The desktop's media controls, as a desktop drives them: the real program on a bus of the
// test's own plays a list of tagged MP3 files, and the test is the desktop's panel.
#include "platform/messagepanel.h"
#include "support/mediafixtures.h"
#include "support/peerprocess.h"
#include "support/playerwindowfixture.h"
#include "support/privatebus.h"
#include "support/waits.h"
#include "tags/id3fixtures.h"
#include "widgets/mymessagepanel.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QImage>
#include <QProcess>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The path of the program under test, supplied by the build.
const QString kExe = QStringLiteral(TAVIO_EXECUTABLE);
// The bus name the player is expected to take, and the MPRIS object path and interface names.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tavio");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Used both to size the generated audio and to check the announced length.
constexpr int kSeconds = 60;  // each file's length

// A map that came over the bus, whichever form the connection handed it in.
QVariantMap AsMap(const QVariant &v)
{
    // A nested map from the bus often arrives as an unconverted QDBusArgument, which qdbus_cast
    // turns into a map.
    if (v.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

// A 16×16 single-color PNG; the cover written to the cache must match these bytes exactly.
QByteArray PngPicture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// An MP3 of kSeconds with an ID3v2.4 tag (UTF-8 texts) and, when given, a front cover.
QString TaggedMp3(const TestDir &dir, const QString &name, const QString &title, const QString &artist,
                  const QString &album, const QByteArray &png = QByteArray())
{
    const QString raw = dir.Path(name + QStringLiteral(".raw"));
    // Buffers of 1024 samples: 60 × 44100 / 1024 = 2583 by integer division, plus 1 makes 2584
    // buffers, or 2646016 samples, just over 60 s.
    if (!MakeMediaFile(raw, Words(QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=1024 freq=440 ! "
                                                 "audio/x-raw,rate=44100,channels=2 ! lamemp3enc target=bitrate cbr=true bitrate=128")
                                      .arg(kSeconds * 44100 / 1024 + 1))))
        return QString();
    // Text encoding 3 is UTF-8 in ID3v2.4.
    QByteArray frames = id3::Frame24("TIT2", id3::Text(3, title.toUtf8())) +
                        id3::Frame24("TPE1", id3::Text(3, artist.toUtf8())) +
                        id3::Frame24("TALB", id3::Text(3, album.toUtf8()));
    if (!png.isEmpty())
        frames += id3::Frame24("APIC", QByteArray(1, '\0') + "image/png" + QByteArray(1, '\0') + char(3) +
                                           QByteArray(1, '\0') + png);
    // The tag is prepended to the raw MP3 stream.
    return dir.Write(name, id3::Tag(4, frames) + TestDir::Read(raw));
}

// What the player says on the bus: every PropertiesChanged and Seeked, in order.
class BusListener : public QObject {
    Q_OBJECT
public:
    // Each PropertiesChanged as its interface and changed map, in arrival order.
    QList<QPair<QString, QVariantMap>> changes;
    // Each Seeked position, in microseconds.
    QList<qlonglong> seeks;

    // The last announced value of a property since index, or an invalid value.
    QVariant Announced(const QString &name, qsizetype since = 0) const
    {
        // Later announcements override earlier ones; since lets a caller ignore anything recorded
        // before a mark.
        QVariant last;
        for (qsizetype i = since; i < changes.size(); ++i)
            if (changes[i].second.contains(name))
                last = changes[i].second.value(name);
        return last;
    }
public Q_SLOTS:
    // The signature must match the string given to SLOT when connecting.
    void PropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        changes.append({interface, changed});
    }
    void Seeked(qlonglong position) { seeks.append(position); }
};

class MprisProcessTest : public ::testing::Test {
protected:
    // The test acts as the desktop on a private bus and talks to the player, which runs as a
    // separate process.
    static void SetUpTestSuite() { EnsureTestApp(); }

    void SetUp() override
    {
        // The cover cache goes under the test's home, and message boxes are logged to a file that
        // must stay empty.
        m_home.env.SetPath("XDG_CACHE_HOME", m_home.home.Path(QStringLiteral("cache")));
        m_home.env.SetPath("TAVIO_MSGBOX_LOG", m_home.home.Path(QStringLiteral("boxes.log")));
    }
    void TearDown() override
    {
        // A player still running after a failed test is killed so it does not outlive the test.
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished();
        }
    }

    void Start(const QStringList &args)
    {
        // Merged channels let Output() see what the player writes to stderr.
        m_player.setProcessChannelMode(QProcess::MergedChannels);
        m_player.start(kExe, args);
        ASSERT_TRUE(m_player.waitForStarted());
    }

    QDBusMessage Call(const QString &interface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        call.setArguments(args);
        // Blocking call with a 10 s timeout on the test's own connection.
        return m_bus.call(call, QDBus::Block, 10000);
    }
    QVariant Get(const QString &name, const QString &interface = kPlayer)
    {
        // An error reply or empty reply gives an invalid QVariant; otherwise the QDBusVariant is
        // unwrapped.
        const QDBusMessage reply = Call(kProperties, QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QVariant();
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    bool Set(const QString &name, const QVariant &value)
    {
        // Properties.Set takes its value wrapped in a variant; true only for a normal reply.
        return Call(kProperties, QStringLiteral("Set"), {kPlayer, name, QVariant::fromValue(QDBusVariant(value))}).type() ==
               QDBusMessage::ReplyMessage;
    }
    // MPRIS positions are in microseconds.
    double PositionSeconds() { return Get(QStringLiteral("Position")).toLongLong() / 1e6; }
    QVariantMap Metadata() { return AsMap(Get(QStringLiteral("Metadata"))); }
    bool WaitFor(const std::function<bool()> &done) { return WaitServingPanels(done, kLoadedWaitMs); }
    QString Output() { return QString::fromUtf8(m_player.readAll()); }

    PlayerTestHome m_home;
    TestDir m_files;
    QProcess m_player;
    // Not connected until the test connects it to the private bus.
    QDBusConnection m_bus{QString()};
};

TEST_F(MprisProcessTest, DesktopShowsAndControlsThePlayer)
{
    PrivateBus bus;
    // Without a dbus-daemon the test is skipped.
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    // The player inherits the private bus address through its environment.
    m_home.env.Set("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
    m_bus = QDBusConnection::connectToBus(bus.address, QStringLiteral("mpris-desktop"));
    ASSERT_TRUE(m_bus.isConnected());

    const QByteArray cover = PngPicture();
    const QString first = TaggedMp3(m_files, QStringLiteral("one.mp3"), QStringLiteral("朝の歌"), QStringLiteral("歌手 一"),
                                    QStringLiteral("アルバム"), cover);
    const QString second = TaggedMp3(m_files, QStringLiteral("two.mp3"), QStringLiteral("Second Song"),
                                     QStringLiteral("Someone"), QStringLiteral("Other"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    BusListener heard;
    // Subscribed before the start, so the opening's own announcements are recorded; Seeked belongs
    // to the Player interface, PropertiesChanged to Properties.
    for (const char *signal : {"PropertiesChanged", "Seeked"}) {
        const QString name = QString::fromLatin1(signal);
        const QString interface = name == QLatin1String("Seeked") ? kPlayer : kProperties;
        const char *slot = name == QLatin1String("Seeked") ? SLOT(Seeked(qlonglong))
                                                           : SLOT(PropertiesChanged(QString, QVariantMap, QStringList));
        // An empty service matches any sender on the bus.
        ASSERT_TRUE(m_bus.connect(QString(), kPath, interface, name, &heard, slot));
    }

    Start({first, second});
    // On failure the player's output is printed to show why it did not register.
    ASSERT_TRUE(WaitFor([&] { return m_bus.interface()->isServiceRegistered(kService).value(); })) << Output().toStdString();
    ASSERT_TRUE(WaitFor([&] { return Get(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing"); }));

    // The root interface names the program and its entry.
    EXPECT_EQ(Get(QStringLiteral("Identity"), kRoot).toString(), QStringLiteral("tavio"));
    EXPECT_EQ(Get(QStringLiteral("DesktopEntry"), kRoot).toString(), QStringLiteral("tavio"));
    EXPECT_TRUE(Get(QStringLiteral("SupportedMimeTypes"), kRoot).toStringList().contains(QStringLiteral("audio/mpeg")));

    // Metadata: the tags, the length, the file and its cover written to the cache.
    const QVariantMap meta = Metadata();
    EXPECT_EQ(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("朝の歌"));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("歌手 一")});
    EXPECT_EQ(meta.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("アルバム"));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:url")).toString(), QUrl::fromLocalFile(first).toString(QUrl::FullyEncoded));
    EXPECT_NEAR(meta.value(QStringLiteral("mpris:length")).toLongLong() / 1e6, kSeconds, 0.5);
    const QString trackId = meta.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    EXPECT_TRUE(trackId.startsWith(QStringLiteral("/tavio/"))) << trackId.toStdString();
    const QUrl art(meta.value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(art.isLocalFile()) << art.toString().toStdString();
    EXPECT_TRUE(art.toLocalFile().startsWith(m_home.home.Path(QStringLiteral("cache"))));
    EXPECT_EQ(TestDir::Read(art.toLocalFile()), cover);

    // PlayPause toggles, and the change is announced.
    Call(kPlayer, QStringLiteral("PlayPause"));
    // Both the announcement and the property itself must show the pause.
    ASSERT_TRUE(WaitFor([&] { return heard.Announced(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Paused"); }));
    EXPECT_EQ(Get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    Call(kPlayer, QStringLiteral("PlayPause"));
    ASSERT_TRUE(WaitFor([&] { return Get(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing"); }));

    // Seek moves the position and says where it went; a seek past the end stops inside the file.
    Call(kPlayer, QStringLiteral("Pause"));
    const double before = PositionSeconds();
    // Baseline count, so later checks count only new Seeked signals.
    const qsizetype seeks = heard.seeks.size();  // the opening's start from the beginning is one
    // Seek is relative: +20 s from the paused position.
    Call(kPlayer, QStringLiteral("Seek"), {qlonglong(20'000'000)});
    ASSERT_TRUE(WaitFor([&] { return heard.seeks.size() == seeks + 1; }));
    EXPECT_NEAR(heard.seeks.last() / 1e6, before + 20, 0.5);
    EXPECT_NEAR(PositionSeconds(), before + 20, 0.5);
    // −1000 s would go before the start, so the position stops at 0.
    Call(kPlayer, QStringLiteral("Seek"), {qlonglong(-1000'000'000)});
    ASSERT_TRUE(WaitFor([&] { return heard.seeks.size() == seeks + 2; }));
    EXPECT_EQ(heard.seeks.last(), 0);

    // SetPosition with an entry that is not the current one, or outside the file, does nothing.
    Call(kPlayer, QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/tavio/track/999999"))),
                                                  qlonglong(30'000'000)});
    // 600 s lies past the 60 s file, so only the third call seeks; a 300 ms wait then shows no
    // extra Seeked arrives late.
    Call(kPlayer, QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(trackId)), qlonglong(600'000'000)});
    Call(kPlayer, QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(trackId)), qlonglong(30'000'000)});
    ASSERT_TRUE(WaitFor([&] { return heard.seeks.size() == seeks + 3; }));
    EXPECT_NEAR(PositionSeconds(), 30, 0.5);
    QTest::qWait(300);
    EXPECT_EQ(heard.seeks.size(), seeks + 3);

    // Settings from the desktop change the player: the volume as the volume bar, the rate as
    // the nearest menu rate, random play and the repeat mode as their commands.
    struct Setting {
        const char *name;
        QVariant set;
        QVariant shown;
    };
    // What is set and what Get should then show: 1.45 becomes the nearest menu rate 1.5; Rate 0
    // and 20 are ignored; LoopStatus None leaves Track.
    const Setting settings[] = {
        {"Volume", 0.3, 0.3},
        {"Rate", 1.45, 1.5},
        {"Shuffle", true, true},
        {"LoopStatus", QStringLiteral("Track"), QStringLiteral("Track")},
        {"LoopStatus", QStringLiteral("None"), QStringLiteral("Track")},  // no mode without repeat
        {"Rate", 0.0, 1.5},                                               // ignored
        {"Rate", 20.0, 1.5},                                              // ignored
        {"LoopStatus", QStringLiteral("Playlist"), QStringLiteral("Playlist")},
    };
    for (const Setting &s : settings) {
        const QString name = QString::fromLatin1(s.name);
        EXPECT_TRUE(Set(name, s.set)) << s.name;
        EXPECT_TRUE(WaitFor([&] { return Get(name) == s.shown; })) << s.name << " " << Get(name).toString().toStdString();
    }

    // The player's own changes (here command words from another start) are announced too.
    const platform::PanelHandle panel = platform::ListPanels(QStringLiteral("TApp_MEDIAPlayer")).value(0).handle;
    ASSERT_GT(panel, 0);
    // Marks the count, so Announced looks only at changes made after this point.
    const qsizetype mark = heard.changes.size();
    // Expected: volume 70 → 0.7, rate 2 → 2.0, random off, and a fourth Seeked at 10 s.
    EXPECT_TRUE(SendPanelText(QStringLiteral("/VOLUME:70 /RATE:2 /RANDOM:OFF /SEEKSEC:10"), panel));
    EXPECT_TRUE(WaitFor([&] {
        return heard.Announced(QStringLiteral("Volume"), mark) == QVariant(0.7) &&
               heard.Announced(QStringLiteral("Rate"), mark) == QVariant(2.0) &&
               heard.Announced(QStringLiteral("Shuffle"), mark) == QVariant(false) && heard.seeks.size() == seeks + 4;
    }));
    EXPECT_NEAR(heard.seeks.last() / 1e6, 10, 0.01);

    // Next: the second file's metadata; the first one's id is stale now.
    Call(kPlayer, QStringLiteral("Next"));
    ASSERT_TRUE(WaitFor([&] {
        return AsMap(heard.Announced(QStringLiteral("Metadata"), mark)).value(QStringLiteral("xesam:title")) ==
               QStringLiteral("Second Song");
    }));
    const QVariantMap next = Metadata();
    EXPECT_EQ(next.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Someone")});
    // The new entry gets a new track id, so the first one's id no longer matches.
    EXPECT_NE(next.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(), trackId);
    EXPECT_FALSE(next.contains(QStringLiteral("mpris:artUrl")));  // no cover, none beside it

    // Only local files are opened from an address.
    EXPECT_EQ(Call(kPlayer, QStringLiteral("OpenUri"), {QStringLiteral("https://example.com/a.mp3")}).type(),
              QDBusMessage::ErrorMessage);
    EXPECT_TRUE(Get(QStringLiteral("CanGoNext")).toBool());  // two entries

    // Stop does what the stop key does: the media closes.
    Call(kPlayer, QStringLiteral("Stop"));
    EXPECT_TRUE(WaitFor([&] { return heard.Announced(QStringLiteral("PlaybackStatus"), mark) == QVariant(QStringLiteral("Stopped")); }));

    // Quit closes it as the user would: settings written, exit code 0.
    Call(kRoot, QStringLiteral("Quit"));
    ASSERT_TRUE(WaitFor([&] { return m_player.state() == QProcess::NotRunning; }));
    EXPECT_EQ(m_player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_player.exitCode(), 0);
    EXPECT_FALSE(TestDir::Read(m_home.home.Path(QStringLiteral("tavio.ini"))).isEmpty());
    EXPECT_EQ(TestDir::Read(m_home.home.Path(QStringLiteral("boxes.log"))), QByteArray());
}

TEST_F(MprisProcessTest, WithoutASessionBusThePlayerRunsAndSaysSo)
{
    // An address with no bus behind it.
    m_home.env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavio-test-bus");
    const QString clip = MediaFixtures::Get().Path(QStringLiteral("a.mp3"));
    ASSERT_FALSE(clip.isEmpty());
    Start({clip});
    // A listed panel shows the program is running even without media controls.
    ASSERT_TRUE(WaitFor([] { return !platform::ListPanels(QStringLiteral("TApp_MEDIAPlayer")).isEmpty(); }));
    ::kill(pid_t(m_player.processId()), SIGTERM);
    ASSERT_TRUE(m_player.waitForFinished(kLoadedWaitMs));
    EXPECT_EQ(m_player.exitCode(), 0);
    EXPECT_TRUE(Output().contains(QStringLiteral("no media controls on the session bus")));
}

} // namespace

#include "mpris_process_test.moc"
