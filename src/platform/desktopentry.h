#pragma once
// Desktop entries (".desktop" files): starting one with files, and the name of its icon.
// GIO reads and starts the entry; its field codes expand without a shell, so every file reaches
// the program as one argument, exactly as it is.

#include <QString>
#include <QStringList>

namespace platform {

// Starts the entry with the files (local paths). False, with the reason in *error, when the
// entry cannot be loaded (not a valid application entry) or the program cannot be started.
bool LaunchDesktopEntry(const QString &entryPath, const QStringList &files, QString *error = nullptr);

// The entry's "Icon" as a theme name or an absolute path; empty when it has none or the entry
// cannot be loaded.
QString DesktopEntryIcon(const QString &entryPath);

} // namespace platform
