// Media details over files made at test time: the established attribute names and where their
// values come from, GStreamer's own tags after them, values that must never show raw bytes or
// run on without end, and the failures the property window reports as unsupported files.
#include "engine/mediadetails.h"

#include "support/mediafixtures.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

using engine::DiscoverMediaDetails;
using engine::TMyMediaDetails;

namespace {

QString Value(const TMyMediaDetails &d, const QString &name)
{
    for (const auto &a : d.attributes)
        if (a.name == name)
            return a.value;
    return QString();
}

int IndexOf(const TMyMediaDetails &d, const QString &name)
{
    for (int i = 0; i < d.attributes.size(); ++i)
        if (d.attributes.at(i).name == name)
            return i;
    return -1;
}

int Count(const TMyMediaDetails &d, const QString &name)
{
    int n = 0;
    for (const auto &a : d.attributes)
        n += a.name == name;
    return n;
}

// ID3v2.3 pieces.
QByteArray BigEndian32(quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray Frame(const char *id, const QByteArray &body)
{
    return QByteArray(id, 4) + BigEndian32(quint32(body.size())) + QByteArray(2, '\0') + body;
}

// UTF-16 with a byte-order mark (encoding 1), the terminator left to the caller.
QByteArray Utf16(const QString &text)
{
    QByteArray b("\xFF\xFE", 2);
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

QByteArray TextFrame(const char *id, const QString &text)
{
    return Frame(id, QByteArray(1, '\1') + Utf16(text));
}

QByteArray CommentFrame(const QString &text)
{
    return Frame("COMM", QByteArray(1, '\1') + "jpn" + Utf16(QString()) + QByteArray(2, '\0') + Utf16(text));
}

QByteArray Id3v23(const QByteArray &frames)
{
    const quint32 size = quint32(frames.size());
    QByteArray head("ID3\x03\x00\x00", 6);
    const char syncsafe[4] = {char((size >> 21) & 0x7F), char((size >> 14) & 0x7F), char((size >> 7) & 0x7F),
                              char(size & 0x7F)};
    head += QByteArray(syncsafe, 4);
    return head + frames;
}

class MediaDetailsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_dir = new TestDir; }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Three seconds of MP3 at a constant 128 kbit/s with the given ID3v2 tag in front.
    static QString TaggedMp3(const QString &name, const QByteArray &tag)
    {
        const QString bare = s_dir->Path(name + QStringLiteral(".bare"));
        if (!QFile::exists(bare) &&
            !MakeMediaFile(bare, Words(QStringLiteral("audiotestsrc num-buffers=130 samplesperbuffer=1024 ! "
                                                      "audio/x-raw,rate=44100,channels=2 ! "
                                                      "lamemp3enc target=bitrate cbr=true bitrate=128"))))
            return QString();
        QFile in(bare);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        return s_dir->Write(name, tag + in.readAll());
    }

    static TestDir *s_dir;
};

TestDir *MediaDetailsTest::s_dir = nullptr;

// A file our readers do not read: every editable name comes from GStreamer's tags, each tag is
// shown once, and the established names come before GStreamer's.
TEST_F(MediaDetailsTest, OggTagsMapOntoTheEstablishedNames)
{
    const QString path = s_dir->Path(QStringLiteral("tagged.ogg"));
    ASSERT_TRUE(RunGstLaunch(QStringList{
        QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=130"), QStringLiteral("samplesperbuffer=1024"),
        QStringLiteral("!"), QStringLiteral("taginject"),
        QStringLiteral("tags=\"title=\\\"夜明けの歌\\\",artist=\\\"山田太郎\\\",album=\\\"テスト盤\\\","
                       "album-artist=\\\"楽団\\\",composer=\\\"作曲者\\\",genre=\\\"Pop\\\",track-number=(uint)3,"
                       "album-disc-number=(uint)2,comment=\\\"日本語のコメント\\\",datetime=(GstDateTime)2019-05-01,"
                       "copyright=\\\"(c) someone\\\"\""),
        QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"), QStringLiteral("vorbisenc"),
        QStringLiteral("!"), QStringLiteral("oggmux"), QStringLiteral("!"), QStringLiteral("filesink"),
        QStringLiteral("location=") + path}));

    const TMyMediaDetails d = DiscoverMediaDetails(path);
    ASSERT_TRUE(d.ok);
    const struct {
        const char *name;
        QString value;
    } expected[] = {
        {"Title", QStringLiteral("夜明けの歌")},
        {"Author", QStringLiteral("山田太郎")},
        {"WM/AlbumTitle", QStringLiteral("テスト盤")},
        {"WM/AlbumArtist", QStringLiteral("楽団")},
        {"WM/Composer", QStringLiteral("作曲者")},
        {"WM/Genre", QStringLiteral("Pop")},
        {"WM/TrackNumber", QStringLiteral("3")},
        {"WM/PartOfSet", QStringLiteral("2")},
        {"WM/Year", QStringLiteral("2019")},
        {"Description", QStringLiteral("日本語のコメント")},
        {"Duration", QStringLiteral("3")},
        {"FileSize", QString::number(QFile(path).size())},
        {"copyright", QStringLiteral("(c) someone")},
        {"channels", QStringLiteral("1")},
        {"rate", QStringLiteral("44100")},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(Value(d, QString::fromLatin1(e.name)), e.value);
        EXPECT_EQ(Count(d, QString::fromLatin1(e.name)), 1);
    }
    // A mapped tag does not come again under its own name; the rows are in their fixed order.
    for (const char *tag : {"title", "artist", "comment", "track-number", "datetime"})
        EXPECT_EQ(IndexOf(d, QString::fromLatin1(tag)), -1) << tag;
    EXPECT_EQ(IndexOf(d, QStringLiteral("Duration")), 0);
    EXPECT_LT(IndexOf(d, QStringLiteral("BitRate")), IndexOf(d, QStringLiteral("Title")));
    EXPECT_LT(IndexOf(d, QStringLiteral("Title")), IndexOf(d, QStringLiteral("WM/TrackNumber")));
    EXPECT_LT(IndexOf(d, QStringLiteral("WM/TrackNumber")), IndexOf(d, QStringLiteral("copyright")));
    EXPECT_FALSE(Value(d, QStringLiteral("container-format")).isEmpty());
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(IndexOf(d, QStringLiteral("FrameRate")), -1);
}

// An MP3 as Japanese programs tag it: our reader's values (a windows-932 title, the writer that
// GStreamer has no tag for, the track as stored), a picture described rather than dumped, and the
// nominal bit rate of the stream.
TEST_F(MediaDetailsTest, Mp3TagsAsOurReaderReadsThem)
{
    const QString jpegPath = s_dir->Path(QStringLiteral("cover.jpg"));
    ASSERT_TRUE(MakeMediaFile(jpegPath, Words(QStringLiteral("videotestsrc num-buffers=1 ! "
                                                             "video/x-raw,width=64,height=48 ! jpegenc"))));
    QFile jpegFile(jpegPath);
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    const QByteArray jpeg = jpegFile.readAll();

    const QByteArray frames =
        Frame("TIT2", QByteArray("\0\x93\xFA\x96\x7B\x8C\xEA", 7)) +  // "日本語" in windows-932
        TextFrame("TPE1", QStringLiteral("山田太郎")) + TextFrame("TALB", QStringLiteral("テスト盤")) +
        TextFrame("TEXT", QStringLiteral("作詞者")) + TextFrame("TRCK", QStringLiteral("3/12")) +
        CommentFrame(QStringLiteral("日本語のコメント\n二行目")) +
        Frame("APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + jpeg);
    const QString path = TaggedMp3(QStringLiteral("tagged.mp3"), Id3v23(frames));
    ASSERT_FALSE(path.isEmpty());

    const TMyMediaDetails d = DiscoverMediaDetails(path);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Value(d, QStringLiteral("Title")), QStringLiteral("日本語"));
    EXPECT_EQ(Value(d, QStringLiteral("Author")), QStringLiteral("山田太郎"));
    EXPECT_EQ(Value(d, QStringLiteral("WM/AlbumTitle")), QStringLiteral("テスト盤"));
    EXPECT_EQ(Value(d, QStringLiteral("WM/Writer")), QStringLiteral("作詞者"));
    EXPECT_EQ(Value(d, QStringLiteral("WM/TrackNumber")), QStringLiteral("3/12"));
    EXPECT_EQ(Value(d, QStringLiteral("Description")), QStringLiteral("日本語のコメント\n二行目"));
    EXPECT_EQ(Count(d, QStringLiteral("Title")), 1);
    EXPECT_EQ(IndexOf(d, QStringLiteral("title")), -1);
    EXPECT_EQ(Value(d, QStringLiteral("image")), QStringLiteral("image/jpeg, %1 bytes").arg(jpeg.size()));
    EXPECT_EQ(Value(d, QStringLiteral("BitRate")), QStringLiteral("128000"));
    EXPECT_EQ(d.bitRate, 128000);
    EXPECT_NEAR(d.durationMs, 3000, 120);
    for (const auto &a : d.attributes)
        EXPECT_FALSE(a.value.contains(QLatin1String("JFIF"))) << qPrintable(a.name);
}

// A tag far longer than any grid cell shows is cut; an untagged title stays out of the rows.
TEST_F(MediaDetailsTest, HugeValuesAreCut)
{
    const QString huge(200000, QChar(u'あ'));
    const QString path = TaggedMp3(QStringLiteral("huge.mp3"), Id3v23(CommentFrame(huge)));
    ASSERT_FALSE(path.isEmpty());
    const TMyMediaDetails d = DiscoverMediaDetails(path);
    ASSERT_TRUE(d.ok);
    const QString shown = Value(d, QStringLiteral("Description"));
    EXPECT_GT(shown.size(), 100);
    EXPECT_LE(shown.size(), 5000);
    EXPECT_TRUE(shown.startsWith(huge.left(100)));
    EXPECT_EQ(IndexOf(d, QStringLiteral("Title")), -1);
}

// Pictures: size, the frame rate in thousandths (ASF measured from its frame times, as the
// measurement does) and the bit rate of the whole file.
TEST_F(MediaDetailsTest, VideoClips)
{
    const struct {
        const char *fixture;
        int width, height;
        const char *frameRate;
        qint64 durationMs;
    } clips[] = {
        {"v25.avi", 160, 120, "25000", 3000},
        {"v2997.wmv", 160, 120, "29970", 4004},
    };
    for (const auto &clip : clips) {
        SCOPED_TRACE(clip.fixture);
        const QString path = MediaFixtures::Get().Path(QString::fromLatin1(clip.fixture));
        ASSERT_FALSE(path.isEmpty());
        const TMyMediaDetails d = DiscoverMediaDetails(path);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, clip.width);
        EXPECT_EQ(d.height, clip.height);
        EXPECT_EQ(Value(d, QStringLiteral("FrameRate")), QString::fromLatin1(clip.frameRate));
        EXPECT_NEAR(d.durationMs, clip.durationMs, 150);
        EXPECT_EQ(Value(d, QStringLiteral("Duration")), QString::number(d.durationMs / 1000));
        // Whatever the source of the rate, it describes this file: near its size over its length.
        const double perSecond = double(QFile(path).size()) * 8.0 / (double(d.durationMs) / 1000.0);
        EXPECT_GT(double(d.bitRate), perSecond * 0.7);
        EXPECT_LT(double(d.bitRate), perSecond * 1.3);
        EXPECT_EQ(Value(d, QStringLiteral("BitRate")), QString::number(d.bitRate));
        EXPECT_FALSE(Value(d, QStringLiteral("video-codec")).isEmpty());
    }
}

