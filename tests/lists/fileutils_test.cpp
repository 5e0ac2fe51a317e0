/*
 * Tests path and string helpers, file facts and program launching on a real temporary tree, and
 * the TMyFileStrings list: its extension filter, its folder search, its sorts and its shuffle. The
 * helpers build the fixtures. Make creates files and folders from names, Link makes symbolic
 * links, and RawNames makes entries whose names are raw bytes. Relative cuts off the temporary
 * root so results can be compared as short strings, and Counted counts deletions to show which
 * objects the list destroys. Size and time text follow the default QLocale, so the tests that set
 * it put it back to C before they end.
 */
#include "lists/filestrings.h"
#include "lists/fileutils.h"
#include "platform/appstate.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Turns a UTF-8 literal into a QString; the non-ASCII test data relies on it.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Makes folders and files (with their parents) below the root; a name ending in "/" is a folder.
void Make(const TestDir &dir, std::initializer_list<const char *> names)
{
    // Each file holds as many 'x' bytes as its name has characters; "a.mp3", for example, gets 5.
    for (const char *n : names) {
        const QString name = QString::fromUtf8(n);
        if (name.endsWith(u'/')) {
            QDir().mkpath(dir.Path(name));
        } else {
            // ExtractFilePath keeps the trailing "/", so mkpath creates the parent folder of the
            // file.
            QDir().mkpath(ExtractFilePath(dir.Path(name)));
            dir.Write(name, QByteArray(int(name.size()), 'x'));
        }
    }
}

void Link(const TestDir &dir, const char *target, const char *name)
{
    // Both target and link are absolute paths below the root. A failing ASSERT here returns only
    // from this helper; the test goes on but is marked failed.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.Path(S(target))).constData(),
                        QFile::encodeName(dir.Path(S(name))).constData()),
              0);
}

// The entries with the root folder cut off.
QStringList Relative(const TMyWStrings &list, const QString &root)
{
    QStringList out;
    // Entries that do not start with the root plus "/" stay whole.
    for (int i = 0; i < list.Count(); ++i)
        out << RemovePrefix(list.Get(i), root + u'/');
    return out;
}

// Files and folders whose names are the given bytes (a name ending in "/" is a folder); they are
// removed again at the end, as the temporary folder cannot name them.
class RawNames {
public:
    // Names are joined to the encoded root as bytes with no text conversion, so names that are not
    // UTF-8 reach the file system unchanged.
    RawNames(const TestDir &dir, std::initializer_list<QByteArray> names) : m_root(QFile::encodeName(dir.Root()) + '/')
    {
        for (const QByteArray &name : names) {
            const QByteArray path = m_root + name;
            if (name.endsWith('/'))
                ::mkdir(path.constData(), 0777);
            else if (std::FILE *f = std::fopen(path.constData(), "wb"))
                std::fclose(f);
            // Prepending makes the destructor go in reverse order, so the files inside a folder
            // are removed before the folder. remove() only takes away an empty folder.
            m_made.prepend(path);
        }
    }
    ~RawNames()
    {
        for (const QByteArray &path : m_made)
            std::remove(path.constData());
    }

private:
    QByteArray m_root;
    QList<QByteArray> m_made;
};

class Counted : public TObject {
public:
    explicit Counted(int *deleted) : m_deleted(deleted) {}
    // Each destruction adds one to the counter the test holds, so the test sees whether the list
    // deleted the object.
    ~Counted() override { ++*m_deleted; }

private:
    int *m_deleted;
};

TEST(Paths, PartsOfAPath)
{
    struct Case {
        const char *path, *filePath, *dir, *name, *ext, *base;
    } cases[] = {
        {"/music/a/song.mp3", "/music/a/", "/music/a", "song.mp3", ".mp3", "song"},
        {"/music.d/song", "/music.d/", "/music.d", "song", "", "song"},
        {"/song.mp3", "/", "/", "song.mp3", ".mp3", "song"},
        {"/music/", "/music/", "/music", "", "", ""},
        {"song.tar.gz", "", "", "song.tar.gz", ".gz", "song.tar"},
        {"/a/b:c.mp3", "/a/", "/a", "b:c.mp3", ".mp3", "b:c"},  // ":" is an ordinary character
        {"/a/.hidden", "/a/", "/a", ".hidden", ".hidden", ""},
        {"", "", "", "", "", ""},
    };
    // ExtractFilePath keeps the trailing "/", and ExtractFileDir drops it except on "/". The
    // extension starts at the last dot of the name, so ".hidden" is all extension and has an empty
    // base name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString p = S(c.path);
        EXPECT_EQ(ExtractFilePath(p), S(c.filePath));
        EXPECT_EQ(ExtractFileDir(p), S(c.dir));
        EXPECT_EQ(ExtractFileName(p), S(c.name));
        EXPECT_EQ(ExtractFileExt(p), S(c.ext));
        EXPECT_EQ(ExtractFileBaseName(p), S(c.base));
        // The one-call split must agree with the four single extractors.
        const TFileNameParts parts = SplitFileNameFull(p);
        EXPECT_EQ(parts.Folder, S(c.filePath));
        EXPECT_EQ(parts.Name, S(c.name));
        EXPECT_EQ(parts.BaseName, S(c.base));
        EXPECT_EQ(parts.Extension, S(c.ext));
    }
}

