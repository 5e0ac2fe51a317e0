/*
 * Runs WriteTags on the global thread pool and queues its result back to run in the receiver's
 * thread.
 */
#include "tagwrite/tagwritejob.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace tagwrite {

void WriteTagsInBackground(const QString &path, const QList<TagFieldEdit> &edits, QObject *receiver,
                           std::function<void(const TagWriteResult &result)> done)
{
    // The guard turns null once the receiver is destroyed. It is checked after the write and again
    // in the queued call, since the receiver may go in between.
    QPointer<QObject> target(receiver);
    QThreadPool::globalInstance()->start([path, edits, target, done = std::move(done)] {
        const TagWriteResult result = WriteTags(path, edits);
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [target, done, result] {
                if (target && done)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace tagwrite
