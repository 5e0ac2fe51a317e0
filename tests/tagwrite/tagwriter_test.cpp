// The tag writer: every field read back by our readers as typed on every kind of file we write,
// the frames and media data we do not edit kept byte for byte, files of other kinds refused
// untouched, and the original left whole whenever a write fails before it is replaced.
#include "tagwrite/tagwriter.h"

#include "platform/filelock.h"
#include "platform/filesafety.h"
#include "support/mediafixtures.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "tags/id3fixtures.h"
#include "tags/mytag.h"
#include "tags/mytagid3.h"
#include "tags/tagfields.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using tagwrite::TagFieldEdit;
using tagwrite::TagWriteStatus;
using tagwrite::TagWriteStep;

namespace {

QByteArray ReadAll(const QString &path)
{
    return TestDir::Read(path);
}

// Shift_JIS bytes of "日本語" in an encoding-0 frame: ours to leave alone, never to re-encode.
const QByteArray kSjis("\x93\xfa\x96\x7b\x8c\xea", 6);

QByteArray Apic()
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += QByteArray(300, '\x5a');
    return id3::Cat({QByteArray(1, '\0'), "image/png", QByteArray(1, '\0'), QByteArray(1, '\x03'), "cover",
                     QByteArray(1, '\0'), png});
}

QByteArray Txxx()
{
    return id3::Cat({QByteArray(1, '\0'), "MusicBrainz Id", QByteArray(1, '\0'), "1234-abcd"});
}

QByteArray Comm(const QByteArray &text)
{
    return id3::Cat({QByteArray(1, '\0'), "eng", QByteArray(1, '\0'), text});
}

// The frames other than ours that the fixtures carry: a picture, a user text, and a content
// group in the Japanese ANSI code page.
QByteArray UntouchedFrames23()
{
    return id3::Frame23("APIC", Apic()) + id3::Frame23("TXXX", Txxx()) + id3::Frame23("TIT1", id3::Text(0, kSjis));
}

// The payload of a plain MP3 made by the encoder.
QByteArray Mp3Payload()
{
    static const QByteArray payload = ReadAll(MediaFixtures::Get().Path(u"a.mp3"_s));
    return payload;
}

QByteArray V1Block()
{
    return id3::V1("V1 title", "V1 artist", "V1 album", "1999", "v1 comment", 12, 5);
}

// Bytes of the MP3 fixtures, by name.
QByteArray Mp3Fixture(const QString &kind)
{
    const QByteArray audio = Mp3Payload();
    if (kind == u"v23")
        return id3::Tag(3, UntouchedFrames23() + id3::Frame23("TIT2", id3::Text(0, "Old title")) +
                               id3::Frame23("COMM", Comm("a")) + id3::Frame23("COMM", Comm("b")) +
                               QByteArray(64, '\0')) + audio + V1Block();
    if (kind == u"v24")
        return id3::Tag(4, id3::Frame24("TIT2", id3::Text(3, "Old title")) + id3::Frame24("TXXX", Txxx()) +
                               id3::Frame24("APIC", Apic()) + QByteArray(32, '\0')) + audio;
    if (kind == u"v1")
        return audio + V1Block();
    return audio;
}

qint64 Id3End(const QByteArray &bytes)
{
    if (!bytes.startsWith("ID3"))
        return 0;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    return 10 + ((qint64(b[6]) << 21) | (qint64(b[7]) << 14) | (qint64(b[8]) << 7) | b[9]);
}

qint64 AsfHeaderEnd(const QByteArray &bytes)
{
    qint64 size = 0;
    for (int i = 7; i >= 0; --i)
        size = (size << 8) | uchar(bytes[16 + i]);
    return size;
}

// The media data: after the ID3v2 tag, or after the ASF header.
QByteArray Payload(const QString &path)
{
    const QByteArray bytes = ReadAll(path);
    if (path.endsWith(u".mp3"_s))
        return bytes.mid(Id3End(bytes));
    return bytes.mid(AsfHeaderEnd(bytes));
}

