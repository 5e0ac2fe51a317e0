/*
 * Normalises extensions typed by the user or taken from a picked file, and filters the extension
 * list after a deletion.
 */
#include "customise/extensionrules.h"

#include <QFileInfo>

QString TypedExtension(const QString &text)
{
    const QString ext = text.trimmed();
    if (ext.isEmpty())
        return QString();
    // Example: " mp4 " becomes ".mp4", and ".MP4" keeps its case.
    return ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
}

QString ExtensionOfFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // The last dot counts, so "a.tar.gz" gives ".gz", and a name ending in a dot, such as "clip.",
    // gives an empty result.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that is only its leading dot (".bashrc") is a hidden file without extension.
    if (dot <= 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot);
}

bool HasExtension(const QStringList &list, const QString &extension)
{
    return list.contains(extension, Qt::CaseInsensitive);
}

QStringList WithoutExtensions(const QStringList &list, const QStringList &selected, const QStringList &alwaysAllowed)
{
    QStringList out;
    for (const QString &ext : list) {
        // Selection is matched with case, always-allowed entries without it, and duplicates in the
        // list are each kept or dropped alike.
        if (!selected.contains(ext) || HasExtension(alwaysAllowed, ext))
            out << ext;
    }
    return out;
}
