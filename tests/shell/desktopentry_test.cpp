// The desktop's menu entry offers tavio for exactly the types of the default allowed extensions
// that this build plays, under the names the desktop's MIME database gives them; and its icon draws.
#include "shell/mediaopening.h"

#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString kDataDir = QStringLiteral(TAVIO_DESKTOP_DATA);

// Each default extension and the MIME types the entry names for it; none where the desktop
// should not hand such files to the player.
const std::map<QString, QStringList> &TypesByExtension()
{
    static const std::map<QString, QStringList> table{
        {u".mp3"_s, {u"audio/mpeg"_s}},
        {u".wma"_s, {u"audio/x-ms-wma"_s}},
        {u".wmv"_s, {u"video/x-ms-wmv"_s}},
        {u".avi"_s, {u"video/x-msvideo"_s}},
        {u".divx"_s, {u"video/x-msvideo"_s}},
        {u".flv"_s, {u"video/x-flv"_s}},
        {u".mkv"_s, {u"video/x-matroska"_s}},
        {u".mov"_s, {u"video/quicktime"_s}},
        {u".mp4"_s, {u"video/mp4"_s}},
        {u".mpeg"_s, {u"video/mpeg"_s}},
        {u".mpg"_s, {u"video/mpeg"_s}},
        {u".wav"_s, {u"audio/x-wav"_s}},
        {u".mid"_s, {u"audio/midi"_s}},
        {u".flac"_s, {u"audio/flac"_s}},
        {u".ogg"_s, {u"audio/ogg"_s, u"audio/x-vorbis+ogg"_s, u"video/ogg"_s}},
        {u".oga"_s, {u"audio/ogg"_s, u"audio/x-vorbis+ogg"_s}},
        {u".opus"_s, {u"audio/x-opus+ogg"_s}},
        {u".m4a"_s, {u"audio/mp4"_s}},
        {u".aac"_s, {u"audio/aac"_s}},
        {u".webm"_s, {u"video/webm"_s}},
        {u".ts"_s, {u"video/mp2t"_s}},  // never the translation files that share the suffix
        {u".m2ts"_s, {u"video/mp2t"_s}},
        {u".m3u"_s, {u"audio/x-mpegurl"_s}},
        {u".m3u8"_s, {u"audio/x-mpegurl"_s, u"application/vnd.apple.mpegurl"_s}},
        {u".pls"_s, {u"audio/x-scpls"_s}},
        {u".wpl"_s, {u"application/vnd.ms-wpl"_s}},
        {u".cda"_s, {}},  // a Windows CD track shortcut: nothing to play on Linux
        {u".fll"_s, {}},  // no type of its own on the desktop
    };
    return table;
}

QStringList EntryValue(const QString &key)
{
    QFile f(kDataDir + u"/tavio.desktop"_s);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString prefix = key + u'=';
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).split(u';', Qt::SkipEmptyParts);
    return {};
}

TEST(DesktopEntry, TableClassifiesEveryDefaultExtension)
{
    QSet<QString> classified;
    for (const auto &[ext, types] : TypesByExtension())
        classified.insert(ext);
    const QStringList &defaults = DefaultAllowedExtensions();
    EXPECT_EQ(classified, QSet<QString>(defaults.begin(), defaults.end()));
}

TEST(DesktopEntry, MimeTypesAreExactlyThoseOfThePlayableExtensions)
{
    QSet<QString> expected;
    for (const auto &[ext, types] : TypesByExtension())
        for (const QString &t : types)
            expected.insert(t);
    const QStringList listed = EntryValue(u"MimeType"_s);
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), expected);
    EXPECT_EQ(listed.size(), expected.size()) << "a type listed twice";
}

TEST(DesktopEntry, EveryTypeIsKnownAndGlobsItsExtension)
{
    const QMimeDatabase db;
    for (const auto &[ext, types] : TypesByExtension()) {
        for (const QString &name : types) {
            const QMimeType type = db.mimeTypeForName(name);
            ASSERT_TRUE(type.isValid()) << name.toStdString();
            EXPECT_EQ(type.name(), name) << "an alias rather than the canonical name";
            EXPECT_TRUE(type.globPatterns().contains(u'*' + ext) || type.suffixes().contains(ext.mid(1)))
                << name.toStdString() << " for " << ext.toStdString();
        }
    }
}

TEST(DesktopEntry, StartsOneProcessForAllChosenFilesUnderOurWindowClass)
{
    EXPECT_EQ(EntryValue(u"Exec"_s), QStringList{u"tavio %F"_s});
    EXPECT_EQ(EntryValue(u"Icon"_s), QStringList{u"tavio"_s});
    EXPECT_EQ(EntryValue(u"StartupWMClass"_s), QStringList{u"tavio"_s});  // the application's name
}

TEST(DesktopEntry, IconIsDrawable)
{
    QSvgRenderer icon(kDataDir + u"/tavio.svg"_s);
    ASSERT_TRUE(icon.isValid());
    EXPECT_EQ(icon.defaultSize(), QSize(128, 128));
}

}  // namespace
