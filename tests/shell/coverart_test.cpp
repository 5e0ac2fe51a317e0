// The cover picture shown to the desktop for a file: the tags' picture, cached once by its hash;
// else a picture beside the file; else none.
#include "shell/coverart.h"
#include "shell/mprisbinding.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(CoverArtTest, TagPictureFirstThenPicturesBesideTheFileInTheirOrder)
{
    struct Case {
        const char *what;
        QStringList beside;  // pictures in the media file's folder
        QByteArray tagPicture;
        QString expected;    // a file name beside, "cache" for the cached tag picture, "" for none
    };
    const Case cases[] = {
        {"tag picture wins", {QStringLiteral("cover.jpg")}, "PICTURE", QStringLiteral("cache")},
        {"cover before folder and front", {QStringLiteral("front.jpg"), QStringLiteral("folder.jpg"), QStringLiteral("Cover.JPG")}, {}, QStringLiteral("Cover.JPG")},
        {"folder before front", {QStringLiteral("front.jpg"), QStringLiteral("folder.jpg")}, {}, QStringLiteral("folder.jpg")},
        {"front alone", {QStringLiteral("front.jpg")}, {}, QStringLiteral("front.jpg")},
        {"other pictures do not count", {QStringLiteral("back.jpg"), QStringLiteral("cover.png")}, {}, QString()},
    };
    for (const Case &c : cases) {
        TestDir media, cache;
        const QString file = media.Write(QStringLiteral("song.mp3"), "mp3");
        for (const QString &name : c.beside)
            media.Write(name, "jpg");
        const QString got = CoverArtFile(file, c.tagPicture, QStringLiteral("image/jpeg"), cache.Root());
        if (c.expected == QLatin1String("cache")) {
            EXPECT_TRUE(got.startsWith(cache.Root() + QLatin1Char('/'))) << c.what;
            EXPECT_EQ(TestDir::Read(got), c.tagPicture) << c.what;
        } else {
            EXPECT_EQ(got, c.expected.isEmpty() ? QString() : media.Path(c.expected)) << c.what;
        }
    }
}

TEST(CoverArtTest, ATagPictureIsWrittenOnceUnderItsHash)
{
    TestDir media, cache;
    const QString a = media.Write(QStringLiteral("a.mp3"), "mp3");
    const QString b = media.Write(QStringLiteral("b.mp3"), "mp3");
    const QString first = CoverArtFile(a, "SAME", QStringLiteral("image/png"), cache.Root());
    ASSERT_TRUE(first.endsWith(QLatin1String(".png")));
    const QDateTime written = QFileInfo(first).lastModified();
    // Another file with the same picture shares the cache file, which is not written again.
    EXPECT_EQ(CoverArtFile(b, "SAME", QStringLiteral("image/png"), cache.Root()), first);
    EXPECT_EQ(QFileInfo(first).lastModified(), written);
    EXPECT_NE(CoverArtFile(b, "OTHER", QStringLiteral("image/png"), cache.Root()), first);
    EXPECT_EQ(QDir(QFileInfo(first).absolutePath()).entryList(QDir::Files).size(), 2);
    // A cache that cannot be written falls back to the pictures beside the file.
    media.Write(QStringLiteral("cover.jpg"), "jpg");
    EXPECT_EQ(CoverArtFile(a, "NEW", QStringLiteral("image/png"), media.Path(QStringLiteral("a.mp3/x"))),
              media.Path(QStringLiteral("cover.jpg")));
}

TEST(CoverArtTest, MediaTypesOfTheDesktopEntry)
{
    const QString entry = QStringLiteral("[Desktop Entry]\nName=tavio\nMimeType=audio/mpeg;video/mp4;\n"
                                         "[Desktop Action x]\nMimeType=text/plain;\n");
    EXPECT_EQ(DesktopEntryMimeTypes(entry), (QStringList{QStringLiteral("audio/mpeg"), QStringLiteral("video/mp4")}));
    EXPECT_TRUE(DesktopEntryMimeTypes(QStringLiteral("[Other]\nMimeType=a/b;\n")).isEmpty());
}

} // namespace
