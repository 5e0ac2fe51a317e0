#include "tagwrite/tagwriter.h"

#include "tagwrite/tagfields.h"
#include "tagwrite/tagsave.h"

#include "lists/lenientint.h"
#include "platform/appdirs.h"
#include "platform/fileops.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/filesafety.h"
#include "tags/mytagid3.h"
#include "tags/mytagwma.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <iterator>
#include <memory>
#include <utility>

namespace tagwrite {
namespace {

TagWriteFault &Fault()
{
    static TagWriteFault fault;
    return fault;
}

int Injected(TagWriteStep step)
{
    return Fault() ? Fault()(step) : 0;
}

TagWriteResult Fail(TagWriteStatus status, int error = 0, QString detail = {})
{
    TagWriteResult result;
    result.status = status;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

// Removes the file when the object goes, unless released.
struct TempPath {
    QString path;
    ~TempPath()
    {
        if (!path.isEmpty())
            platform::RemoveFile(path);
    }
};

QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Where the media data begins: after the ID3v2 tag (and its footer) of an MP3, after the
// header object of an ASF file. -1 when the start of the file cannot be read or is no header.
qint64 PayloadOffset(const QString &path, MediaKind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(30);
    const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
    if (kind == MediaKind::Mpeg) {
        if (head.size() < 10 || !head.startsWith("ID3"))
            return 0;
        const qint64 size = (qint64(b[6] & 0x7f) << 21) | (qint64(b[7] & 0x7f) << 14) | (qint64(b[8] & 0x7f) << 7) |
                            qint64(b[9] & 0x7f);
        const bool footer = b[3] == 4 && (b[5] & 0x10);
        return 10 + size + (footer ? 10 : 0);
    }
    if (head.size() < 30)
        return -1;
    quint64 size = 0;
    for (int i = 7; i >= 0; --i)
        size = (size << 8) | b[16 + i];
    return size > quint64(file.size()) ? -1 : qint64(size);
}

// The bytes of a from offsetA on are those of b from offsetB on.
bool SameTail(const QString &a, qint64 offsetA, const QString &b, qint64 offsetB)
{
    QFile fa(a), fb(b);
    if (offsetA < 0 || offsetB < 0 || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    if (fa.size() - offsetA != fb.size() - offsetB || !fa.seek(offsetA) || !fb.seek(offsetB))
        return false;
    constexpr qint64 chunk = 1 << 20;
    for (qint64 left = fa.size() - offsetA; left > 0;) {
        const QByteArray x = fa.read(qMin(chunk, left));
        const QByteArray y = fb.read(qMin(chunk, left));
        if (x.isEmpty() || x != y)
            return false;
        left -= x.size();
    }
    return true;
}

// Our own reader's view of a file (the reader for its kind).
std::unique_ptr<TMyCustomTag> ReadWithOurReader(const QString &path, MediaKind kind)
{
    if (kind == MediaKind::Mpeg)
        return std::make_unique<TMyTagID3>(path);
    return std::make_unique<TMyTagWMA>(path);
}

// A genre as compared after a write: TagLib stores a genre that is a bare number in the ID3v2.3
// form "(n)", which our reader shows as stored.
QString GenreKey(const QString &genre)
{
    if (genre.size() > 2 && genre.startsWith(u'(') && genre.endsWith(u')')) {
        bool number = false;
        genre.mid(1, genre.size() - 2).toUInt(&number);
        if (number)
            return genre.mid(1, genre.size() - 2);
    }
    return genre;
}

bool SameField(const QString TMyTagTexts::*field, const QString &a, const QString &b)
{
    return field == &TMyTagTexts::Genre ? GenreKey(a) == GenreKey(b) : a == b;
}

// The written copy reads as intended: every edited field as written, and every other field
// that our reader found in the original unchanged (a field may appear where TagLib moved a
// value to where our reader looks, but none may be lost).
QString CheckFields(const TMyCustomTag &before, const TMyCustomTag &after, const QList<TagFieldEdit> &edits)
{
    const TMyTagTexts &was = before.Texts();
    const TMyTagTexts &now = after.Texts();
    QList<const QString TMyTagTexts::*> edited;
    for (const TagFieldEdit &edit : edits) {
        const TagFieldDef *def = FindTagField(edit.attribute);
        if (!def)
            continue;
        edited.append(def->field);
        if (!SameField(def->field, now.*(def->field), edit.value))
            return QStringLiteral("%1 reads back differently").arg(edit.attribute);
    }
    static const char *const names[] = {"Album", "AlbumArtist", "Artist", "Composer", "Conductor", "Director",
        "Genre", "OriginalAlbum", "OriginalArtist", "OriginalLyricist", "Publisher", "Producer",
        "OriginalReleaseTime", "OriginalReleaseYear", "ContentGroup", "PartOfSet", "Subtitle", "Title", "Track",
        "ModifiedBy", "Writer", "Year", "UserText", "UserUrl", "Lyrics", "Comment"};
    static const QString TMyTagTexts::*const all[] = {
        &TMyTagTexts::Album, &TMyTagTexts::AlbumArtist, &TMyTagTexts::Artist, &TMyTagTexts::Composer,
        &TMyTagTexts::Conductor, &TMyTagTexts::Director, &TMyTagTexts::Genre, &TMyTagTexts::OriginalAlbum,
        &TMyTagTexts::OriginalArtist, &TMyTagTexts::OriginalLyricist, &TMyTagTexts::Publisher,
        &TMyTagTexts::Producer, &TMyTagTexts::OriginalReleaseTime, &TMyTagTexts::OriginalReleaseYear,
        &TMyTagTexts::ContentGroup, &TMyTagTexts::PartOfSet, &TMyTagTexts::Subtitle, &TMyTagTexts::Title,
        &TMyTagTexts::Track, &TMyTagTexts::ModifiedBy, &TMyTagTexts::Writer, &TMyTagTexts::Year,
        &TMyTagTexts::UserText, &TMyTagTexts::UserUrl, &TMyTagTexts::Lyrics, &TMyTagTexts::Comment};
    static_assert(std::size(names) == std::size(all));
    for (size_t i = 0; i < std::size(all); ++i) {
        const QString TMyTagTexts::*field = all[i];
        if (edited.contains(field) || (was.*field).isEmpty())
            continue;
        if (!SameField(field, now.*field, was.*field))
            return QStringLiteral("%1, not edited, changed").arg(QLatin1StringView(names[i]));
    }
    return {};
}

// The fields of an ID3v1-only file, carried into the ID3v2 tag the write makes so the file
// shows the same fields afterwards (our reader reads ID3v1 only when there is no ID3v2 tag).
QList<TagFieldEdit> SeedFromV1(const TMyCustomTag &before)
{
    QList<TagFieldEdit> seed;
    const auto *id3 = dynamic_cast<const TMyTagID3 *>(&before);
    if (!id3 || id3->TagFamily() != 1)
        return seed;
    for (const TagFieldDef &def : TagFieldTable())
        seed.append({QString::fromLatin1(def.attribute), before.Texts().*(def.field)});
    return seed;
}

// Whether the file keeps its identity only when written in place (or, for a name too long to
// take the hidden copy's prefix and suffix, can only be written so).
bool MustWriteInPlace(const platform::FileIdentity &id, const QString &folder, const QString &copyPrefix)
{
    if (id.links > 1)
        return true;
    if (QFile::encodeName(QFileInfo(copyPrefix).fileName()).size() + 6 > platform::kMaxNameBytes)
        return true;
    const uint32_t me = platform::EffectiveUserId();
    if (id.uid != me && me != 0)
        return true;
    return !platform::CanCreateIn(folder);
}

// Copies the file to a new file of the pattern, saves the edits into it and checks it: the
// media data is untouched and our reader finds what was written and everything else as it was.
TagWriteResult MakeCheckedCopy(const QString &path, MediaKind kind, const QList<TagFieldEdit> &edits,
                               const QString &pattern, TempPath &copy)
{
    if (const int e = platform::CopyToNewFile(path, pattern, &copy.path))
        return Fail(TagWriteStatus::Failed, e, QStringLiteral("copy"));
    if (const int e = Injected(TagWriteStep::CopyMade))
        return Fail(TagWriteStatus::Failed, e, QStringLiteral("copy"));
    const std::unique_ptr<TMyCustomTag> before = ReadWithOurReader(path, kind);
    bool unsupported = false;
    if (!SaveTags(copy.path, kind, edits, SeedFromV1(*before), &unsupported))
        return Fail(unsupported ? TagWriteStatus::Unsupported : TagWriteStatus::Failed, 0, QStringLiteral("save"));
    if (const int e = Injected(TagWriteStep::Saved))
        return Fail(TagWriteStatus::Failed, e, QStringLiteral("save"));
    if (!SameTail(path, PayloadOffset(path, kind), copy.path, PayloadOffset(copy.path, kind)))
        return Fail(TagWriteStatus::Failed, 0, QStringLiteral("the media data of the copy differs"));
    const std::unique_ptr<TMyCustomTag> after = ReadWithOurReader(copy.path, kind);
    if (const QString wrong = CheckFields(*before, *after, edits); !wrong.isEmpty())
        return Fail(TagWriteStatus::Failed, 0, wrong);
    if (const int e = platform::SyncFileData(copy.path))
        return Fail(TagWriteStatus::Failed, e, QStringLiteral("sync"));
    TagWriteResult ok;
    ok.status = TagWriteStatus::Written;
    return ok;
}

} // namespace

QString HiddenCopyPrefix(const QString &path)
{
    const QFileInfo info(path);
    return FolderOf(path) + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tavio-tagwrite-");
}

bool IsTagWritableName(QStringView path)
{
    return MediaKindOf(path) != MediaKind::None;
}

QString TrackText(QStringView typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    return QString::number(qMax<qint64>(0, qMin<qint64>(LenientStrToInt(typed), 0xffffffffLL)));
}

void SetTagWriteFault(TagWriteFault fault)
{
    Fault() = std::move(fault);
}

QString TagWriteMessage(const TagWriteResult &result, const QString &path)
{
    switch (result.status) {
    case TagWriteStatus::Written:
        return {};
    case TagWriteStatus::Unsupported:
        return QStringLiteral("未対応のファイルです");
    case TagWriteStatus::Missing:
        return path + QStringLiteral("\rファイルが存在しません");
    case TagWriteStatus::ReadOnly:
        return path + QStringLiteral("\rファイルは読み取り専用です");
    case TagWriteStatus::Busy:
        return QStringLiteral("メディアに書き込みできません");
    case TagWriteStatus::Failed:
        break;
    }
    return QStringLiteral("タグ情報の書き込みができませんでした");
}

TagWriteResult WriteTags(const QString &named, const QList<TagFieldEdit> &requested)
{
    // The kind goes by the name the user sees, as our readers go; the write goes to the file
    // itself, so a symbolic link stays a link (a rename over it would replace the link).
    const MediaKind kind = MediaKindOf(named);
    if (kind == MediaKind::None)
        return Fail(TagWriteStatus::Unsupported);
    const QString path = QFileInfo(named).canonicalFilePath();
    if (path.isEmpty())
        return Fail(TagWriteStatus::Missing);
    switch (platform::TestWritability(path)) {
    case platform::Writability::Missing:
        return Fail(TagWriteStatus::Missing);
    case platform::Writability::ReadOnly:
        return Fail(TagWriteStatus::ReadOnly);
    case platform::Writability::Busy:
    case platform::Writability::Writable:
        break;
    }
    platform::ExclusiveFileLock lock;
    if (!lock.TryLock(path))
        return Fail(TagWriteStatus::Busy, errno);
    platform::FileIdentity id;
    if (!platform::GetFileIdentity(path, id))
        return Fail(TagWriteStatus::Missing);

    TagWriteResult result;
    QList<TagFieldEdit> edits;
    for (const TagFieldEdit &edit : requested) {
        if (!FindTagField(edit.attribute))
            result.failedAttributes.append(edit.attribute);
        else
            edits.append({edit.attribute, edit.attribute == u"WM/TrackNumber" ? TrackText(edit.value) : edit.value});
    }

    // Copies of earlier writes that were killed half-way (we hold the file's lock, so no
    // other write of it is under way).
    const QString folder = FolderOf(path);
    const QString prefix = HiddenCopyPrefix(path);
    {
        platform::FolderReader reader(folder);
        QString name;
        platform::FileStatus status;
        const QString stem = QFileInfo(prefix).fileName();
        while (reader.Next(name, status))
            if (name.startsWith(stem) && status.isRegular && !status.isLink)
                platform::RemoveFile(folder + u'/' + name);
    }

    bool inPlace = MustWriteInPlace(id, folder, prefix);
    if (!inPlace) {
        TempPath copy;
        TagWriteResult made = MakeCheckedCopy(path, kind, edits, prefix + QStringLiteral("XXXXXX"), copy);
        if (!made.ok())
            return made;
        platform::SetFileMode(copy.path, id.mode);
        platform::CopyUserAttributes(path, copy.path);
        platform::FileIdentity copied;
        const bool sameOwner = platform::GetFileIdentity(copy.path, copied) && copied.uid == id.uid && copied.gid == id.gid;
        if (sameOwner || platform::SetFileOwner(copy.path, id.uid, id.gid) == 0) {
            platform::SetFileMode(copy.path, id.mode);  // chown clears set-id bits
            if (const int e = Injected(TagWriteStep::BeforeRename))
                return Fail(TagWriteStatus::Failed, e, QStringLiteral("rename"));
            if (const int e = platform::RenameReplacing(copy.path, path))
                return Fail(TagWriteStatus::Failed, e, QStringLiteral("rename"));
            copy.path.clear();
            platform::SyncFolder(folder);
            result.status = TagWriteStatus::Written;
            return result;
        }
        inPlace = true;  // the group cannot be kept through a rename
    }

    // In place: the checked copy is made in the cache, then a checked backup of the original;
    // the copy's bytes go over the original, and the backup goes back if that fails.
    result.inPlace = true;
    TempPath copy;
    TagWriteResult made = MakeCheckedCopy(path, kind, edits, platform::CacheFolder() + QStringLiteral("/tagwrite-XXXXXX"), copy);
    if (!made.ok())
        return made;
    TempPath backup;
    if (const int e = platform::CopyToNewFile(path, platform::CacheFolder() + QStringLiteral("/tagwrite-backup-XXXXXX"),
                                              &backup.path))
        return Fail(TagWriteStatus::Failed, e, QStringLiteral("backup"));
    if (!platform::SameFileContents(path, backup.path))
        return Fail(TagWriteStatus::Failed, EIO, QStringLiteral("backup"));
    int e = Injected(TagWriteStep::BeforeOverwrite);
    if (!e)
        e = platform::OverwriteFileContents(copy.path, path);
    if (!e && !platform::SameFileContents(copy.path, path))
        e = EIO;
    if (e) {
        if (platform::OverwriteFileContents(backup.path, path) != 0 || !platform::SameFileContents(backup.path, path)) {
            const QString kept = std::exchange(backup.path, QString());  // the only whole copy: kept
            return Fail(TagWriteStatus::Failed, e, QStringLiteral("overwrite; the original is kept as ") + kept);
        }
        return Fail(TagWriteStatus::Failed, e, QStringLiteral("overwrite"));
    }
    result.status = TagWriteStatus::Written;
    return result;
}

} // namespace tagwrite
