/*
 * Appends wall-clock moments of the start to the file named by TAVIO_STARTUP_STAMP.
 * InstallStartupStamp puts a one-shot event filter on the application object, which stamps the
 * first exposed window. StampFirstPicture hooks the player's signals in picture mode and stamps
 * the first picture. Both stamps end the process with _exit when the exit variable asks for it, so
 * in picture mode the expose line comes first and the picture line second.
 */
#include "shell/startupstamp.h"

#include "engine/dsplayer.h"
#include "engine/playersignals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWindow>

#include <ctime>
#include <unistd.h>

namespace {

QString StampFile() { return qEnvironmentVariable("TAVIO_STARTUP_STAMP"); }

// The process ends at its first expose, or (with "picture") at its first picture.
bool EndsAtPicture() { return qEnvironmentVariable("TAVIO_STARTUP_EXIT") == QLatin1String("picture"); }
// Any set value other than "picture", an empty one included, ends the process at the expose.
bool EndsAtExpose() { return qEnvironmentVariableIsSet("TAVIO_STARTUP_EXIT") && !EndsAtPicture(); }

void AppendNow(const QString &file)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Seconds and nanoseconds become one count: tv_sec 2 and tv_nsec 5 give 2000000005.
    const qint64 ns = qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write(QByteArray::number(ns) + '\n');
}

class FirstExposeWatch : public QObject {
public:
    explicit FirstExposeWatch(QString file) : m_file(std::move(file)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                AppendNow(m_file);
                // For profiling the start alone: end the process right at its first expose.
                if (EndsAtExpose())
                    ::_exit(0);
                // Only the first exposed window is stamped; deleteLater is used because the filter
                // is still running inside its own call.
                QCoreApplication::instance()->removeEventFilter(this);
                deleteLater();
            }
        }
        // The event always goes on unchanged; the watch never swallows it.
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_file;
};

} // namespace

void InstallStartupStamp()
{
    const QString file = StampFile();
    QCoreApplication *app = QCoreApplication::instance();
    if (file.isEmpty() || !app)
        return;
    auto *watch = new FirstExposeWatch(file);
    // Parented to the application, so it goes with it if no window is ever exposed.
    watch->setParent(app);
    app->installEventFilter(watch);
}

void StampFirstPicture(TMyDSPlayer *player)
{
    const QString file = StampFile();
    if (file.isEmpty() || !EndsAtPicture() || !player)
        return;
    TMyPlayerSignals *events = TMyPlayerSignals::Of(player);
    const auto stamp = [file] {
        AppendNow(file);
        ::_exit(0);
    };
    // With video the moment the opening completes counts; sound alone waits for mediaStarted. The
    // first stamp ends the process, so only one line is written.
    QObject::connect(events, &TMyPlayerSignals::mediaOpened, events, [player, stamp] {
        if (player->HasVideo())
            stamp();
    });
    QObject::connect(events, &TMyPlayerSignals::mediaStarted, events, stamp);
}