// The frames of a v2.3 tag by id (the data of each, in order).
QMultiMap<QByteArray, QByteArray> Frames23(const QByteArray &bytes)
{
    QMultiMap<QByteArray, QByteArray> frames;
    const qint64 end = Id3End(bytes);
    for (qint64 pos = 10; pos + 10 <= end && bytes[pos] != '\0';) {
        const QByteArray id = bytes.mid(pos, 4);
        const qint64 size = (qint64(uchar(bytes[pos + 4])) << 24) | (qint64(uchar(bytes[pos + 5])) << 16) |
                            (qint64(uchar(bytes[pos + 6])) << 8) | uchar(bytes[pos + 7]);
        frames.insert(id, bytes.mid(pos + 10, size));
        pos += 10 + size;
    }
    return frames;
}

struct FieldCase {
    const char *attribute;
    QString typed;
    QString TMyTagTexts::*field;
    QString readBack;
};

// All 17 fields: Japanese, accents, emoji and several lines; the track as its rule writes it.
std::vector<FieldCase> AllFields()
{
    return {
        {"WM/TrackNumber", u"３/12"_s, &TMyTagTexts::Track, u"3"_s},
        {"Title", u"夜明けの歌 🎵"_s, &TMyTagTexts::Title, {}},
        {"Author", u"Beyoncé Knowles"_s, &TMyTagTexts::Artist, {}},
        {"WM/AlbumTitle", u"アルバム Ærø"_s, &TMyTagTexts::Album, {}},
        {"WM/AlbumArtist", u"管弦楽団"_s, &TMyTagTexts::AlbumArtist, {}},
        {"WM/Writer", u"作詞 太郎"_s, &TMyTagTexts::Writer, {}},
        {"WM/Composer", u"Dvořák"_s, &TMyTagTexts::Composer, {}},
        {"WM/Conductor", u"指揮 花子"_s, &TMyTagTexts::Conductor, {}},
        {"WM/Genre", u"(13)J-Pop"_s, &TMyTagTexts::Genre, {}},
        {"WM/Year", u"2024"_s, &TMyTagTexts::Year, {}},
        {"WM/PartOfSet", u"1/2"_s, &TMyTagTexts::PartOfSet, {}},
        {"WM/Publisher", u"レーベル"_s, &TMyTagTexts::Publisher, {}},
        {"WM/OriginalArtist", u"Original Ü"_s, &TMyTagTexts::OriginalArtist, {}},
        {"WM/OriginalAlbumTitle", u"原盤 😀"_s, &TMyTagTexts::OriginalAlbum, {}},
        {"WM/OriginalLyricist", u"原作詞"_s, &TMyTagTexts::OriginalLyricist, {}},
        {"Description", u"一行目\r\n二行目\r\n😀 三行目"_s, &TMyTagTexts::Comment, {}},
        {"WM/Lyrics", u"あいうえお\r\nかきくけこ\r\nçà"_s, &TMyTagTexts::Lyrics, {}},
    };
}

QList<TagFieldEdit> EditsOf(const std::vector<FieldCase> &cases)
{
    QList<TagFieldEdit> edits;
    for (const FieldCase &c : cases)
        edits.append({QString::fromLatin1(c.attribute), c.typed});
    return edits;
}

bool Plays(const QString &path)
{
    return MediaFixtures::Launch(u"filesrc location=\"%1\" ! decodebin ! fakesink"_s.arg(path));
}

QStringList HiddenCopies(const QString &folder)
{
    return QDir(folder).entryList({u".*tavio-tagwrite-*"_s}, QDir::Files | QDir::Hidden);
}

class TagWriterTest : public ::testing::Test {
protected:
    void TearDown() override { tagwrite::SetTagWriteFault({}); }
    TestDir dir;
};

