/*
 * Walks the list once and, for every entry naming the path by spelling or as the same file, swaps
 * its tag record for one read now, collecting the indexes.
 */
#include "tags/writtentags.h"

#include "lists/mywstrings.h"
#include "platform/files.h"
#include "tags/mytag.h"

QList<int> RereadWrittenTags(TMyWStrings &list, const QString &path)
{
    QList<int> changed;
    for (int i = 0; i < list.Count(); ++i) {
        const QString entry = list.Get(i);
        // The plain comparison comes first, so the file system is asked only when the spellings
        // differ.
        if (entry != path && !platform::SameFile(entry, path))
            continue;
        auto *tag = dynamic_cast<TMyCustomTag *>(list.GetObject(i));
        if (!tag)
            continue;
        TMyTagValue value = TMyTag(entry).GetValue();
        // The media facts carry over only when the record was read under this very spelling and
        // its duration is not negative.
        if (tag->FileName == entry && tag->MediaDuration >= 0) {
            value.MediaLength = tag->MediaLength;
            value.MediaDuration = tag->MediaDuration;
            value.VideoWidth = tag->VideoWidth;
            value.VideoHeight = tag->VideoHeight;
            value.VideoFrameRate = tag->VideoFrameRate;
        }
        tag->AssignValue(std::move(value));
        changed << i;
    }
    return changed;
}
