#pragma once
// What a running pipeline tells about itself, read from its elements, caps and messages: the
// video facts of caps, element message fields as Qt values, whether a kind of element is
// inside, a demuxer that gave up, a parser's length estimate.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <gst/gst.h>

#include <functional>

namespace engine {

// Calls the function for every element inside the bin, at any depth, until it returns false.
// After the bin changed while it was walked, the walk starts again (from reset, called first).
void ForEachElement(GstElement *bin, const std::function<bool(GstElement *element)> &visit,
                    const std::function<void()> &reset = {});

// The fields of a structure as Qt values (arrays and lists as lists, other types as their
// serialised text).
QVariantMap StructureToMap(const GstStructure *structure);

// Width, height and seconds per frame (0 when the rate is unknown) of video caps; false for
// other caps or a size that is not known.
bool CapsVideoFacts(GstCaps *caps, int &width, int &height, double &frameTime);

// Whether an element made by the factory is somewhere inside the bin.
bool BinHasElementOf(GstElement *bin, const char *factoryName);

// A demuxer that stopped reading before it made any stream: it failed, though the error it
// posted may never reach the bus (decodebin drops errors posted while it is still plugging the
// element in), and nothing will preroll.
bool HasStalledDemuxer(GstElement *bin);

// The length a parser estimates from the bytes it has read and the size of its input, for files
// without a length in their header (an MP3 without a VBR header), which the pipeline tells only
// once some frames have been read while playing. Taken only where the parser reads the file
// itself (tag readers aside): behind a demuxer its input's size is not its stream's. 0 when
// there is none.
double ParserDurationEstimate(GstElement *pipeline);

// Posts an application message on the pipeline's bus whenever the pad's caps change to video
// caps with a size (on whatever thread changes them); the handler's id, to disconnect it from
// the pad. ReadVideoCapsMessage reads the message.
gulong WatchVideoCaps(GstPad *pad, GstElement *pipeline);
// The video facts a message of WatchVideoCaps carries; false for any other message.
bool ReadVideoCapsMessage(GstMessage *message, int &width, int &height, double &frameTime);

// The cover picture of a tag list: the front cover, else the first picture, else a preview
// picture; its bytes and media type ("image/jpeg"). False when the list holds none.
bool CoverPicture(const GstTagList *tags, QByteArray &bytes, QString &mediaType);

} // namespace engine
