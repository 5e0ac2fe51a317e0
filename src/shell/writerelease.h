#pragma once
// What a player process let go of for a tag write of the property window, from the notice that
// the write starts until the one that it ended or was cancelled (user-interface thread).
//
// The writer renames a rewritten copy over the original, so after the write the path names
// another file: the end of a write is matched by the names the file was let go of under (the
// notice's and the player's own spelling), never by the file's identity.

#include <QList>
#include <QString>

#include <optional>

struct TMyReleasedFile {
    QString noticePath; // as the start notice named it
    QString heldPath;   // as the player or the capture window had it open
    bool player = false;  // the player closed it; its resume point takes it up again
    bool capture = false; // the capture window let go of it
};

class TMyWriteRelease {
public:
    // A file let go of; a record of the same file (either name) takes the new facts in.
    void Add(const TMyReleasedFile &file);
    // Takes out the record the path names (either name, compared as clean paths); none when
    // this process let go of no such file.
    std::optional<TMyReleasedFile> Take(const QString &path);
    bool IsEmpty() const { return m_files.isEmpty(); }

private:
    QList<TMyReleasedFile> m_files;
};
