/*
 * Finds the executable and the folders where the program keeps its data and cache, creating them
 * when needed.
 */
#include "platform/appdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {

QString ExecutablePathOS()
{
    // Reading the /proc link resolves symbolic links to the real file; when it cannot be read,
    // Qt's own path is used.
    QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.canonicalFilePath();
    if (!target.isEmpty())
        return target;
    return QCoreApplication::applicationFilePath();
}

QString DataFolder()
{
    const QString home = qEnvironmentVariable("TAVIO_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return QDir::cleanPath(QDir(home).absolutePath());
    }
    const QString exeFolder = QFileInfo(ExecutablePathOS()).absolutePath();
    // access(2) checks write permission for the real user, so a root-owned folder such as /usr/bin
    // falls through to the XDG folder.
    if (!exeFolder.isEmpty() && ::access(QFile::encodeName(exeFolder).constData(), W_OK) == 0)
        return exeFolder;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = config + QStringLiteral("/tavio");
    QDir().mkpath(folder);
    return folder;
}

QString DataPathBase()
{
    // For /usr/bin/tavio and a data folder D, this gives D/tavio.
    return DataFolder() + QLatin1Char('/') + QFileInfo(ExecutablePathOS()).fileName();
}

QString CacheFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = QDir::cleanPath(cache + QStringLiteral("/tavio"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace platform
