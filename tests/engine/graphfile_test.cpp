/*
 * ParseGraphFile accepts text only when it opens with the expected header line and then describes
 * one playbin element whose uri is a local file: URI. It returns the decoded media path, and every
 * refusal carries a non-empty error. GraphFileText writes such text, so a saved file parses back.
 * ReadGraphFile adds checks on disk: the graph file must be readable and the media it names must
 * exist as a plain file.
 */
#include "engine/graphfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// This prefix is used by the hand-written cases to build a file that passes the header check.
const QByteArray kHeader = QByteArray(engine::kGraphFileHeader) + '\n';

} // namespace

TEST(GraphFile, ParsesOnlyAPlaybinOfALocalFile)
{
    // The accepted cases show that blanks, CRLF line ends, # notes, blank lines, bare, quoted or
    // (string)-typed values, other properties, percent escapes and backslash escapes are all
    // tolerated. The refused cases cover links, bins, extra elements, other factories, non-file or
    // relative URIs, broken quoting, references and files past kGraphFileLimit.
    const struct {
        const char *what;
        QByteArray text;
        const char *path;  // null: refused
    } cases[] = {
        {"as saved", engine::GraphFileText(u"a.avi"_qs, "file:///m/a.avi"), "/m/a.avi"},
        {"percent-encoded", kHeader + "playbin uri=\"file:///m/a%20b%E3%81%82.avi\"", "/m/a bあ.avi"},
        {"bare value, blanks around =", kHeader + "playbin  uri = file:///m/a.avi", "/m/a.avi"},
        {"over lines with notes", "  " + kHeader.trimmed() + " \r\n# note\n\nplaybin\r\n  uri=(string)file:///m/a.avi\r\n",
         "/m/a.avi"},
        {"other properties", kHeader + "playbin volume=0.5 uri=\"file:///m/a.avi\" mute=true", "/m/a.avi"},
        {"escapes", kHeader + "playbin uri=\"file:///m/a\\\\.avi\"", "/m/a\\.avi"},
        {"empty", "", nullptr},
        {"header alone", kHeader, nullptr},
        {"another header", "tavio filter graph 2\nplaybin uri=file:///m/a.avi", nullptr},
        {"no header", "playbin uri=file:///m/a.avi", nullptr},
        {"a pipeline that writes", kHeader + "fakesrc num-buffers=1 ! filesink location=/tmp/x", nullptr},
        {"playbin linked on", kHeader + "playbin uri=file:///m/a.avi ! fakesink", nullptr},
        {"playbin in a bin", kHeader + "( playbin uri=file:///m/a.avi )", nullptr},
        {"two elements", kHeader + "playbin uri=file:///m/a.avi playbin", nullptr},
        {"another player", kHeader + "playbin3 uri=file:///m/a.avi", nullptr},
        {"no uri", kHeader + "playbin", nullptr},
        {"a remote uri", kHeader + "playbin uri=http://host/a.avi", nullptr},
        {"a relative uri", kHeader + "playbin uri=a.avi", nullptr},
        {"open quote", kHeader + "playbin uri=\"file:///m/a.avi", nullptr},
        {"escape at the end", kHeader + "playbin uri=file:///m/a.avi\\", nullptr},
        {"no value", kHeader + "playbin uri=", nullptr},
        {"no name", kHeader + "playbin =file:///m/a.avi", nullptr},
        {"a reference", kHeader + "playbin name=p p.", nullptr},
        {"too large", kHeader + "playbin uri=file:///m/a.avi\n#" + QByteArray(engine::kGraphFileLimit, 'x'), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const engine::TGraphFile graph = engine::ParseGraphFile(c.text);
        // Ok() must agree with whether the case expects a path, and the error text is printed to
        // explain an unexpected result.
        EXPECT_EQ(graph.Ok(), c.path != nullptr) << graph.error.toStdString();
        if (c.path)
            EXPECT_EQ(graph.mediaPath, QString::fromUtf8(c.path));
        else
            EXPECT_FALSE(graph.error.isEmpty());
    }
}

TEST(GraphFile, ReadFromDiskNamesAPlainFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString media = dir.filePath(u"media.avi"_qs);
    // An empty file is enough, because only its existence as a plain file is checked.
    QFile m(media);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.close();
    // The lambda uses EXPECT, because ASSERT cannot be used in a lambda that returns a value. It
    // returns the full path of the file it wrote.
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString good = write(u"good.grf"_qs, engine::GraphFileText(u"media.avi"_qs, "file://" + QFile::encodeName(media)));
    const engine::TGraphFile graph = engine::ReadGraphFile(good);
    EXPECT_TRUE(graph.Ok()) << graph.error.toStdString();
    EXPECT_EQ(graph.mediaPath, media);
    // The uri field keeps the bytes as written, beside the decoded mediaPath.
    EXPECT_EQ(graph.uri, "file://" + QFile::encodeName(media));

    // The refused inputs are, in order: media that does not exist, a folder, a device file, a
    // graph file that is not there, and a directory passed as the graph file.
    const QString refused[] = {
        write(u"gone.grf"_qs, engine::GraphFileText(u"gone.avi"_qs, "file://" + QFile::encodeName(dir.filePath(u"gone.avi"_qs)))),
        write(u"folder.grf"_qs, engine::GraphFileText(u"folder"_qs, "file://" + QFile::encodeName(dir.path()))),
        write(u"device.grf"_qs, engine::GraphFileText(u"zero"_qs, "file:///dev/zero")),
        dir.filePath(u"missing.grf"_qs),
        dir.path(),
    };
    for (const QString &file : refused)
        EXPECT_FALSE(engine::ReadGraphFile(file).Ok()) << file.toStdString();
}