TEST_F(TagWriterTest, EveryFieldReadsBackAsTypedOnEveryKind)
{
    struct Kind {
        QString name;
        QByteArray bytes;
    };
    std::vector<Kind> kinds;
    for (const QString &k : {u"v23"_s, u"v24"_s, u"v1"_s, u"none"_s})
        kinds.push_back({k + u".mp3"_s, Mp3Fixture(k)});
    for (const QString &k : {u"a.wma"_s, u"v.wmv"_s}) {
        const QString made = MediaFixtures::Get().Path(k);
        ASSERT_FALSE(made.isEmpty()) << k.toStdString();
        kinds.push_back({k, ReadAll(made)});
    }
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name.toStdString());
        const QString path = dir.Write(kind.name, kind.bytes);
        const QByteArray payload = Payload(path);
        const tagwrite::TagWriteResult result = tagwrite::WriteTags(path, EditsOf(AllFields()));
        ASSERT_EQ(result.status, TagWriteStatus::Written) << result.detail.toStdString();
        EXPECT_FALSE(result.inPlace);
        TMyTag tag(path);
        for (const FieldCase &c : AllFields())
            EXPECT_EQ(tag.Texts().*(c.field), c.readBack.isEmpty() ? c.typed : c.readBack) << c.attribute;
        EXPECT_EQ(Payload(path), payload);
        if (kind.name.endsWith(u".mp3"_s)) {
            EXPECT_EQ(tag.TagVersion, u"2.3.0"_s);
        } else {
            // The track is a DWORD attribute: its name (with the terminating zero), type 3.
            const QByteArray bytes = ReadAll(path);
            const QByteArray name = id3::Utf16Le(u"WM/TrackNumber"_s) + QByteArray(2, '\0');
            const qsizetype at = bytes.indexOf(name);
            ASSERT_GE(at, 0);
            EXPECT_EQ(bytes.mid(at + name.size(), 2), QByteArray("\x03\x00", 2));
        }
        EXPECT_TRUE(Plays(path));
        EXPECT_TRUE(HiddenCopies(dir.Root()).isEmpty());
    }
}

