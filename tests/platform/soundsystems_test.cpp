// Which sound systems could answer, judged from a folder standing in for the machine: the traces
// each leaves, and the look-alikes that must not count.
#include "platform/soundsystems.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using platform::SoundSystem;

// Each case gets its own fresh folder holding only its listed empty files and asks about one
// system, so an answer can rest only on that system's traces. The "nothing" rows show that an
// empty tree answers for none.
TEST(SoundSystems, EachIsJudgedByItsOwnTraces)
{
    const struct {
        const char *what;
        // "~/.asoundrc" is made at home/.asoundrc, "xdg/pulse/native" at runtime/pulse/native, and
        // "dev/dsp" at root/dev/dsp.
        QStringList files;  // under the stand-in root; "~/" under its home, "xdg/" under its runtime folder
        SoundSystem system;
        bool answers;
    } cases[] = {
        {"nothing", {}, SoundSystem::Alsa, false},
        {"nothing", {}, SoundSystem::Oss, false},
        {"nothing", {}, SoundSystem::Jack, false},
        {"nothing", {}, SoundSystem::PulseAudio, false},
        {"nothing", {}, SoundSystem::Sndio, false},
        {"a sound card", {"dev/snd/controlC0", "dev/snd/pcmC0D0p"}, SoundSystem::Alsa, true},
        {"a card's control only", {"dev/snd/controlC0", "dev/snd/timer"}, SoundSystem::Alsa, false},
        {"the user's ALSA settings", {"~/.asoundrc"}, SoundSystem::Alsa, true},
        {"the machine's ALSA settings", {"etc/asound.conf"}, SoundSystem::Alsa, true},
        {"an OSS device", {"dev/dsp"}, SoundSystem::Oss, true},
        {"JACK 2's server socket", {"dev/shm/jack_default_1000_0"}, SoundSystem::Jack, true},
        {"JACK 1's server folder", {"dev/shm/jack-1000/default/jack_0"}, SoundSystem::Jack, true},
        {"a JACK client's leftovers", {"dev/shm/jack_db-1000/metadata.db"}, SoundSystem::Jack, false},
        {"PipeWire", {"xdg/pipewire-0"}, SoundSystem::Jack, true},
        {"PulseAudio of the user", {"xdg/pulse/native"}, SoundSystem::PulseAudio, true},
        {"PulseAudio of the machine", {"run/pulse/native"}, SoundSystem::PulseAudio, true},
        {"PulseAudio's folder without its socket", {"xdg/pulse/pid"}, SoundSystem::PulseAudio, false},
        {"an sndio server", {"tmp/sndio/sock0"}, SoundSystem::Sndio, true},
        {"other systems' traces", {"dev/dsp", "xdg/pulse/native"}, SoundSystem::Alsa, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        platform::SoundPlaces places;
        places.root = dir.Path(QStringLiteral("root"));
        places.home = dir.Path(QStringLiteral("home"));
        places.runtimeDir = dir.Path(QStringLiteral("runtime"));
        for (const QString &file : c.files) {
            QString name = QStringLiteral("root/") + file;
            if (file.startsWith(QLatin1String("~/")))
                name = QStringLiteral("home/") + file.mid(2);
            else if (file.startsWith(QLatin1String("xdg/")))
                name = QStringLiteral("runtime/") + file.mid(4);
            // Makes every missing parent folder first, e.g. root/dev/shm/jack-1000/default for
            // JACK 1's server folder; the assertion stops that case if this fails.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(dir.Path(name)).path()));
            // Empty contents: only the file's presence is being judged.
            dir.Write(name, {});
        }
        EXPECT_EQ(platform::SoundSystemMayAnswer(c.system, places), c.answers);
    }
}

// Only root is set, to an empty folder. The two named-server flags alone let PulseAudio and sndio
// answer, while JACK, having no such flag and no traces, still does not.
TEST(SoundSystems, NamedServersAnswerWithoutTraces)
{
    TestDir dir;
    platform::SoundPlaces places;
    places.root = dir.Root();
    places.pulseServerNamed = true;
    places.sndioDeviceNamed = true;
    EXPECT_TRUE(platform::SoundSystemMayAnswer(SoundSystem::PulseAudio, places));
    EXPECT_TRUE(platform::SoundSystemMayAnswer(SoundSystem::Sndio, places));
    EXPECT_FALSE(platform::SoundSystemMayAnswer(SoundSystem::Jack, places));
}

} // namespace