TEST(Paths, ChangeFileExtTreatsSlashAsSeparator)
{
    struct Case {
        const char *path, *ext, *expected;
    } cases[] = {
        {"/music.d/song", ".mp3", "/music.d/song.mp3"},  // the dot of the folder is not an extension
        {"/music/song.wav", ".mp3", "/music/song.mp3"},
        {"/music/song.wav", "mp3", "/music/song.mp3"},
        {"/music/song.wav", "", "/music/song"},
        {"/music/song.tar.gz", ".zip", "/music/song.tar.zip"},
        {"tavio", ".ini", "tavio.ini"},
        {".profile", ".ini", ".ini"},
    };
    // "mp3" gets its dot added and "" removes the extension. In ".profile" the whole name is the
    // extension, so all of it is replaced.
    for (const Case &c : cases)
        EXPECT_EQ(ChangeFileExt(S(c.path), S(c.ext)), S(c.expected)) << c.path << " " << c.ext;
    // Extensions compare without regard to case.
    EXPECT_TRUE(SameFileExt(u"/a/x.MP3", u"/b/y.mp3"));
    EXPECT_FALSE(SameFileExt(u"/a/x.mp3", u"/a/x.mp4"));
}

TEST(Paths, ExpandRelativePath)
{
    struct Case {
        const char *path, *base, *expected;
    } cases[] = {
        {"song.mp3", "/music", "/music/song.mp3"},
        {"song.mp3", "/music/", "/music/song.mp3"},
        {"/x/song.mp3", "/list", "/x/song.mp3"},
        {"/a/../b.mp3", "/list", "/b.mp3"},
        {"/a/./b/../c.mp3", "/list", "/a/c.mp3"},
        {"../b/c.mp3", "/music/a", "/music/b/c.mp3"},
        {"./a/song.mp3", "/music", "/music/a/song.mp3"},
        {"sub\\a.mp3", "/music", "/music/sub/a.mp3"},      // written on Windows
        {"..\\x\\a.mp3", "/music/list", "/music/x/a.mp3"},
        {"http://host/a.mp3", "/music", "http://host/a.mp3"},
        {"  HTTPS://host/a b.mp3", "/music", "  HTTPS://host/a b.mp3"},
        {"rtsp://host/live", "/music", "rtsp://host/live"},
        {"/../../a.mp3", "/music", "/a.mp3"},
        {"folder/", "/music", "/music/folder/"},
        // Names that begin with dots are names; empty, "." and ".." parts are cleaned.
        {".hidden/a.mp3", "/music", "/music/.hidden/a.mp3"},
        {"a/..b/.c.mp3", "/music", "/music/a/..b/.c.mp3"},
        {".../a.mp3", "/music", "/music/.../a.mp3"},
        {"a//b.mp3", "/music", "/music/a/b.mp3"},
        {"a/.", "/music", "/music/a/"},
        {"a/..", "/music", "/music/"},
        {"a.mp3", "/music//x/", "/music/x/a.mp3"},
    };
    // Backslashes count as separators. Anything with a scheme, even with leading blanks or an
    // upper-case scheme, is left alone. ".." above "/" stops at "/", and a trailing "/" or a final
    // "." or ".." leaves a trailing "/".
    for (const Case &c : cases)
        EXPECT_EQ(ExpandRelativePath(S(c.path), S(c.base)), S(c.expected)) << c.path << " | " << c.base;
}

TEST(Paths, FileUrisRoundTripEveryName)
{
    for (const QString &path : {S("/m/a b.mp3"), S("/m/a\nb.mp3"), S("/m/\r"), S("/m/ lead and trail "),
                                S("/m/曲 #1?%.mp3"), S("/m/\uFFFD.mp3"), S("/")}) {
        // Every character of the URI must be printable ASCII, so blanks, control characters, "#",
        // "?", "%" and non-ASCII text all come out percent-encoded; decoding must give back the
        // exact path.
        const QString uri = FileUriOfPath(path);
        EXPECT_TRUE(uri.startsWith(u"file:///")) << uri.toStdString();
        for (QChar c : uri)
            EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << uri.toStdString();
        QString back;
        EXPECT_TRUE(PathOfFileUri(uri, back)) << uri.toStdString();
        EXPECT_EQ(back, path);
    }
    const struct {
        const char *uri;
        const char *path;  // nullptr: not a local file that can be named
    } cases[] = {
        {"file:///m/a%20b.mp3", "/m/a b.mp3"},
        {"FILE://localhost/m/a.mp3", "/m/a.mp3"},
        {"file:/m/a.mp3", "/m/a.mp3"},
        {"file:///m/x/../%E6%9B%B2.mp3", "/m/曲.mp3"},
        {"file:///m/曲.mp3", "/m/曲.mp3"},
        {"file:///m/a.mp3#frag", "/m/a.mp3"},
        {"file:///m/%82%A0.mp3", nullptr},  // no text: would become another file's name
        {"file:///m/a%00b.mp3", nullptr},
        {"file:///m/a%2", nullptr},
        {"file:///m/a%zz.mp3", nullptr},
        {"file://server/m/a.mp3", nullptr},
        {"file:m/a.mp3", nullptr},
        {"http:///m/a.mp3", nullptr},
    };
    // A host of localhost, the single-slash form, ".." parts, raw non-ASCII and a fragment are all
    // accepted. Escapes that decode to bytes which are not UTF-8, %00, broken escapes, another
    // host, a relative path and another scheme are all refused.
    for (const auto &c : cases) {
        QString path;
        EXPECT_EQ(PathOfFileUri(S(c.uri), path), c.path != nullptr) << c.uri;
        if (c.path) {
            EXPECT_EQ(path, S(c.path)) << c.uri;
        }
    }
}

TEST(Paths, DroppedUrlsGiveOnlyNamesThatCanBeFiles)
{
    const QList<QUrl> urls = {
        QUrl::fromEncoded("file:///m/a.mp3"),
        QUrl::fromEncoded("file:///m/%82%A0.mp3"),        // would be "/m/\uFFFD\uFFFD.mp3"
        QUrl::fromEncoded("file:///m/%EF%BF%BD.mp3"),     // really named so
        QUrl::fromEncoded("file:///m/a%0Ab.mp3"),
        QUrl::fromEncoded("http://example.com/a.mp3"),
        QUrl::fromLocalFile(QStringLiteral("/m/") + QString(256, u'x')),
        QUrl::fromLocalFile(QString(5000, u'/') + QStringLiteral("x.mp3")),
    };
    EXPECT_EQ(LocalPathsOfUrls(urls), (QStringList{S("/m/a.mp3"), S("/m/\uFFFD.mp3"), S("/m/a\nb.mp3")}));
}