TEST_F(TagWriterTest, FramesAndFieldsNotEditedStayAsTheyWere)
{
    // v2.3 and v2.4 sources: the picture and the user text keep their bytes; the content group
    // in the Japanese ANSI code page is neither re-encoded nor dropped.
    for (const QString &kind : {u"v24"_s, u"v23"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const QString path = dir.Write(kind + u".mp3"_s, Mp3Fixture(kind));
        const QByteArray before = ReadAll(path);
        ASSERT_TRUE(tagwrite::WriteTags(path, {{u"Title"_s, u"新しい題名"_s}, {u"Description"_s, u"one"_s}}).ok());
        const QByteArray after = ReadAll(path);
        const auto now = Frames23(after);
        EXPECT_EQ(now.values("APIC"), QList<QByteArray>{Apic()});
        EXPECT_EQ(now.values("TXXX"), QList<QByteArray>{Txxx()});
        EXPECT_EQ(now.value("TIT2").left(1), QByteArray(1, '\x01'));  // UTF-16 with its BOM
        EXPECT_EQ(now.values("COMM").size(), 1);                       // one comment replaces the two
        EXPECT_EQ(now.value("COMM").left(1), QByteArray(1, '\x01'));
        if (kind == u"v23") {
            EXPECT_EQ(now.values("TIT1"), QList<QByteArray>{id3::Text(0, kSjis)});
            EXPECT_EQ(after.right(128), V1Block());  // the ID3v1 tag as it was
        }
        TMyTagID3 tag(path);
        EXPECT_EQ(tag.Texts().Title, u"新しい題名"_s);
        EXPECT_EQ(tag.Texts().Comment, u"one"_s);
        EXPECT_EQ(tag.Texts().UserText, u"1234-abcd"_s);
    }
    const QString path = dir.Path(u"v23.mp3"_s);

    // A cleared field is gone, and does not come back from the ID3v1 tag.
    ASSERT_TRUE(tagwrite::WriteTags(path, {{u"Title"_s, {}}, {u"WM/TrackNumber"_s, {}}}).ok());
    EXPECT_FALSE(Frames23(ReadAll(path)).contains("TIT2"));
    TMyTagID3 cleared(path);
    EXPECT_TRUE(cleared.Texts().Title.isEmpty());
    EXPECT_TRUE(cleared.Texts().Track.isEmpty());
    EXPECT_EQ(ReadAll(path).right(128), V1Block());
}

TEST_F(TagWriterTest, TheID3v1FieldsOfAFileWithoutID3v2AreKept)
{
    const QString path = dir.Write(u"v1.mp3"_s, Mp3Fixture(u"v1"_s));
    const tagwrite::TagWriteResult result = tagwrite::WriteTags(path, {{u"Title"_s, u"題"_s}});
    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    TMyTagID3 tag(path);
    EXPECT_EQ(tag.Texts().Title, u"題"_s);
    EXPECT_EQ(tag.Texts().Artist, u"V1 artist"_s);
    EXPECT_EQ(tag.Texts().Track, u"5"_s);
}

TEST_F(TagWriterTest, OtherFilesAreRefusedUntouched)
{
    const QString ogg = dir.Path(u"a.ogg"_s);
    ASSERT_TRUE(MediaFixtures::Launch(
        u"audiotestsrc num-buffers=20 ! audioconvert ! vorbisenc ! oggmux ! filesink location=\"%1\""_s.arg(ogg)));
    // An Ogg file, and one whose name says MP3 but whose contents are not.
    const QString fake = dir.Write(u"fake.mp3"_s, QByteArray(4000, 'x'));
    for (const QString &path : {ogg, fake}) {
        const QByteArray before = ReadAll(path);
        const tagwrite::TagWriteResult result = tagwrite::WriteTags(path, {{u"Title"_s, u"x"_s}});
        EXPECT_EQ(result.status, TagWriteStatus::Unsupported) << path.toStdString();
        EXPECT_EQ(tagwrite::TagWriteMessage(result, path), u"未対応のファイルです"_s);
        EXPECT_EQ(ReadAll(path), before);
    }
    EXPECT_TRUE(HiddenCopies(dir.Root()).isEmpty());
}

TEST_F(TagWriterTest, AFailureBeforeTheRenameLeavesTheOriginalWhole)
{
    for (TagWriteStep step : {TagWriteStep::CopyMade, TagWriteStep::Saved, TagWriteStep::BeforeRename}) {
        SCOPED_TRACE(int(step));
        const QString path = dir.Write(u"v23.mp3"_s, Mp3Fixture(u"v23"_s));
        const QByteArray before = ReadAll(path);
        tagwrite::SetTagWriteFault([step](TagWriteStep at) { return at == step ? ENOSPC : 0; });
        const tagwrite::TagWriteResult result = tagwrite::WriteTags(path, {{u"Title"_s, u"x"_s}});
        EXPECT_EQ(result.status, TagWriteStatus::Failed);
        EXPECT_EQ(result.error, ENOSPC);
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_TRUE(HiddenCopies(dir.Root()).isEmpty());
    }
}

TEST_F(TagWriterTest, AKillDuringTheWriteLeavesTheOriginalWhole)
{
    const QString path = dir.Write(u"v23.mp3"_s, Mp3Fixture(u"v23"_s));
    const QByteArray before = ReadAll(path);
    for (TagWriteStep step : {TagWriteStep::CopyMade, TagWriteStep::Saved}) {
        SCOPED_TRACE(int(step));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            tagwrite::SetTagWriteFault([step](TagWriteStep at) {
                if (at == step)
                    ::kill(::getpid(), SIGKILL);
                return 0;
            });
            tagwrite::WriteTags(path, {{u"Title"_s, u"x"_s}});
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(HiddenCopies(dir.Root()).size(), 1);  // the killed write's copy
        // The next write clears it away.
        ASSERT_TRUE(tagwrite::WriteTags(path, {}).ok());
        EXPECT_TRUE(HiddenCopies(dir.Root()).isEmpty());
    }
}

TEST_F(TagWriterTest, StaleCopiesOfAnEarlierWriteAreRemoved)
{
    const QString path = dir.Write(u"v23.mp3"_s, Mp3Fixture(u"v23"_s));
    dir.Write(u".v23.mp3.tavio-tagwrite-AbC123"_s, "half a copy");
    dir.Write(u".other.mp3.tavio-tagwrite-AbC123"_s, "another file's");
    ASSERT_TRUE(tagwrite::WriteTags(path, {{u"Title"_s, u"x"_s}}).ok());
    EXPECT_EQ(HiddenCopies(dir.Root()), QStringList{u".other.mp3.tavio-tagwrite-AbC123"_s});
}

TEST_F(TagWriterTest, ModeAndUserAttributesSurviveTheRename)
{
    const QString path = dir.Write(u"v23.mp3"_s, Mp3Fixture(u"v23"_s));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const bool xattrs = ::setxattr(QFile::encodeName(path).constData(), "user.rating", "5", 1, 0) == 0;
    platform::FileIdentity was, now;
    ASSERT_TRUE(platform::GetFileIdentity(path, was));
    ASSERT_TRUE(tagwrite::WriteTags(path, {{u"Title"_s, u"x"_s}}).ok());
    ASSERT_TRUE(platform::GetFileIdentity(path, now));
    EXPECT_NE(now.inode, was.inode);  // renamed over, not rewritten
    EXPECT_EQ(now.mode, 0640u);
    EXPECT_EQ(now.uid, was.uid);
    EXPECT_EQ(now.gid, was.gid);
    if (xattrs) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(QFile::encodeName(path).constData(), "user.rating", value, sizeof value), 1);
        EXPECT_EQ(value[0], '5');
    }
}

