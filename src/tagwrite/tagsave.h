#pragma once
// Saving fields into a file through TagLib (the copy the writer made), one routine per format.

#include "tagwrite/tagwriter.h"

#include "tags/mytag.h"

namespace tagwrite {

enum class MediaKind { None, Mpeg, Asf };
MediaKind MediaKindOf(QStringView path);

// Writes the edits (known attributes only, track already in its written form) into the file;
// `seed` holds fields to carry into a new ID3v2 tag when the file had none (from its ID3v1 tag).
// False when the file is not of the kind or the save failed; *unsupported tells the first case.
bool SaveTags(const QString &path, MediaKind kind, const QList<TagFieldEdit> &edits,
              const QList<TagFieldEdit> &seed, bool *unsupported);

} // namespace tagwrite