TEST(Paths, MakeRelativePathAndBack)
{
    struct Case {
        const char *path, *baseFile, *expected;
    } cases[] = {
        {"/music/a/song.mp3", "/music/list.m3u", "./a/song.mp3"},
        {"/music/song.mp3", "/music/list.m3u", "./song.mp3"},
        {"/music/b/x.mp3", "/music/a/list.m3u", "../b/x.mp3"},
        {"/other/x.mp3", "/music/a/list.m3u", "../../other/x.mp3"},
        {"/music/A/x.mp3", "/music/a/list.m3u", "../A/x.mp3"},  // names are case-sensitive
        {"/x.mp3", "/list.m3u", "./x.mp3"},
        {"http://host/a.mp3", "/music/list.m3u", "http://host/a.mp3"},
        {"relative/a.mp3", "/music/list.m3u", "relative/a.mp3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Paths under the list's folder get "./", each level up gives one "../", and folder names
        // compare with case. URLs and paths that are already relative come back unchanged.
        const QString rel = MakeRelativePath(S(c.path), S(c.baseFile));
        EXPECT_EQ(rel, S(c.expected));
        if (S(c.path).startsWith(u'/')) {
            // An absolute path must expand back to itself against the list file's folder.
            EXPECT_EQ(ExpandRelativePath(rel, ExtractFileDir(S(c.baseFile))), S(c.path));
        }
    }
}

TEST(Paths, StringHelpers)
{
    EXPECT_EQ(EnsureSuffix(u"/a", u"/"), S("/a/"));
    EXPECT_EQ(EnsureSuffix(u"/a/", u"/"), S("/a/"));
    // RemoveAllSuffixes strips every trailing "/", and RemoveSuffix strips just one.
    EXPECT_EQ(RemoveAllSuffixes(u"/a///", u"/"), S("/a"));
    EXPECT_EQ(RemoveSuffix(u"/a//", u"/"), S("/a/"));
    EXPECT_EQ(RemoveAllPrefixes(u"..x", u"."), S("x"));
    EXPECT_EQ(EnsurePrefix(u"mp3", u"."), S(".mp3"));
    EXPECT_EQ(RightStr(u"abc", 2), S("bc"));
    EXPECT_EQ(RightStr(u"abc", 9), S("abc"));
    // RightStr clamps: asking for more than the length gives the whole string, and 0 gives an
    // empty one.
    EXPECT_EQ(RightStr(u"abc", 0), QString());
    EXPECT_EQ(LeadingRunOf(u"  \tx y", u" \t"), S("  \t"));
    // The optional limit stops the run at 3 characters even though "12" would also match.
    EXPECT_EQ(LeadingRunOf(u"0012a", u"0123456789", 3), S("001"));
    QString text = S("a=b=c");
    EXPECT_EQ(CutToken(text, u"="), S("a"));
    EXPECT_EQ(text, S("b=c"));
    // With no separator the whole rest is the token and the text is left empty.
    EXPECT_EQ(CutToken(text, u";"), S("b=c"));
    EXPECT_EQ(text, QString());
    EXPECT_EQ(ToHalfWidth(u"ＡＢ１２"), S("AB12"));
    EXPECT_EQ(ReplaceText(u"aXbxc", u"x", u"-", false), S("a-b-c"));
    // The last argument makes the match case-sensitive, so "X" survives.
    EXPECT_EQ(ReplaceText(u"aXbxc", u"x", u"-", true), S("aXb-c"));
}

TEST(Paths, FirstCommandLineToken)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/usr/bin/tavio -x", "/usr/bin/tavio"},
        {"  \t\"/opt/my player/tavio\" /PLAY", "/opt/my player/tavio"},
        {"\"a \"\"quoted\"\" b\" c", "a \"quoted\" b"},
        {"a\"b c\"d e", "ab cd"},
        {"", ""},
    };
    // Leading blanks are skipped, and quotes group blanks into the token. Inside quotes a doubled
    // quote is one literal quote. Quotes in the middle of a token join its pieces, so a"b c"d
    // gives "ab cd".
    for (const auto &[line, token] : cases)
        EXPECT_EQ(FirstCommandLineToken(S(line)), S(token)) << line;
}

TEST(Paths, MasksIgnoreCase)
{
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"Song.MP3", "*.mp3", true}, {"song.mp3x", "*.mp3", false}, {"README", "*.*", true},
        {"a1.mp3", "a?.mp3", true},  {"a12.mp3", "a?.mp3", false},  {"abcabd", "*abd", true},
        {"x", "", false},
    };
    // "*" matches any run and "?" exactly one character, ignoring case. "*.*" also matches a name
    // with no dot, and an empty mask matches nothing.
    for (const auto &[name, mask, match] : cases)
        EXPECT_EQ(MatchesMask(S(name), S(mask)), match) << name << " " << mask;
}

