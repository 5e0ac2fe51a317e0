#include "engine/mediadetails.h"

namespace engine {

TMyMediaDetails DiscoverMediaDetails(const QString &, std::chrono::milliseconds)
{
    return {};
}

} // namespace engine
