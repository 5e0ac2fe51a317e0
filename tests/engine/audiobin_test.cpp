// Our audio output as a bin of its own: volume on the decibel curve, balance as the other
// channel lowered by its value in decibels, any output description behind them.
#include "engine/audiobin.h"
#include "engine/pipelinefacts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>

namespace {

double Property(GstElement *bin, const char *name, const char *property)
{
    engine::ElementRef element = engine::ElementRef::Adopt(gst_bin_get_by_name(GST_BIN(bin), name));
    if (!element)
        return NAN;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_PARAM_SPEC_VALUE_TYPE(g_object_class_find_property(G_OBJECT_GET_CLASS(element.get()), property)));
    g_object_get_property(G_OBJECT(element.get()), property, &value);
    const double x = G_VALUE_HOLDS_FLOAT(&value) ? g_value_get_float(&value) : g_value_get_double(&value);
    g_value_unset(&value);
    return x;
}

} // namespace

TEST(AudioBin, VolumeAndBalanceSetTheirElements)
{
    ASSERT_TRUE(engine::EnsureGStreamer());
    QString error;
    engine::ElementRef bin = engine::MakeAudioBin(50, -100, QStringLiteral("fakesink"), &error);
    ASSERT_TRUE(bin) << error.toStdString();
    EXPECT_NEAR(Property(bin.get(), "tavio-volume", "volume"), std::pow(10.0, -693 / 2000.0), 1e-6);
    EXPECT_NEAR(Property(bin.get(), "tavio-balance", "panorama"), -(1.0 - std::pow(10.0, -5.0)), 1e-6);

    const struct {
        int volume;
        double gain;
    } volumes[] = {{100, 1.0}, {10, std::pow(10.0, -2303 / 2000.0)}, {0, 0.0}};
    for (const auto &c : volumes) {
        engine::SetAudioVolume(bin.get(), c.volume);
        EXPECT_NEAR(Property(bin.get(), "tavio-volume", "volume"), c.gain, 1e-6) << c.volume;
    }
    const struct {
        int balance;
        double pan;
    } balances[] = {{0, 0.0}, {20, 0.9}, {-20, -0.9}, {6, 1.0 - std::pow(10.0, -0.3)}};
    for (const auto &c : balances) {
        engine::SetAudioBalance(bin.get(), c.balance);
        EXPECT_NEAR(Property(bin.get(), "tavio-balance", "panorama"), c.pan, 1e-6) << c.balance;
    }
}

TEST(AudioBin, AnOutputThatCannotBeBuiltIsNamed)
{
    QString error;
    EXPECT_FALSE(engine::MakeAudioBin(100, 0, QStringLiteral("no-such-element-here"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Without a bin there is nothing to set, and nothing breaks.
    engine::SetAudioVolume(nullptr, 50);
    engine::SetAudioBalance(nullptr, 50);
}

TEST(AudioBin, TheDefaultOutputFoundAtStartIsTakenOnceAndOnlyForTheDefault)
{
    ASSERT_TRUE(engine::EnsureGStreamer());
    // A description of the user's own passes the remembered output by; the next default takes
    // it (autoaudiosink's stand-in when nothing plays keeps time), and the one after tries the
    // outputs again.
    engine::RememberDefaultAudioOutput(QStringLiteral("fakesink"));
    engine::ElementRef own = engine::MakeAudioBin(100, 0, QStringLiteral("filesink location=/dev/null"));
    ASSERT_TRUE(own);
    EXPECT_TRUE(engine::BinHasElementOf(own.get(), "filesink"));
    engine::ElementRef first = engine::MakeAudioBin(100, 0, QString());
    ASSERT_TRUE(first);
    EXPECT_TRUE(engine::BinHasElementOf(first.get(), "fakesink"));
    EXPECT_FALSE(engine::BinHasElementOf(first.get(), "autoaudiosink"));
    engine::ElementRef next = engine::MakeAudioBin(100, 0, QString());
    ASSERT_TRUE(next);
    EXPECT_TRUE(engine::BinHasElementOf(next.get(), "autoaudiosink"));
}

TEST(AudioBin, TheDefaultOutputWaitsForAProbeThatHasAnnouncedItself)
{
    ASSERT_TRUE(engine::EnsureGStreamer());
    // The answer comes from another thread after the bin has asked.
    engine::ExpectDefaultAudioOutput();
    std::thread probe([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine::RememberDefaultAudioOutput(QStringLiteral("fakesink"));
    });
    engine::ElementRef answered = engine::MakeAudioBin(100, 0, QString());
    probe.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(engine::BinHasElementOf(answered.get(), "fakesink"));
    EXPECT_FALSE(engine::BinHasElementOf(answered.get(), "autoaudiosink"));

    // A probe that gives up leaves the default to autoaudiosink.
    engine::ExpectDefaultAudioOutput();
    std::thread givesUp([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine::GiveUpDefaultAudioOutput();
    });
    engine::ElementRef unanswered = engine::MakeAudioBin(100, 0, QString());
    givesUp.join();
    ASSERT_TRUE(unanswered);
    EXPECT_TRUE(engine::BinHasElementOf(unanswered.get(), "autoaudiosink"));
}

TEST(AudioBin, OutputsOfSoundSystemsThatCannotAnswerAreNotOffered)
{
    ASSERT_TRUE(engine::EnsureGStreamer());
    using platform::SoundSystem;
    const auto rank = [](const char *factory) -> int {
        GstPluginFeature *feature = gst_registry_lookup_feature(gst_registry_get(), factory);
        if (!feature)
            return -1;  // not installed here
        const int r = int(gst_plugin_feature_get_rank(feature));
        gst_object_unref(feature);
        return r;
    };
    const char *const tied[] = {"jackaudiosink", "oss4sink", "osssink", "openalsink"};
    // Every system answering gives each output the rank the registry gave it.
    engine::OfferReachableAudioOutputs([](SoundSystem) { return true; });
    std::map<std::string, int> own;
    for (const char *factory : {"jackaudiosink", "oss4sink", "osssink", "openalsink", "pulsesink", "alsasink"})
        own[factory] = rank(factory);

    engine::OfferReachableAudioOutputs([](SoundSystem) { return false; });
    for (const char *factory : tied) {
        SCOPED_TRACE(factory);
        EXPECT_EQ(rank(factory), own[factory] < 0 ? -1 : int(GST_RANK_NONE));
    }
    EXPECT_EQ(rank("pulsesink"), own["pulsesink"]);
    EXPECT_EQ(rank("alsasink"), own["alsasink"]);

    // OSS alone brings back its outputs and OpenAL's, which plays through it.
    engine::OfferReachableAudioOutputs([](SoundSystem s) { return s == SoundSystem::Oss; });
    EXPECT_EQ(rank("osssink"), own["osssink"]);
    EXPECT_EQ(rank("oss4sink"), own["oss4sink"]);
    EXPECT_EQ(rank("openalsink"), own["openalsink"]);
    EXPECT_EQ(rank("jackaudiosink"), own["jackaudiosink"] < 0 ? -1 : int(GST_RANK_NONE));

    engine::OfferReachableAudioOutputs([](SoundSystem) { return true; });
    for (const char *factory : tied)
        EXPECT_EQ(rank(factory), own[factory]) << factory;
}