TEST(Paths, FormatSizeText)
{
    QLocale::setDefault(QLocale::c());
    const std::pair<qint64, const char *> cases[] = {
        {0, "0B"},
        {1023, "1023B"},
        {1024, "1KB"},
        {1025, "2KB"},  // kilobytes are rounded up
        {1048575, "1024KB"},
        {1048576, "1.0MB"},
        {1572864, "1.5MB"},
        {1677312, "1.5MB"},  // 1.599...: fractions are cut, not rounded
        {1073741823, "1024.0MB"},
        {1073741824, "1.00GB"},
        {1084227584, "1.00GB"},
        {qint64(5) << 40, "5120.00GB"},
    };
    // Below 1024 bytes the size is in B, and up to 1048575 in KB rounded up (1025 gives 2KB). MB
    // keeps one decimal and GB two, both cut: 1677312/1048576 = 1.5996 gives 1.5, and
    // 1084227584/1073741824 = 1.0098 gives 1.00. 5<<40 bytes is 5120 GB.
    for (const auto &[size, text] : cases)
        EXPECT_EQ(FormatSizeText(size), S(text)) << size;
    QLocale::setDefault(QLocale(QLocale::German));
    // The decimal separator follows the default locale; it is reset to C so later tests are not
    // affected.
    EXPECT_EQ(FormatSizeText(1572864), S("1,5MB"));
    QLocale::setDefault(QLocale::c());
}

TEST(Paths, FileFactsOnATree)
{
    QLocale::setDefault(QLocale::c());
    TestDir dir;
    Make(dir, {"folder/", "a.mp3"});
    dir.Write(QStringLiteral("big.bin"), QByteArray(1025, 'x'));
    dir.Write(QStringLiteral("mega.bin"), QByteArray(1048576, 'x'));
    Link(dir, "a.mp3", "link.mp3");
    Link(dir, "folder", "folderlink");
    Link(dir, "missing", "dangling");
    const QString root = dir.Root() + u'/';

    // FileExists is true only for files, and DirectoryExists only for folders. Links count as what
    // they point to, and a dangling link counts as nothing.
    EXPECT_TRUE(FileExists(root + "a.mp3"));
    EXPECT_FALSE(FileExists(root + "folder"));  // a folder is no file
    EXPECT_TRUE(DirectoryExists(root + "folder"));
    EXPECT_FALSE(DirectoryExists(root + "a.mp3"));  // and a file no folder
    EXPECT_TRUE(FileExists(root + "link.mp3"));
    EXPECT_TRUE(DirectoryExists(root + "folderlink"));
    EXPECT_FALSE(FileExists(root + "dangling"));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(DirectoryExists(QString()));
    EXPECT_TRUE(FileExists(root + "*.MP3"));
    EXPECT_FALSE(FileExists(root + "*.wav"));
    EXPECT_FALSE(FileExists(root + "nowhere/*.mp3"));
    EXPECT_TRUE(DirectoryExists(root + "fold*/"));
    EXPECT_FALSE(DirectoryExists(root + "*.mp3"));

    EXPECT_EQ(FileSize(root + "big.bin"), 1025);
    EXPECT_EQ(FormatFileSize(root + "big.bin"), S("2KB"));
    EXPECT_EQ(FormatFileSize(root + "mega.bin"), S("1.0MB"));
    // Only big.bin matches "b*.bin", so its size is returned.
    EXPECT_EQ(FileSize(root + "b*.bin"), 1025);
    EXPECT_EQ(FileSize(root + "nothing"), 0);
    EXPECT_EQ(FileWriteTime(root + "nothing"), 0);
    // A missing file gives size 0, time 0 and attributes -1.
    EXPECT_EQ(FileAttributes(root + "nothing"), -1);
    // A file written just now has a time above the base that the FileTimeText test adds to each
    // converted time.
    EXPECT_GT(FileWriteTime(root + "a.mp3"), 116444736000000000LL);

    EXPECT_TRUE(FileAttributes(root + "folder") & faDirectory);
    EXPECT_TRUE(FileAttributes(root + "link.mp3") & faSymLink);
    EXPECT_FALSE(FileAttributes(root + "a.mp3") & faDirectory);
    const QString file = root + "a.mp3";
    EXPECT_FALSE(IsReadOnly(file));
    // faReadOnly sets read-only and 0 clears it again. The file was written without execute bits,
    // so it is not executable.
    EXPECT_TRUE(SetFileAttributes(file, faReadOnly));
    EXPECT_TRUE(IsReadOnly(file));
    EXPECT_TRUE(FileAttributes(file) & faReadOnly);
    EXPECT_TRUE(SetFileAttributes(file, 0));
    EXPECT_FALSE(IsReadOnly(file));
    EXPECT_FALSE(IsExecutable(file));

    TMySearchRec rec;
    ASSERT_TRUE(FindFileEntry(root + "big.bin", rec));
    // The entry's name comes without its folder.
    EXPECT_EQ(rec.Name, S("big.bin"));
    EXPECT_EQ(rec.Size, 1025);
    EXPECT_FALSE(FindFileEntry(root + "nothing", rec));

    EXPECT_TRUE(CreateFolder(root + "made"));
    // CreateFolder makes one level; a path whose parents are missing fails.
    EXPECT_FALSE(CreateFolder(root + "x/y/z"));  // one level only
    EXPECT_TRUE(DeleteFiles(root + "*.bin"));
    EXPECT_FALSE(FileExists(root + "big.bin"));
    // The mask matches nothing now, so DeleteFiles reports false; the folder is never touched.
    EXPECT_FALSE(DeleteFiles(root + "*.bin"));  // nothing left to delete
    EXPECT_TRUE(DirectoryExists(root + "folder"));
}

TEST(Paths, FileTimeText)
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Turns local time into the units FileTimeText takes: milliseconds times 10000 are
    // 100-nanosecond ticks, plus the fixed base.
    auto fileTime = [](const QDateTime &local) {
        return local.toMSecsSinceEpoch() * 10000 + 116444736000000000LL;
    };
    // Seconds go in two-second steps, and midnight shows the date alone.
    EXPECT_EQ(FileTimeText(fileTime(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3)))), S("2024/03/09 7:05:02"));
    // One second past midnight rounds down to 0, so only the date shows; 7:05:03 likewise shows as
    // 7:05:02.
    EXPECT_EQ(FileTimeText(fileTime(QDateTime(QDate(2024, 3, 9), QTime(0, 0, 1)))), S("2024/03/09"));
    // A 1979 time and time 0 both give no text.
    EXPECT_EQ(FileTimeText(fileTime(QDateTime(QDate(1979, 12, 31), QTime(12, 0)))), QString());
    EXPECT_EQ(FileTimeText(0), QString());
    QLocale::setDefault(QLocale::c());
}

