#pragma once
// Graph files: the player's own text form of a pipeline, written by SaveGraph and read back by
// Open. The first line is the header, then the description of the pipeline, over as many lines
// as it likes ("#" lines are notes). Only a playbin of a local file is taken, and only its uri
// is used: a free description could write or send anything. The reader builds nothing from
// the text; it reads the one element itself.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace engine {

inline constexpr char kGraphFileHeader[] = "tavio filter graph 1";
// Larger files are no graph files of ours (and are not read).
inline constexpr qint64 kGraphFileLimit = 64 * 1024;

struct TGraphFile {
    QByteArray uri;     // the media as playbin's uri
    QString mediaPath;  // the local file it names
    QString error;      // why the file is refused; empty when it is taken
    bool Ok() const { return error.isEmpty(); }
};

// Reads the text of a graph file: the header, a playbin with a "file://" uri and nothing else.
// Does not look at the file system.
TGraphFile ParseGraphFile(QByteArrayView bytes);
// Reads the graph file from disk; the media it names must be a plain file as well (a pipe or a
// device would block the opening or read without end).
TGraphFile ReadGraphFile(const QString &fileName);
// The text SaveGraph writes for the media (its name goes into a note).
QByteArray GraphFileText(const QString &mediaName, const QByteArray &uri);

} // namespace engine
