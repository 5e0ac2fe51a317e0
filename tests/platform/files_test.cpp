/*
 * Tests the platform file helpers. It checks that raw name bytes are decoded only when they
 * round-trip, that path limits count encoded bytes, and that the folder reader skips names that
 * cannot be decoded. It also covers committing a QSaveFile, syncing a folder, same-file checks,
 * and moves that may or may not replace their target. TestDir gives each test its own folder.
 * RawFiles adds files whose names a QString cannot hold and removes them by their raw bytes.
 */
#include "platform/files.h"
#include "platform/fileops.h"
#include "support/tempdir.h"

#include <QDir>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

// Files whose names are the given bytes, whatever they are; removed again at the end, as the
// temporary folder cannot name them.
class RawFiles {
public:
    // Paths are kept as bytes built on the encoded root, so fopen gets each name exactly as given;
    // a file that cannot be created is left out without error.
    RawFiles(const TestDir &dir, std::initializer_list<QByteArray> names)
    {
        for (const QByteArray &name : names) {
            m_paths << QFile::encodeName(dir.Root()) + '/' + name;
            if (std::FILE *f = std::fopen(m_paths.last().constData(), "wb"))
                std::fclose(f);
        }
    }
    ~RawFiles()
    {
        for (const QByteArray &path : m_paths)
            std::remove(path.constData());
    }

private:
    QList<QByteArray> m_paths;
};

TEST(FileNames, OnlyBytesThatSurviveDecodingBecomeNames)
{
    const struct {
        QByteArray bytes;
        bool taken;
    } cases[] = {
        {"a.mp3", true},
        {"\xe6\x9b\xb2.mp3", true},                  // 曲.mp3
        {"\xef\xbf\xbd\xef\xbf\xbd.mp3", true},    // a name that really holds U+FFFD
        {"\x82\xa0.mp3", false},                      // windows-932 bytes, no UTF-8
        {"\xed\xa0\x80.mp3", false},                 // an encoded surrogate
        {"\xc0\xaf.mp3", false},                      // an overlong "/"
        {QByteArray("a\0b", 3), false},
    };
    // A taken name must encode back to the very same bytes, and IsFaithfulFileName must agree with
    // it.
    for (const auto &c : cases) {
        SCOPED_TRACE(platform::EscapedBytes(c.bytes).toStdString());
        QString name;
        EXPECT_EQ(platform::DecodeFileName(c.bytes, name), c.taken);
        if (c.taken) {
            EXPECT_EQ(QFile::encodeName(name), c.bytes);
            EXPECT_TRUE(platform::IsFaithfulFileName(name));
        }
    }
    // An embedded NUL and an unpaired surrogate have no byte spelling as a file name, so neither
    // counts as faithful.
    EXPECT_FALSE(platform::IsFaithfulFileName(QStringLiteral("a\0b")));
    EXPECT_FALSE(platform::IsFaithfulFileName(QString(QChar(0xD800)) + QStringLiteral(".mp3")));  // a lone surrogate
    // The backslash and bytes that are not printable ASCII become \x escapes, while letters and
    // the space stay as they are.
    EXPECT_EQ(platform::EscapedBytes("\x82\xa0 a\\b\n"), QStringLiteral("\\x82\\xa0 a\\x5cb\\x0a"));
}

TEST(FileNames, PathLimitsCountEncodedBytes)
{
    // 85 × 3 = 255 bytes, the most one component may take; one more 'a' makes 256.
    const QString part255 = QString(85, QChar(0x66F2));  // 曲: three bytes each
    // Worked counts: 20 × (1 + 200) + 1 + 74 = 4095 bytes fits and 75 'b' make 4096; 63 notes of
    // four bytes plus "abc" make a 255-byte component, and 64 notes make 256.
    const struct {
        QString path;
        bool fits;
    } cases[] = {
        {QStringLiteral("/m/") + part255, true},
        {QStringLiteral("/m/") + part255 + QLatin1Char('a'), false},
        {QStringLiteral("/m/") + QString(255, u'a') + QStringLiteral("/b"), true},
        {QString(4095, u'/'), true},
        {QString(4096, u'/'), false},
        {(QStringLiteral("/") + QString(200, u'a')).repeated(20) + QStringLiteral("/") + QString(74, u'b'), true},
        {(QStringLiteral("/") + QString(200, u'a')).repeated(20) + QStringLiteral("/") + QString(75, u'b'), false},
        {QStringLiteral("/") + QString::fromUcs4(U"\U0001F3B5").repeated(63) + QStringLiteral("abc"), true},  // 4 bytes each
        {QStringLiteral("/") + QString::fromUcs4(U"\U0001F3B5").repeated(64), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.size());
        EXPECT_EQ(platform::FitsPathLimits(c.path), c.fits);
    }
}

TEST(FolderReader, PassesOverNamesThatAreNoText)
{
    TestDir dir;
    // The name that is no text would read as two U+FFFD, the name of the other file.
    const RawFiles files(dir, {"a.mp3", "\x82\xa0.mp3", "\xef\xbf\xbd\xef\xbf\xbd.mp3"});
    platform::FolderReader reader(dir.Root());
    QStringList names;
    QString name;
    platform::FileStatus status;
    // Every entry yielded is a regular file; the undecodable name is counted in SkippedNames
    // instead of appearing as a second U+FFFD name.
    while (reader.Next(name, status)) {
        EXPECT_TRUE(status.isRegular);
        names << name;
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("\uFFFD\uFFFD.mp3")}));
    EXPECT_EQ(reader.SkippedNames(), 1);
}

