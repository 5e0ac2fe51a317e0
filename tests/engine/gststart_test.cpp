// GStreamer set up on a worker of its own while the program goes on: whatever needs it meanwhile,
// from any thread, waits for the set-up and finds it whole; the worker's owner waits for it at
// its end. This program is its own process, so nothing has set GStreamer up before the test.
#include "engine/audiobin.h"
#include "engine/gststart.h"
#include "engine/gstsupport.h"
#include "engine/pipelinefacts.h"
#include "engine/videooutput.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
    start.emplace();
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
    // Its end waits for the worker (which stops after the plugin in hand).
    start.reset();
    EXPECT_TRUE(engine::EnsureGStreamer());
}

TEST(GStreamerStart, LeftToRunItLoadsThePluginsOfAFirstOpening)
{
    const engine::TGStreamerStart start;
    // Plugins that nothing in this program has asked for: the worker's own work.
    const char *const expected[] = {"typefindfunctions", "ximagesink", "audioresample", "id3demux"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto allLoaded = [&] {
        return std::all_of(std::begin(expected), std::end(expected), [](const char *name) {
            GstPlugin *plugin = gst_registry_find_plugin(gst_registry_get(), name);
            if (plugin)
                gst_object_unref(plugin);
            return !plugin || PluginLoaded(name);  // one not installed here is not waited for
        });
    };
    while (!allLoaded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const char *name : expected)
        EXPECT_TRUE(PluginLoaded(name)) << name;
}

TEST(GStreamerStart, DroppedAtOnceEndsWithoutLoadingTheRest)
{
    // A start that ends at once (a first start with "/EXIT") waits for the plugin in hand only.
    for (int i = 0; i < 3; ++i) {
        const engine::TGStreamerStart start;
    }
    EXPECT_TRUE(engine::MakeElement(QStringLiteral("queue")));
}

TEST(GStreamerStart, AFirstOpeningOfAFilmFindsTheAudioOutputAndLoadsTheDecoders)
{
    GstPlugin *libav = gst_registry_find_plugin(gst_registry_get(), "libav");
    if (!libav)
        GTEST_SKIP() << "no libav plugin here";
    gst_object_unref(libav);
    engine::TGStreamerStart start;
    // Until it is told of the first opening (when the window's thread no longer needs the
    // loader's lock) the worker loads no decoders, however long that takes.
    ASSERT_TRUE(engine::EnsureGStreamer());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(PluginLoaded("libav"));
    start.PrepareFirstOpening({true, true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!PluginLoaded("libav") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(PluginLoaded("libav"));
    // The output it found is the first default output's (autoaudiosink's no more).
    engine::ElementRef audio = engine::MakeAudioBin(100, 0, QString());
    ASSERT_TRUE(audio);
    EXPECT_FALSE(engine::BinHasElementOf(audio.get(), "autoaudiosink"));
}

TEST(GStreamerStart, AnOpeningRightAfterTheWordTakesTheWorkersAudioOutput)
{
    engine::TGStreamerStart start;
    ASSERT_TRUE(engine::EnsureGStreamer());
    // The worker has its plugins and waits for the word; the opening follows the word at once,
    // before the worker can have tried the outputs, and waits for its answer instead of trying
    // them itself.
    const char *last = engine::WarmPluginNames().constLast();
    GstPlugin *installed = gst_registry_find_plugin(gst_registry_get(), last);
    if (installed)
        gst_object_unref(installed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (installed && !PluginLoaded(last) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    start.PrepareFirstOpening({true, false});
    engine::ElementRef audio = engine::MakeAudioBin(100, 0, QString());
    ASSERT_TRUE(audio);
    EXPECT_FALSE(engine::BinHasElementOf(audio.get(), "autoaudiosink"));
}

// Songs open at once: the worker has the plain X sink tried for their opening beforehand, and
// the answer (whether or not this test has a display) is kept for the openings to come.
TEST(GStreamerStart, AFirstOpeningOfSongsHasThePlainVideoSinkTriedBeforehand)
{
    ASSERT_FALSE(engine::PlainVideoSinkOpens().has_value());
    engine::TGStreamerStart start;
    start.PrepareFirstOpening({true, false, true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!engine::PlainVideoSinkOpens() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(engine::PlainVideoSinkOpens().has_value());
}

TEST(GStreamerStart, OnlyFilesOfTheDecodersPluginHaveItLoadedFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        bool needs;
    } cases[] = {{"film.mp4", true},  {"FILM.MKV", true},  {"song.m4a", true},   {"clip", true},
                 {"song.mp3", false}, {"SONG.Mp3", false}, {"a.flac", false},   {"b.ogg", false},
                 {"c.wav", false},    {"list.m3u8", false}, {"list.pls", false}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        EXPECT_EQ(engine::NeedsDecoderPlugin(path), c.needs) << c.name;
    }
    // A folder, and a name that is not there.
    EXPECT_FALSE(engine::NeedsDecoderPlugin(dir.path()));
    EXPECT_FALSE(engine::NeedsDecoderPlugin(dir.filePath(QStringLiteral("gone.mp4"))));
}

// The decoder the playback bins pick for MP3: the first of the audio decoders that take it, by
// rank and then by name, as they sort them. mpg123's, where it is installed, so that the first MP3
// does not load libav.
TEST(GStreamerStart, Mp3DecodesThroughMpg123WhereItIsInstalled)
{
    ASSERT_TRUE(engine::EnsureGStreamer());
    GstElementFactory *mpg123 = gst_element_factory_find("mpg123audiodec");
    if (!mpg123)
        GTEST_SKIP() << "no mpg123 decoder here";
    gst_object_unref(mpg123);
    GList *decoders = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    GstCaps *mp3 = gst_caps_from_string("audio/mpeg, mpegversion=(int)1, layer=(int)3, rate=(int)44100, "
                                        "channels=(int)2, parsed=(boolean)true");
    GList *takers = gst_element_factory_list_filter(decoders, mp3, GST_PAD_SINK, FALSE);
    takers = g_list_sort(takers, gst_plugin_feature_rank_compare_func);
    ASSERT_NE(takers, nullptr);
    EXPECT_STREQ(GST_OBJECT_NAME(takers->data), "mpg123audiodec");
    gst_plugin_feature_list_free(takers);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(mp3);
}
