#pragma once
// A tag write off the user-interface thread: WriteTags runs on a pool thread and its result
// comes back on the receiver's thread. The result is the completion of the write; nothing
// waits for a file time to change.

#include "tagwrite/tagwriter.h"

#include <QObject>

#include <functional>

namespace tagwrite {

// Starts the write and returns at once. done runs later in the receiver's thread, unless the
// receiver has been destroyed by then (the write itself still ends, whole or not at all).
void WriteTagsInBackground(const QString &path, const QList<TagFieldEdit> &edits, QObject *receiver,
                           std::function<void(const TagWriteResult &result)> done);

} // namespace tagwrite
