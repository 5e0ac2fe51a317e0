/*
 * Starts detached programs and hands paths or URLs to the desktop, through GIO's
 * default-application lookup or through a replaceable opener held in a function-local static. The
 * file manager's properties view is asked for over the session D-Bus. UriOf turns the input into
 * an encoded URI for both the GIO launch and the D-Bus call; a custom opener gets the string
 * unchanged.
 */
#include "platform/process.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gio/gio.h>

namespace platform {
namespace {

QByteArray UriOf(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    if (!pathOrUrl.startsWith(QLatin1Char('/')) && url.isValid() && url.scheme().size() > 1)
        return url.toEncoded();
    return QUrl::fromLocalFile(pathOrUrl).toEncoded();
}

DesktopOpener &Opener()
{
    static DesktopOpener opener;
    return opener;
}

} // namespace

qint64 StartProgram(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return 0;
    qint64 pid = 0;
    // An empty program and a failed start both give 0.
    if (!QProcess::startDetached(program, arguments, QString(), &pid))
        return 0;
    return pid;
}

bool OpenWithDesktop(const QString &pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return false;
    // A set opener takes over completely and receives the string as given, with no URI conversion.
    if (Opener())
        return Opener()(pathOrUrl);
    const QByteArray uri = UriOf(pathOrUrl);
    GError *error = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
    if (error)
        g_error_free(error);
    return ok;
}

void SetDesktopOpener(DesktopOpener opener) { Opener() = std::move(opener); }

bool ShowItemProperties(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    // The empty string is the startup id; send() only reports that the message was queued, not
    // that a file manager answered.
    call << QStringList{QString::fromLatin1(UriOf(path))} << QString();
    return bus.send(call);
}

} // namespace platform