TEST(Paths, SpecialFoldersEndInASlash)
{
    // An id may give no folder; any folder it gives must end in "/" and exist. An unknown id such
    // as 12345 gives an empty string.
    for (int id : {0, 5, 14, 38, 39, 40}) {
        const QString folder = SpecialFolder(id);
        if (!folder.isEmpty()) {
            EXPECT_TRUE(folder.endsWith(u'/')) << id;
            EXPECT_TRUE(DirectoryExists(folder)) << id;
        }
    }
    EXPECT_EQ(SpecialFolder(12345), QString());
    EXPECT_FALSE(ExecutablePath().isEmpty());
    // The folder keeps its trailing "/", as ExtractFilePath does.
    EXPECT_EQ(ExecutableFolder(), ExtractFilePath(ExecutablePath()));
}

TEST(Paths, RunProgramPassesArgumentsWithoutAShell)
{
    TestDir dir;
    // The script writes each argument, followed by "|", into "$0.out"; it must be executable
    // before RunProgram can start it.
    const QString script = dir.Write(QStringLiteral("run.sh"), "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.out\"\n");
    ::chmod(QFile::encodeName(script).constData(), 0755);
    EXPECT_TRUE(IsExecutable(script));
    // Blanks around an argument go, empty arguments are left out, and "$(...)" stays text.
    ASSERT_NE(RunProgram(script, {S(" a b "), S(""), S("$(touch x)"), S("c;d")}), 0);
    // The script runs on its own; its output is read once it is all there (or the time is up).
    const QString result = script + QStringLiteral(".out");
    // " a b " is trimmed to "a b", the empty argument is left out, and "$(touch x)" and "c;d" pass
    // through as plain text.
    const QByteArray expected("a b|$(touch x)|c;d|");
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // The program runs on its own, so the file is polled every 20 ms for up to 20 s.
    while ((out = TestDir::Read(result)) != expected && clock.elapsed() < 20000)
        ::usleep(20000);
    EXPECT_EQ(out, expected);
    // No x file means no shell ever ran the substitution.
    EXPECT_FALSE(FileExists(dir.Path(QStringLiteral("x"))));
    // A program that does not exist gives 0.
    EXPECT_EQ(RunProgram(dir.Path(QStringLiteral("no-such-program"))), 0);
}

// --- the extension filter ---

TEST(FileStrings, ExtensionFilter)
{
    TMyFileStrings list;
    list.SetAllowedExtensions({S(".mp3")});
    // Extensions compare without regard to case, and LastAccepted holds the result of the last
    // check.
    EXPECT_TRUE(list.IsAcceptable(S("/m/a.MP3")));
    EXPECT_TRUE(list.LastAccepted);
    EXPECT_FALSE(list.IsAcceptable(S("/m/a.wav")));
    EXPECT_FALSE(list.LastAccepted);
    EXPECT_FALSE(list.IsAcceptable(S("/m/README")));
    EXPECT_FALSE(list.IsAcceptable(S("/m.mp3/README")));  // the folder's dot is not the name's

    // An empty entry in the allowed list admits names that have no extension.
    list.SetAllowedExtensions({S(".mp3"), QString()});  // an empty entry admits names without one
    EXPECT_TRUE(list.IsAcceptable(S("/m/README")));

    list.SetAllowedExtensions({});
    // With no allowed list, only the denied extensions are refused; names without an extension
    // pass.
    list.SetDeniedExtensions({S(".wav"), S(".ＴＸＴ")});
    EXPECT_FALSE(list.IsAcceptable(S("/m/a.WAV")));
    EXPECT_TRUE(list.IsAcceptable(S("/m/a.ogg")));
    EXPECT_TRUE(list.IsAcceptable(S("/m/README")));
    EXPECT_TRUE(list.IsAcceptable(S("/m/a.txt")));  // width is not case
}

TEST(FileStrings, RefusedNamesLoseTheirObjects)
{
    int deleted = 0;
    TMyFileStrings list;
    list.SetAllowedExtensions({S(".mp3")});
    // A refused name gives -1 and its object is deleted; InsertObject below deletes refused
    // objects too.
    EXPECT_EQ(list.AddObject(S("/m/a.wav"), new Counted(&deleted)), -1);
    EXPECT_EQ(deleted, 1);
    list.InsertObject(0, S("/m/b.txt"), new Counted(&deleted));
    EXPECT_EQ(deleted, 2);
    Counted *kept = new Counted(&deleted);
    EXPECT_EQ(list.AddObject(S("/m/a.mp3"), kept), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetObject(0), kept);
    // The test deletes the accepted object itself, so the list must not delete it as well.
    delete kept;

    // Loading a text file goes through the filter line by line.
    TestDir dir;
    // Lines end in CRLF. The "#EXTM3U" line has no allowed extension, so it is refused with y.wav.
    const QString m3u = dir.Write(QStringLiteral("list.m3u"), "#EXTM3U\r\n/m/x.mp3\r\n/m/y.wav\r\n/m/z.mp3\r\n");
    TMyFileStrings loaded;
    loaded.SetAllowedExtensions({S(".mp3")});
    loaded.LoadFromFile(m3u);
    EXPECT_EQ(loaded.ToStringList(), QStringList({S("/m/x.mp3"), S("/m/z.mp3")}));

    // Assign brings the extension lists along.
    TMyFileStrings copy;
    // Assign copies the allowed extensions as well as the entries.
    copy.Assign(loaded);
    EXPECT_EQ(copy.AllowedExtensions(), QStringList({S(".mp3")}));
    EXPECT_EQ(copy.Count(), 2);
}