// A variable-rate MP3 states the rate of its first frame (a header frame far above the music's
// own); the file's rate is its average.
TEST_F(MediaDetailsTest, VariableRateMp3ShowsItsAverage)
{
    const QString path = s_dir->Path(QStringLiteral("vbr.mp3"));
    ASSERT_TRUE(MakeMediaFile(path, Words(QStringLiteral("audiotestsrc num-buffers=430 ! audio/x-raw,channels=1 ! "
                                                         "lamemp3enc target=quality quality=4"))));
    const TMyMediaDetails d = DiscoverMediaDetails(path);
    ASSERT_TRUE(d.ok);
    const double perSecond = double(QFile(path).size()) * 8.0 / (double(d.durationMs) / 1000.0);
    EXPECT_GT(double(d.bitRate), perSecond * 0.9);
    EXPECT_LT(double(d.bitRate), perSecond * 1.1);
}

// Anything that is not media fails, and fails at once. A file cut off before its index makes
// its demuxer fail while it is being tried, which the decoding bin sometimes swallows; that must
// not cost the whole time limit, so the cut file is read several times.
TEST_F(MediaDetailsTest, NonMediaFails)
{
    const QString cut = MediaFixtures::Get().Path(QStringLiteral("cut.mp4"));
    ASSERT_FALSE(cut.isEmpty());
    const QString fixtures[] = {
        MediaFixtures::Get().Path(QStringLiteral("text.avi")),
        cut, cut, cut, cut, cut, cut,
        MediaFixtures::Get().Path(QStringLiteral("random.wmv")),
        s_dir->Path(QStringLiteral("missing.mp3")),
        s_dir->Root(),
        QString(),
    };
    for (const QString &path : fixtures) {
        SCOPED_TRACE(qPrintable(path));
        QElapsedTimer timer;
        timer.start();
        const TMyMediaDetails d = DiscoverMediaDetails(path);
        EXPECT_FALSE(d.ok);
        EXPECT_TRUE(d.attributes.isEmpty());
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

} // namespace
