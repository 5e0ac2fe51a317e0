/*
 * Loads a desktop entry through GIO, either to start it with a list of files or to read its icon
 * name. Each call loads the entry afresh and releases it before returning.
 */
#include "platform/desktopentry.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace platform {

namespace {

GDesktopAppInfo *LoadEntry(const QString &entryPath)
{
    const QByteArray native = entryPath.toUtf8();
    // An empty path gives null without asking GIO; GIO also returns null for a file that is not a
    // valid entry.
    return native.isEmpty() ? nullptr : g_desktop_app_info_new_from_filename(native.constData());
}

} // namespace

bool LaunchDesktopEntry(const QString &entryPath, const QStringList &files, QString *error)
{
    GDesktopAppInfo *info = LoadEntry(entryPath);
    if (!info) {
        if (error)
            *error = QStringLiteral("not a desktop entry that can be started: %1").arg(entryPath);
        return false;
    }
    GList *list = nullptr;
    // Prepending and then reversing builds the list in the files' order in linear time.
    for (const QString &file : files)
        list = g_list_prepend(list, g_file_new_for_path(file.toUtf8().constData()));
    list = g_list_reverse(list);
    GError *failure = nullptr;
    const bool ok = g_app_info_launch(G_APP_INFO(info), list, nullptr, &failure);
    if (!ok && error)
        *error = failure ? QString::fromUtf8(failure->message) : QStringLiteral("could not start %1").arg(entryPath);
    if (failure)
        g_error_free(failure);
    // The list owns one GFile reference per file, and these are released together with the list.
    g_list_free_full(list, g_object_unref);
    g_object_unref(info);
    return ok;
}

QString DesktopEntryIcon(const QString &entryPath)
{
    GDesktopAppInfo *info = LoadEntry(entryPath);
    if (!info)
        return {};
    QString name;
    if (GIcon *icon = g_app_info_get_icon(G_APP_INFO(info))) {
        if (gchar *text = g_icon_to_string(icon)) {
            name = QString::fromUtf8(text);
            g_free(text);
        }
    }
    g_object_unref(info);
    return name;
}

} // namespace platform