// --- the folder search ---

TEST(FileStrings, NaturalOrderDepthFirst)
{
    TestDir dir;
    Make(dir, {"m/b10.mp3", "m/b9.mp3", "m/sub/a.mp3"});
    TMyFileStrings list;
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    // Numbers compare by value, so b9 comes before b10, and a folder's files come before its
    // subfolders.
    EXPECT_EQ(Relative(list, dir.Root()), QStringList({S("m/b9.mp3"), S("m/b10.mp3"), S("m/sub/a.mp3")}));

    // A folder named without its trailing "/" is entered as well; folders go depth-first.
    Make(dir, {"n/d10/x.mp3", "n/d2/x.mp3", "n/d2/e/y.mp3", "n/top.mp3"});
    // SearchAppends defaults to true, so the three earlier entries stay and are skipped with
    // mid(3). In n, top.mp3 comes first, then d2 with its subfolder e, then d10.
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("n"))));
    EXPECT_EQ(Relative(list, dir.Root()).mid(3),
              QStringList({S("n/top.mp3"), S("n/d2/x.mp3"), S("n/d2/e/y.mp3"), S("n/d10/x.mp3")}));
}

TEST(FileStrings, NamesThatAreNoTextAreNotMadeIntoOthers)
{
    // "\x82\xa0" is no UTF-8: read as text it would be two U+FFFD, the name of the third file.
    TestDir dir;
    // A file and a folder whose names are not UTF-8, next to a file and a folder really named with
    // two U+FFFD.
    const RawNames names(dir, {"m/", "m/a.mp3", "m/\x82\xa0.mp3", "m/\xef\xbf\xbd\xef\xbf\xbd.mp3", "m/\x82\xa0/",
                               "m/\x82\xa0/b.mp3", "m/\xef\xbf\xbd\xef\xbf\xbd/"});
    TMyFileStrings list;
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    // Entries whose names are not text are left out, and so is everything below such a folder; the
    // real U+FFFD file stays.
    EXPECT_EQ(Relative(list, dir.Root()), QStringList({S("m/a.mp3"), S("m/\uFFFD\uFFFD.mp3")}));
    // The same for the tests of single names with wildcards.
    EXPECT_FALSE(FileExists(dir.Path(QStringLiteral("m/\uFFFD*/b.mp3"))));
}

TEST(FileStrings, EveryFolderIsSortedWhateverItsLastEntry)
{
    // readdir gives entries in no particular order; refused files among them must not leave a
    // folder unsorted.
    TestDir dir;
    QStringList expected;
    for (int f = 1; f <= 6; ++f) {
        for (int i = 1; i <= 12; ++i) {
            // Six folders, each with twelve .mp3 and twelve .txt files; the .txt files are all
            // refused.
            Make(dir, {qPrintable(QStringLiteral("m/f%1/t%2.mp3").arg(f).arg(i)),
                       qPrintable(QStringLiteral("m/f%1/t%2.txt").arg(f).arg(i))});
            expected << QStringLiteral("m/f%1/t%2.mp3").arg(f).arg(i);
        }
    }
    // The expected order uses CompareFileNames, the same comparison the search is held to.
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return CompareFileNames(a, b) < 0;
    });
    TMyFileStrings list;
    list.SetAllowedExtensions({S(".mp3")});
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    EXPECT_EQ(Relative(list, dir.Root()), expected);
}

TEST(FileStrings, LinksAreFollowedAndCyclesSearchedOnce)
{
    TestDir dir;
    Make(dir, {"m/a.mp3", "m/sub/b.mp3", "other/c.mp3"});
    // loop leads back to m, and again leads to m/sub a second time; each real folder may be
    // searched only once.
    Link(dir, "m", "m/sub/loop");           // a cycle back to the top
    Link(dir, "m/sub", "m/again");          // the same folder a second time
    Link(dir, "other/c.mp3", "m/c-link.mp3");  // a link to a file is a file
    Link(dir, "nowhere", "m/dangling.mp3");
    TMyFileStrings list;
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    const QStringList found = Relative(list, dir.Root());
    // Three entries in all: a.mp3, the file link, and b.mp3 once, though it can be reached by two
    // routes. The dangling link is not listed.
    EXPECT_EQ(found.size(), 3) << found.join(u' ').toStdString();
    EXPECT_TRUE(found.contains(S("m/a.mp3")));
    EXPECT_TRUE(found.contains(S("m/c-link.mp3")));
    EXPECT_EQ(found.filter(S("b.mp3")).size(), 1);
}

TEST(FileStrings, AttributesExcludeEntries)
{
    TestDir dir;
    Make(dir, {"m/a.mp3", "m/.hidden.mp3", "m/sub/b.mp3"});
    // A named pipe, even one with an .mp3 name, is never listed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.Path(QStringLiteral("m/pipe.mp3"))).constData(), 0600), 0);
    TMyFileStrings list;
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    // Hidden files are found by default; a pipe is never an entry.
    EXPECT_EQ(Relative(list, dir.Root()), QStringList({S("m/.hidden.mp3"), S("m/a.mp3"), S("m/sub/b.mp3")}));

    // faDirectory stops the search from going into subfolders, and faHidden drops dot files. With
    // SearchAppends false the list is replaced, not appended to.
    list.ExcludedAttributes = faDirectory | faHidden;
    list.SearchAppends = false;
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    EXPECT_EQ(Relative(list, dir.Root()), QStringList({S("m/a.mp3")}));
}