TEST_F(TagWriterTest, ANameTooLongForAHiddenCopyIsWrittenInPlace)
{
    const QString name = QString(200, u'長').left(80) + u".mp3"_s;  // 244 bytes
    const QString path = dir.Write(name, Mp3Fixture(u"v23"_s));
    ASSERT_TRUE(QFileInfo::exists(path));
    const tagwrite::TagWriteResult result = tagwrite::WriteTags(path, {{u"Title"_s, u"長い名前"_s}});
    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_TRUE(result.inPlace);
    EXPECT_EQ(TMyTagID3(path).Texts().Title, u"長い名前"_s);
}

TEST_F(TagWriterTest, ASymbolicLinkStaysALinkAndItsTargetIsWritten)
{
    const QString target = dir.Write(u"target.mp3"_s, Mp3Fixture(u"v23"_s));
    const QString link = dir.Path(u"link.mp3"_s);
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(tagwrite::WriteTags(link, {{u"Title"_s, u"リンク先"_s}}).ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TMyTagID3(target).Texts().Title, u"リンク先"_s);
}

TEST_F(TagWriterTest, AHardLinkedFileIsWrittenInPlaceAndKeepsItsLinks)
{
    const QString path = dir.Write(u"v23.mp3"_s, Mp3Fixture(u"v23"_s));
    const QString other = dir.Path(u"linked.mp3"_s);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    platform::FileIdentity was;
    ASSERT_TRUE(platform::GetFileIdentity(path, was));
    const QByteArray before = ReadAll(path);

    // A failure while the copy goes over the original puts the original back.
    tagwrite::SetTagWriteFault([](TagWriteStep at) { return at == TagWriteStep::BeforeOverwrite ? EIO : 0; });
    EXPECT_EQ(tagwrite::WriteTags(path, {{u"Title"_s, u"x"_s}}).status, TagWriteStatus::Failed);
    EXPECT_EQ(ReadAll(path), before);
    tagwrite::SetTagWriteFault({});

    const tagwrite::TagWriteResult result = tagwrite::WriteTags(path, {{u"Title"_s, u"リンク"_s}});
    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_TRUE(result.inPlace);
    platform::FileIdentity now;
    ASSERT_TRUE(platform::GetFileIdentity(other, now));
    EXPECT_EQ(now.inode, was.inode);
    EXPECT_EQ(now.links, 2u);
    EXPECT_EQ(TMyTagID3(other).Texts().Title, u"リンク"_s);
    EXPECT_TRUE(HiddenCopies(dir.Root()).isEmpty());
}

