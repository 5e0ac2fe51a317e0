// The graph file reader over arbitrary bytes, as a whole file and as the description after a
// valid header; what it takes names a local file by a "file://" uri, and writes back as a graph
// file that reads the same.
#include "engine/graphfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(QByteArrayView bytes)
{
    const engine::TGraphFile graph = engine::ParseGraphFile(bytes);
    if (!graph.Ok())
        return;
    if (graph.mediaPath.isEmpty() || !graph.uri.startsWith("file://"))
        std::abort();
    if (graph.uri.contains('\n'))
        return;  // a line break inside the value is read as a blank
    const QByteArray text = engine::GraphFileText(graph.mediaPath, graph.uri);
    if (text.size() > engine::kGraphFileLimit)
        return;
    const engine::TGraphFile back = engine::ParseGraphFile(text);
    if (!back.Ok() || back.uri != graph.uri || back.mediaPath != graph.mediaPath)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Check(bytes);
    Check(QByteArray(engine::kGraphFileHeader) + '\n' + bytes.toByteArray());
    return 0;
}
