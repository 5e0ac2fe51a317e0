#pragma once
// After another process of ours rewrote a file's tags (the property window's write), the
// entries of a list that name the file take the tags read anew from it (user-interface thread).
// Entries name it by their spelling or as the same file under another name. The records they
// held, like the tag library's, describe the file before the write; the media facts (length,
// picture size, frame rate) are kept, since a tag write leaves the media as it was.

#include <QList>
#include <QString>

class TMyWStrings;

// Gives every entry of list that names path its tags read from the file now; the indexes of
// the entries changed.
QList<int> RereadWrittenTags(TMyWStrings &list, const QString &path);
