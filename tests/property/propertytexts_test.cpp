// The header texts of the property window: the duration as it shows it, the information text on
// opening and the one after the details are read.
#include "property/propertytexts.h"

#include <gtest/gtest.h>

namespace {

TEST(PropertyTexts, Duration)
{
    const struct {
        qint64 ms;
        const char *text;
    } cases[] = {
        {205000, "3:25秒"},   // 0:03:25
        {5000, "5秒"},
        {5999, "5秒"},        // whole seconds, not rounded
        {400, "0秒"},         // under a second
        {0, "0秒"},
        {-1000, "0秒"},
        {60000, "1:00秒"},
        {3723000, "1:02:03秒"},
        {36000000, "10:00:00秒"},
        {360000000, "100:00:00秒"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PropertyDurationText(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

TEST(PropertyTexts, InfoOnOpening)
{
    const struct {
        const char *size;
        qint64 ms;
        int width, height;
        const char *text;
    } cases[] = {
        {"3.2MB", 205000, 0, 0, "3.2MB 3:25秒"},
        {"3.2MB", 205000, 640, 480, "3.2MB 3:25秒 640 x 480"},
        {"12KB", 400, 0, 0, "12KB 0秒"},        // a length under a second still shows
        {"12KB", 0, 0, 0, "12KB"},              // no length known
        {"12KB", 0, 640, 0, "12KB"},            // half a size is none
        {"", 5000, 0, 0, "5秒"},                // trimmed
        {"", 0, 0, 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PropertyInfoText(QString::fromUtf8(c.size), c.ms, c.width, c.height), QString::fromUtf8(c.text))
            << c.text;
}

TEST(PropertyTexts, InfoAfterDetails)
{
    const auto details = [](qint64 ms, int w, int h, double fps, qint64 bps) {
        engine::TMyMediaDetails d;
        d.ok = true;
        d.durationMs = ms;
        d.width = w;
        d.height = h;
        d.frameRate = fps;
        d.bitRate = bps;
        return d;
    };
    const struct {
        engine::TMyMediaDetails d;
        const char *text;
    } cases[] = {
        {details(205000, 640, 480, 29.97, 1411200), "3.2MB 3:25秒 640 x 480 29.97fps 1411Kbps"},
        {details(205000, 0, 0, 0, 128000), "3.2MB 3:25秒 128Kbps"},             // sound only
        {details(205000, 0, 0, 25, 128000), "3.2MB 3:25秒 128Kbps"},            // no picture, no rate
        {details(400, 160, 120, 0, 999), "3.2MB 0秒 160 x 120"},                // "0.00fps", "0Kbps" left out
        {details(3000, 160, 120, 0.004, 0), "3.2MB 3秒 160 x 120"},             // rounds to 0.00fps
        {details(3000, 160, 120, 23.976, 1999), "3.2MB 3秒 160 x 120 23.98fps 1Kbps"},
        {details(0, 0, 0, 0, -5), "3.2MB 0秒"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PropertyDetailsText(QStringLiteral("3.2MB"), c.d), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(PropertyDetailsText(QString(), details(5000, 0, 0, 0, 0)), QStringLiteral("5秒"));
}

} // namespace
