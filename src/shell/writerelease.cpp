/*
 * Records the files this process let go of for a tag write and finds them again by either recorded
 * name, compared as cleaned paths.
 */
#include "shell/writerelease.h"

#include <QDir>

namespace {

// True when the cleaned path equals either cleaned name: "/m//x/../b.mp3" matches a record of
// "/m/b.mp3".
bool Names(const TMyReleasedFile &file, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    return QDir::cleanPath(file.noticePath) == clean || QDir::cleanPath(file.heldPath) == clean;
}

} // namespace

void TMyWriteRelease::Add(const TMyReleasedFile &file)
{
    for (TMyReleasedFile &kept : m_files) {
        // A repeat merges its flags into the first record found, never clearing one.
        if (Names(kept, file.noticePath) || Names(kept, file.heldPath)) {
            kept.player = kept.player || file.player;
            kept.capture = kept.capture || file.capture;
            return;
        }
    }
    m_files.append(file);
}

std::optional<TMyReleasedFile> TMyWriteRelease::Take(const QString &path)
{
    for (qsizetype i = 0; i < m_files.size(); ++i)
        if (Names(m_files[i], path))
            return m_files.takeAt(i);
    return std::nullopt;
}