// A user who may write a file of another owner, in a folder where he may not create files,
// gets it written in place: the owner stays, and so does the file's identity.
TEST_F(TagWriterTest, AFileOfAnotherOwnerIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another owner needs root";
    const QString folder = dir.Path(u"shared"_s);
    const QString cache = dir.Path(u"cache"_s);
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(cache));
    const QString path = folder + u"/v23.mp3"_s;
    QFile::copy(dir.Write(u"src.mp3"_s, Mp3Fixture(u"v23"_s)), path);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.Root()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);  // root's, closed to others
    ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    platform::FileIdentity was;
    ASSERT_TRUE(platform::GetFileIdentity(path, was));
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const std::optional<bool> ok = RunUnprivileged([&] {
        const tagwrite::TagWriteResult result = tagwrite::WriteTags(path, {{u"Title"_s, u"他人のファイル"_s}});
        return result.ok() && result.inPlace;
    });
    qputenv("XDG_CACHE_HOME", oldCache);
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(*ok);
    platform::FileIdentity now;
    ASSERT_TRUE(platform::GetFileIdentity(path, now));
    EXPECT_EQ(now.inode, was.inode);
    EXPECT_EQ(now.uid, 0u);
    EXPECT_EQ(TMyTagID3(path).Texts().Title, u"他人のファイル"_s);
    EXPECT_TRUE(QDir(cache + u"/tavio"_s).entryList(QDir::Files | QDir::Hidden).isEmpty());  // no copy left
}

TEST_F(TagWriterTest, MissingReadOnlyAndLockedFilesAreNotWritten)
{
    const QString ro = dir.Write(u"ro.mp3"_s, Mp3Fixture(u"v23"_s));
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0444), 0);
    const QByteArray before = ReadAll(ro);
    const tagwrite::TagWriteResult result = tagwrite::WriteTags(ro, {{u"Title"_s, u"x"_s}});
    EXPECT_EQ(result.status, TagWriteStatus::ReadOnly);  // root too: the mode bit decides
    EXPECT_EQ(tagwrite::TagWriteMessage(result, ro), ro + u"\rファイルは読み取り専用です"_s);
    EXPECT_EQ(ReadAll(ro), before);
    EXPECT_EQ(tagwrite::WriteTags(dir.Path(u"gone.mp3"_s), {}).status, TagWriteStatus::Missing);

    // A player of ours holds the file.
    const QString held = dir.Write(u"held.mp3"_s, Mp3Fixture(u"v23"_s));
    platform::SharedFileLock player(held);
    ASSERT_TRUE(player.IsLocked());
    EXPECT_EQ(tagwrite::WriteTags(held, {{u"Title"_s, u"x"_s}}).status, TagWriteStatus::Busy);
    player.Unlock();
    EXPECT_TRUE(tagwrite::WriteTags(held, {{u"Title"_s, u"x"_s}}).ok());
}

TEST(TagWriterRules, TrackTextAndAttributeNames)
{
    const std::pair<QString, QString> cases[] = {
        {u"３/12"_s, u"3"_s}, {u"07"_s, u"7"_s}, {u""_s, u""_s}, {u"  "_s, u""_s}, {u"12"_s, u"12"_s}};
    for (const auto &[typed, written] : cases)
        EXPECT_EQ(tagwrite::TrackText(typed), written) << typed.toStdString();
    EXPECT_EQ(tagwrite::TagAttributeNames().size(), 17);
    EXPECT_EQ(tagwrite::TagAttributeNames().first(), u"WM/TrackNumber"_s);
    EXPECT_EQ(tagwrite::TagAttributeNames().last(), u"WM/Lyrics"_s);
}

} // namespace