TEST(CommitSaveFile, ReplacesTheFileAndLeavesNothingElse)
{
    TestDir dir;
    const QString target = dir.Write(QStringLiteral("list.m3u8"), "old contents that are longer\n");
    // The first contents are shorter than the old file and the second longer, so a leftover tail
    // of old bytes would show in the read-back.
    for (const QByteArray &contents : {QByteArray("new\n"), QByteArray("newer, and longer than before\n")}) {
        QSaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
        EXPECT_TRUE(platform::CommitSaveFile(file));
        EXPECT_EQ(TestDir::Read(target), contents);
        // The temporary file was renamed, not left beside the target.
        EXPECT_EQ(QDir(dir.Root()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("list.m3u8")});
    }

    // A failed write reports failure and keeps the old file.
    QSaveFile failed(target);
    ASSERT_TRUE(failed.open(QIODevice::WriteOnly));
    failed.write("half");
    // After cancelWriting the save file counts as failed, so committing must refuse and the
    // previous contents stay.
    failed.cancelWriting();
    EXPECT_FALSE(platform::CommitSaveFile(failed));
    EXPECT_EQ(TestDir::Read(target), QByteArray("newer, and longer than before\n"));
    EXPECT_EQ(QDir(dir.Root()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);

    // No folder, no file.
    QSaveFile nowhere(dir.Path(QStringLiteral("no/such/folder/x.txt")));
    // Opening fails when the folder is missing, and && then skips the commit; either failure makes
    // the expectation hold.
    EXPECT_FALSE(nowhere.open(QIODevice::WriteOnly) && platform::CommitSaveFile(nowhere));
}

TEST(SyncFolder, ExistingFoldersOnly)
{
    TestDir dir;
    EXPECT_TRUE(platform::SyncFolder(dir.Root()));
    EXPECT_FALSE(platform::SyncFolder(dir.Path(QStringLiteral("missing"))));
    EXPECT_FALSE(platform::SyncFolder(dir.Write(QStringLiteral("file"), "x")));
}

// Two names of one file, and names of different files; a name missing on either side compares
// by its clean spelling.
TEST(SameFile, ByDeviceAndInodeWhenBothExist)
{
    TestDir dir;
    const QString a = dir.Write(QStringLiteral("a.mp3"), "a");
    const QString b = dir.Write(QStringLiteral("b.mp3"), "b");
    // QFile::link makes a symbolic link and ::link a hard link, so both names reach the same file
    // as a.
    ASSERT_TRUE(QFile::link(a, dir.Path(QStringLiteral("link.mp3"))));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(dir.Path(QStringLiteral("hard.mp3"))).constData()), 0);
    const struct {
        QString x, y;
        bool same;
    } cases[] = {
        {a, a, true},
        {a, dir.Root() + QStringLiteral("/./sub/../a.mp3"), true},
        {a, dir.Path(QStringLiteral("link.mp3")), true},
        {a, dir.Path(QStringLiteral("hard.mp3")), true},
        {a, b, false},
        {a, dir.Path(QStringLiteral("A.mp3")), false},
        {dir.Path(QStringLiteral("gone.mp3")), dir.Root() + QStringLiteral("//gone.mp3"), true},
        {dir.Path(QStringLiteral("gone.mp3")), a, false},
    };
    // sub is created before the cases run, so the path through sub/.. can resolve to a.mp3.
    QDir().mkpath(dir.Path(QStringLiteral("sub")));
    for (const auto &c : cases) {
        SCOPED_TRACE((c.x + QStringLiteral(" | ") + c.y).toStdString());
        EXPECT_EQ(platform::SameFile(c.x, c.y), c.same);
    }
}

// A move that may not replace never does, whoever put the file there; one that may, does.
TEST(MoveFile, ReplacesOnlyWhenAllowed)
{
    for (const auto rule : {platform::TargetRule::KeepExisting, platform::TargetRule::Replace}) {
        const bool keep = rule == platform::TargetRule::KeepExisting;
        SCOPED_TRACE(keep ? "keep existing" : "replace");
        TestDir dir;
        const QString from = dir.Write(QStringLiteral("a.mp3"), "moving");
        const QString to = dir.Write(QStringLiteral("b.mp3"), "there before");
        // KeepExisting returns EEXIST and leaves both files untouched; Replace returns 0, the
        // target takes the moved contents and the source is gone.
        EXPECT_EQ(platform::MoveFileWithProgress(from, to, {}, rule), keep ? EEXIST : 0);
        EXPECT_EQ(TestDir::Read(to), keep ? QByteArray("there before") : QByteArray("moving"));
        EXPECT_EQ(QFile::exists(from), keep);
        // Where nothing is in the way, both move.
        const QString free = dir.Path(QStringLiteral("c.mp3"));
        // In the keep round a.mp3 is still there and serves as the source; in the replace round it
        // has already moved, so d.mp3 is written fresh.
        const QString source = keep ? from : dir.Write(QStringLiteral("d.mp3"), "moving");
        EXPECT_EQ(platform::MoveFileWithProgress(source, free, {}, rule), 0);
        EXPECT_EQ(TestDir::Read(free), "moving");
        EXPECT_FALSE(QFile::exists(source));
    }
}

} // namespace