TEST(FileStrings, MaskedTargetsAndFileTargets)
{
    TestDir dir;
    Make(dir, {"m/a.mp3", "m/b.ogg", "m/sub/c.ogg", "m/x.mp3/d.ogg"});
    TMyFileStrings list;
    // The mask picks the files and subfolders of the target's folder; subfolders are searched whole.
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/*.mp3"))));
    // The mask matches the file a.mp3 and the folder x.mp3, and all of that folder's contents are
    // taken; b.ogg and sub do not match.
    EXPECT_EQ(Relative(list, dir.Root()), QStringList({S("m/a.mp3"), S("m/x.mp3/d.ogg")}));

    TMyWStrings targets;
    targets.Add(dir.Path(QStringLiteral("m/b.ogg")));
    targets.Add(dir.Path(QStringLiteral("m/a.mp3")));
    // The duplicate, the empty target and the missing file add nothing. The result is in name
    // order, not in the order the targets were given.
    targets.Add(dir.Path(QStringLiteral("m/a.mp3")));  // duplicates go
    targets.Add(QString());
    targets.Add(dir.Path(QStringLiteral("m/none.mp3")));
    list.SearchAppends = false;
    ASSERT_TRUE(list.SearchList(targets));
    EXPECT_EQ(Relative(list, dir.Root()), QStringList({S("m/a.mp3"), S("m/b.ogg")}));

    TMyWStrings none;
    // With no targets nothing runs, which gives false.
    EXPECT_FALSE(list.SearchList(none));  // no target: nothing ran
}

TEST(FileStrings, ProgressNumbersAndAppending)
{
    TestDir dir;
    Make(dir, {"m/1.mp3", "m/2.mp3", "m/3.wav"});
    TMyFileStrings list;
    list.SetDeniedExtensions({S(".wav")});
    // These two entries stay; the search appends after them.
    list.Add(S("/old/x.mp3"));
    list.Add(S("/old/y.mp3"));
    QList<int> numbers;
    QStringList names;
    list.OnFileFound = [&](TMyFileStrings *sender, int number, const QString &name) {
        EXPECT_EQ(sender, &list);
        numbers << number;
        names << ExtractFileName(name);
    };
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Get(0), S("/old/x.mp3"));
    // Found files are numbered from 1 among this search's additions, and the denied 3.wav is not
    // reported.
    EXPECT_EQ(numbers, QList<int>({1, 2}));  // counted among this search's additions
    names.sort();
    EXPECT_EQ(names, QStringList({S("1.mp3"), S("2.mp3")}));

    list.SearchAppends = false;
    // AppendSearchTarget appends whatever SearchAppends says and leaves the flag as it was, so the
    // next SearchTarget replaces the list and gives 2.
    ASSERT_TRUE(list.AppendSearchTarget(dir.Path(QStringLiteral("m/"))));
    EXPECT_EQ(list.Count(), 6);
    EXPECT_FALSE(list.SearchAppends);
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    EXPECT_EQ(list.Count(), 2);
}

TEST(FileStrings, CancellationKeepsWhatWasFound)
{
    TestDir dir;
    for (int i = 1; i <= 10; ++i)
        Make(dir, {qPrintable(QStringLiteral("m/d%1/a.mp3").arg(i))});
    TMyFileStrings list;
    int asked = 0;
    // Says cancel as soon as three entries exist; ++asked > 0 is true every time it runs.
    list.OnCancelQuery = [&](TMyFileStrings *) { return list.Count() >= 3 && ++asked > 0; };
    // A cancelled search returns false and keeps what it found, in natural order: d1, d2, d3.
    EXPECT_FALSE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(Relative(list, dir.Root()), QStringList({S("m/d1/a.mp3"), S("m/d2/a.mp3"), S("m/d3/a.mp3")}));

    // Under SearchCancellable, Escape cancels; the events are back afterwards.
    list.OnCancelQuery = nullptr;
    list.EscapeCancels = true;
    list.SearchAppends = false;
    // A handler that says Escape was pressed cancels SearchCancellable, and OnCancelQuery is null
    // again afterwards.
    platform::SetEscapeKeyHandler([] { return true; });
    EXPECT_FALSE(list.SearchCancellable());
    EXPECT_FALSE(list.OnCancelQuery);
    platform::SetEscapeKeyHandler(nullptr);
    // With no handler the whole search runs and finds all ten files.
    EXPECT_TRUE(list.SearchCancellable());
    EXPECT_EQ(list.Count(), 10);
}

TEST(FileStrings, AFolderThatCannotBeReadIsSkipped)
{
    TestDir dir;
    Make(dir, {"m/a.mp3", "m/gone/b.mp3", "m/zz/c.mp3"});
    TMyFileStrings list;
    // The folder vanishes after it was queued and before it is read.
    list.OnFileFound = [&](TMyFileStrings *, int, const QString &name) {
        // m/gone is deleted while the search is at a.mp3, after the folder was seen but before it
        // is read; the search still completes and skips it.
        if (name.endsWith(QStringLiteral("a.mp3")))
            QDir(dir.Path(QStringLiteral("m/gone"))).removeRecursively();
    };
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    EXPECT_EQ(Relative(list, dir.Root()), QStringList({S("m/a.mp3"), S("m/zz/c.mp3")}));

    // A folder without read permission (as root, the search runs as "nobody").
    Make(dir, {"p/locked/x.mp3", "p/open/y.mp3"});
    const QByteArray locked = QFile::encodeName(dir.Path(QStringLiteral("p/locked")));
    ::chmod(QFile::encodeName(dir.Root()).constData(), 0755);
    ::chmod(locked.constData(), 0);
    list.OnFileFound = nullptr;
    list.SearchAppends = false;
    // RunUnprivileged gives nothing when rights cannot be dropped. An unreadable folder must not
    // make the search report failure.
    const std::optional<bool> skipped = RunUnprivileged([&] {
        const bool complete = list.SearchTarget(dir.Path(QStringLiteral("p/")));
        const QStringList found = Relative(list, dir.Root());
        if (found != QStringList({S("p/open/y.mp3")}))
            std::fprintf(stderr, "found: %s\n", qPrintable(found.join(u' ')));
        return complete && found == QStringList({S("p/open/y.mp3")});
    });
    ::chmod(locked.constData(), 0755);
    if (skipped)
        EXPECT_TRUE(*skipped);
    else
        std::fprintf(stderr, "note: could not give up root's rights; the locked folder was not tried\n");
}

TEST(FileStrings, ManySiblingFoldersStayInNaturalOrder)
{
    TestDir dir;
    const int n = 1000;
    // Folders are created from 1000 down to 1, so the order of creation differs from natural
    // order.
    for (int i = n; i >= 1; --i) {
        const QString folder = dir.Path(QStringLiteral("m/f%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/a.mp3"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TMyFileStrings list;
    ASSERT_TRUE(list.SearchTarget(dir.Path(QStringLiteral("m/"))));
    ASSERT_EQ(list.Count(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(RemovePrefix(list.Get(i), dir.Root() + u'/'), QStringLiteral("m/f%1/a.mp3").arg(i + 1));
}

// --- sorting and shuffling ---

TEST(FileStrings, SortsAreStableBothWays)
{
    TMyFileStrings list;
    for (const char *p : {"/b/x10.mp3", "/a/x9.ogg", "/c/x9.ogg", "/a/x10.mp3"})
        list.Add(S(p));
    auto is = [&](std::initializer_list<const char *> order) {
        QStringList expected;
        for (const char *p : order)
            expected << S(p);
        return list.ToStringList() == expected;
    };
    // Only the file name is compared, with numbers by value; entries with equal names keep their
    // order in both directions.
    list.SortByName(true);  // numbers by value; equal names keep their order
    EXPECT_TRUE(is({"/a/x9.ogg", "/c/x9.ogg", "/b/x10.mp3", "/a/x10.mp3"})) << list.GetCommaText().toStdString();
    list.SortByName(false);
    EXPECT_TRUE(is({"/b/x10.mp3", "/a/x10.mp3", "/a/x9.ogg", "/c/x9.ogg"})) << list.GetCommaText().toStdString();
    // Descending by extension puts .ogg before .mp3, and entries with equal extensions keep their
    // previous order.
    list.SortByExt(false);
    EXPECT_TRUE(is({"/a/x9.ogg", "/c/x9.ogg", "/b/x10.mp3", "/a/x10.mp3"})) << list.GetCommaText().toStdString();
    list.SortByFolder(true);
    EXPECT_TRUE(is({"/a/x9.ogg", "/a/x10.mp3", "/b/x10.mp3", "/c/x9.ogg"})) << list.GetCommaText().toStdString();
    // Only entries 0 and 1 are sorted: x10 moves before x9 and the rest stay put.
    list.SortByPath(false, 0, 1);  // a range
    EXPECT_TRUE(is({"/a/x10.mp3", "/a/x9.ogg", "/b/x10.mp3", "/c/x9.ogg"})) << list.GetCommaText().toStdString();
    list.SortByPath(true);
    EXPECT_TRUE(is({"/a/x9.ogg", "/a/x10.mp3", "/b/x10.mp3", "/c/x9.ogg"})) << list.GetCommaText().toStdString();
}

TEST(FileStrings, SortBySizeAndTime)
{
    TestDir dir;
    TMyFileStrings list;
    const int sizes[] = {30, 10, 20};
    for (int i = 0; i < 3; ++i)
        list.Add(dir.Write(QStringLiteral("f%1").arg(i), QByteArray(sizes[i], 'x')));
    list.Add(dir.Path(QStringLiteral("missing")));
    // A missing file counts as size 0 and comes first: f1 (10 bytes) is next and f0 (30) is last.
    list.SortBySize(true);
    EXPECT_EQ(ExtractFileName(list.Get(0)), S("missing"));
    EXPECT_EQ(ExtractFileName(list.Get(1)), S("f1"));
    EXPECT_EQ(ExtractFileName(list.Get(3)), S("f0"));
    list.SortBySize(false);
    EXPECT_EQ(ExtractFileName(list.Get(0)), S("f0"));
    list.SortByWriteTime(true);
    // The missing file also has write time 0, so it sorts first by time.
    EXPECT_EQ(ExtractFileName(list.Get(0)), S("missing"));
}

TEST(FileStrings, ShuffleKeepsEveryEntryOnce)
{
    TMyFileStrings one;
    one.Add(S("/a.mp3"));
    // A list of one entry stays as it is.
    one.Shuffle();
    EXPECT_EQ(one.ToStringList(), QStringList({S("/a.mp3")}));

    TMyFileStrings list;
    QStringList all;
    std::vector<std::unique_ptr<TObject>> objects;
    for (int i = 0; i < 200; ++i) {
        all << QStringLiteral("/m/%1.mp3").arg(i);
        objects.push_back(std::make_unique<TObject>());
        list.AddObject(all.last(), objects.back().get());
    }
    // The first ten entries stay in place and the rest are mixed.
    list.Shuffle(10, -1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list.Get(i), all[i]);
    QStringList after = list.ToStringList();
    // With 190 entries mixed, the chance that the order stays the same is negligible.
    EXPECT_NE(after, all);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.GetObject(i), objects[size_t(ExtractFileBaseName(list.Get(i)).toInt())].get());
    std::sort(after.begin(), after.end());
    std::sort(all.begin(), all.end());
    // Sorting both lists shows the shuffle lost and doubled nothing.
    EXPECT_EQ(after, all);
}

} // namespace
