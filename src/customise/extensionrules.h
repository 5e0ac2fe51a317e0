#pragma once
// The rules of the allowed-extension list on the options page, apart from its window.
//
// Qt Core only; any thread.

#include <QString>
#include <QStringList>

// An extension typed by the user: surrounding blanks dropped, "." put in front when missing;
// empty for an empty or blank text. Every other character stays as typed.
QString TypedExtension(const QString &text);
// The extension of a picked file with its dot (".mp4"); empty when the file's name has none.
QString ExtensionOfFile(const QString &path);
// Whether the list holds the extension, letters compared without regard to case.
bool HasExtension(const QStringList &list, const QString &extension);

// The list after a deletion of the selected entries, the always-allowed ones among them kept.
QStringList WithoutExtensions(const QStringList &list, const QStringList &selected, const QStringList &alwaysAllowed);
