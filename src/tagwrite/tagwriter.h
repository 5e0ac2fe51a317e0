#pragma once
// The tag writer of the property window: writes the edited tag fields into an MP3 (ID3v2) or a
// Windows Media file (".mp3", ".wma", ".wmv"; the extensions our readers read). Any other file
// is refused, since our readers show no fields for it and a write would blank its real tags.
//
// The audio is never at risk. The tags are saved into a hidden copy in the file's folder; the
// copy is checked (the bytes after the ID3v2 tag or the ASF header are those of the original,
// and our own readers find the written values and every field we did not touch as it was),
// flushed to the disk, given the original's mode, owner and user attributes, and renamed over
// the original: a crash, a full disk or a kill leaves the old file or the new one, never half of
// one. Where a rename would change the file's identity (more than one hard link, an owner we
// cannot give the copy, a folder we may not create files in) the checked copy is made in the
// user's cache instead and written over the original in place, after a checked backup of the
// original that is put back when the write fails.
//
// While it works the writer holds LOCK_EX on the file (platform/filelock.h), so it never writes
// under a player of ours that holds the file. It runs on any thread and blocks until done: its
// return is the completion of the write.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace tagwrite {

// The attribute names of the 17 editable fields, in the window's order (track first, lyrics
// last). These are the names the property window's edits carry.
const QList<QString> &TagAttributeNames();

// One field to write: its attribute name and the text. An empty text removes the field. Only
// the fields passed are touched; every other field and frame of the file stays as it is.
struct TagFieldEdit {
    QString attribute;
    QString value;
};

enum class TagWriteStatus {
    Written,      // every field passed was written (failedAttributes may still name unknown ones)
    Unsupported,  // not a file type we write, or its contents are not of that type
    Missing,      // the file does not exist
    ReadOnly,     // the owner-write bit is off
    Busy,         // another process of ours holds the file, or it does not open for writing
    Failed,       // the write could not be completed; the original is unchanged
};

struct TagWriteResult {
    TagWriteStatus status = TagWriteStatus::Failed;
    // Attribute names that are not among TagAttributeNames(); nothing was written for them.
    QStringList failedAttributes;
    int error = 0;   // errno of the step that failed, when a system call failed
    QString detail;  // what failed, for a log (not shown to users as it is)
    bool inPlace = false;  // the file was written in place (its identity had to be kept)
    bool ok() const { return status == TagWriteStatus::Written; }
};

// The user's message for a result that is not Written, with the path where the window's
// messages put one ("未対応のファイルです", "%s\rファイルが存在しません", ...).
QString TagWriteMessage(const TagWriteResult &result, const QString &path);

// True for the extensions the writer takes (case-insensitive ".mp3", ".wma", ".wmv").
bool IsTagWritableName(QStringView path);

// The track as written: folded to half-width, read as a lenient integer, as decimal text
// ("３/12" gives "3"). An empty text stays empty (the frame is removed).
QString TrackText(QStringView typed);

// Writes the fields into the file. Blocks until the write is complete or has failed.
TagWriteResult WriteTags(const QString &path, const QList<TagFieldEdit> &edits);

// Points where tests make a write fail: after the copy is made, after the tags are saved into
// it, before the rename over the original, and before the copy is written over the original in
// place. A nonzero errno returned by the hook fails the step with it.
enum class TagWriteStep { CopyMade, Saved, BeforeRename, BeforeOverwrite };
using TagWriteFault = std::function<int(TagWriteStep step)>;
void SetTagWriteFault(TagWriteFault fault);

// The prefix of the hidden copies made beside a file ".<name>.tavio-tagwrite-"; stale ones of
// earlier writes killed half-way are removed at the next write of the same file.
QString HiddenCopyPrefix(const QString &path);

} // namespace tagwrite
