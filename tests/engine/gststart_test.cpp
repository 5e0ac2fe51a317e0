// GStreamer set up on a worker of its own while the program goes on: whatever needs it meanwhile,
// from any thread, waits for the set-up and finds it whole; the worker's owner waits for it at
// its end. This program is its own process, so nothing has set GStreamer up before the test.
#include "engine/gststart.h"
#include "engine/gstsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

bool PluginLoaded(const char *name)
{
    GstPlugin *plugin = gst_registry_find_plugin(gst_registry_get(), name);
    if (!plugin)
        return false;
    const bool loaded = gst_plugin_is_loaded(plugin);
    gst_object_unref(plugin);
    return loaded;
}

} // namespace

TEST(GStreamerStart, CallsMadeWhileItRunsWaitForItFromAnyThread)
{
    ASSERT_FALSE(gst_is_initialized());
    std::optional<engine::TGStreamerStart> start;
    start.emplace(true);
    // At once, beside the worker: element lookups and elements from several threads and this one.
    std::atomic<int> made{0};
    std::vector<std::thread> users;
    for (const char *name : {"playbin", "ximagesink", "videoscale", "Video Renderer"})
        users.emplace_back([&made, name] {
            if (engine::MakeElement(QString::fromLatin1(name)))
                ++made;
        });
    engine::ElementRef audio = engine::MakeElement(QStringLiteral("audioconvert"));
    for (std::thread &t : users)
        t.join();
    EXPECT_TRUE(audio);
    EXPECT_EQ(made.load(), 4);
    EXPECT_TRUE(gst_is_initialized());
    // Its end waits for the worker: what it loaded is there, and nothing runs on after it.
    start.reset();
    EXPECT_TRUE(PluginLoaded("playback"));
    EXPECT_TRUE(PluginLoaded("coreelements"));
    EXPECT_TRUE(engine::EnsureGStreamer());
}

TEST(GStreamerStart, DroppedAtOnceEndsWithoutLoadingTheRest)
{
    // A start that ends at once (a first start with "/EXIT") waits for the plugin in hand only.
    for (int i = 0; i < 3; ++i) {
        engine::TGStreamerStart start(i % 2 == 0);
    }
    EXPECT_TRUE(engine::MakeElement(QStringLiteral("queue")));
}
