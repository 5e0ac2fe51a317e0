// Key bindings and gesture slots: their settings sections, the table operations of the shortcut
// page, and the recognition of a stroke.
#include "custom/bindingsettings.h"
#include "custom/keybindings.h"
#include "custom/myinifile.h"
#include "custom/strokes.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <optional>

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(const T_ShortCutAction &b, std::ostream *os) { *os << b.KeyCode << "=" << b.Command.toStdString(); }

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

T_ShortCutAction B(quint16 code, const char *name) { return {code, S(name)}; }

const TMyKeyBindingList kStart = {B(32, "actPlay_PlayPause"), B(37, "actPlay_SkipBack")};
const TMyGestureSlots kStartGestures = {S("actPlay_PlayPause"), S("actPlay_Replay"), S("actPlay_Back"),
                                        S("actPlay_Next")};

// What a settings file makes of tables that held kStart and kStartGestures.
TEST(BindingSettings, LoadReadsWhatTheFileHolds)
{
    struct Case {
        const char *name;
        const char *file;
        TMyKeyBindingList keys;
        TMyGestureSlots gestures;
    } cases[] = {
        {"no sections keep the tables", "[OTHER]\r\na=1\r\n", kStart, kStartGestures},
        {"an empty section means no keys", "[SHORTCUT]\r\n", {}, kStartGestures},
        {"modifier bits go, case is the catalogue's",
         "[shortcut]\r\n16416=actPlay_PlayPause\r\n65=ACTPLAY_NEXT\r\n$2042=actzoom_up\r\n",
         {B(32, "actPlay_PlayPause"), B(65, "actPlay_Next"), B(66, "actZoom_Up")},
         kStartGestures},
        {"a key that is only modifiers, numbers out of range and unknown names are skipped",
         "[SHORTCUT]\r\n8192=actPlay_Next\r\n0=actPlay_Next\r\n65536=actPlay_Next\r\n-5=actPlay_Next\r\n"
         "66=actNoSuch\r\n67=\r\n68=actPlay_Back\r\n",
         {B(68, "actPlay_Back")},
         kStartGestures},
        {"the later line of a key wins", "[SHORTCUT]\r\n32=actPlay_Next\r\n32=actPlay_Back\r\n",
         {B(32, "actPlay_Back")}, kStartGestures},
        {"gesture slots: emptied, unknown, renamed, other numbers ignored, unnamed kept",
         "[MOUSEGESTURE]\r\n0=\r\n1=actNoSuch\r\n2=actzoom_up\r\n7=actPlay_Next\r\n",
         kStart,
         {QString(), QString(), S("actZoom_Up"), S("actPlay_Next")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        TMyIniFile ini(dir.Write(QStringLiteral("t.ini"), c.file));
        TMyKeyBindingList keys = kStart;
        TMyGestureSlots gestures = kStartGestures;
        LoadBindings(ini, keys, gestures);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(gestures, c.gestures);
    }
}

// Saved tables come back as they were after a restart, an empty key table and emptied slots
// included; a key bound twice by hand keeps the binding that runs.
TEST(BindingSettings, SaveAndLoadAgainGiveTheSameTables)
{
    struct Case {
        const char *name;
        TMyKeyBindingList keys;
        TMyGestureSlots gestures;
        TMyKeyBindingList loaded;
    } cases[] = {
        {"defaults", DefaultKeyBindings(), DefaultGestureBindings(), DefaultKeyBindings()},
        {"nothing at all", {}, {}, {}},
        {"a key twice", {B(65, "actPlay_Next"), B(200, "actZoom_Up"), B(65, "actPlay_Back")},
         {QString(), S("actZoom_Up"), QString(), S("actPlay_Next")},
         {B(65, "actPlay_Next"), B(200, "actZoom_Up")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString path = dir.Write(QStringLiteral("t.ini"), "[SHORTCUT]\r\n90=actPlay_Mute\r\n");
        {
            TMyIniFile ini(path);
            SaveBindings(ini, c.keys, c.gestures);
            ASSERT_TRUE(ini.UpdateFile());
        }
        TMyIniFile ini(path);
        TMyKeyBindingList keys = kStart;
        TMyGestureSlots gestures = kStartGestures;
        LoadBindings(ini, keys, gestures);
        EXPECT_EQ(keys, c.loaded);
        EXPECT_EQ(gestures, c.gestures);
    }
}

TEST(KeyBindingTables, DefaultsComeFromTheCatalogue)
{
    const TMyKeyBindingList expected = {B(32, "actPlay_PlayPause"), B(8, "actPlay_Replay"),  B(34, "actPlay_Back"),
                                        B(33, "actPlay_Next"),      B(37, "actPlay_SkipBack"), B(39, "actPlay_SkipNext"),
                                        B(38, "actZoom_Up"),        B(40, "actZoom_Down")};
    EXPECT_EQ(DefaultKeyBindings(), expected);
    EXPECT_EQ(DefaultGestureBindings(), kStartGestures);
}

// The shortcut page's changes to the tables.
TEST(KeyBindingTables, SettingAndRemoving)
{
    TMyKeyBindingList keys = {B(32, "actPlay_PlayPause"), B(65, "actPlay_Next"), B(32, "actPlay_Back"),
                              B(200, "actPlay_Next")};
    // A key already holding the command is left alone; another command takes every binding's place.
    EXPECT_FALSE(SetKeyBinding(keys, 65, S("ACTPLAY_NEXT")));
    EXPECT_TRUE(SetKeyBinding(keys, 32, S("actZoom_Up")));
    EXPECT_EQ(keys, (TMyKeyBindingList{B(65, "actPlay_Next"), B(200, "actPlay_Next"), B(32, "actZoom_Up")}));
    EXPECT_TRUE(RemoveKeyBindings(keys, 32));
    EXPECT_FALSE(RemoveKeyBindings(keys, 32));
    // A command's keys go wherever they are, hand-edited codes outside the page's keys included,
    // and so do its gestures.
    TMyGestureSlots gestures = {S("actPlay_Next"), S("actPlay_Replay"), S("actPlay_Next"), QString()};
    EXPECT_TRUE(RemoveCommandBindings(keys, gestures, u"actplay_next"));
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(gestures, (TMyGestureSlots{QString(), S("actPlay_Replay"), QString(), QString()}));
    EXPECT_FALSE(RemoveCommandBindings(keys, gestures, u"actPlay_Next"));
}

TEST(KeyBindingTables, GestureNames)
{
    const char *directions[] = {"上", "下", "左", "右"};
    const char *names[] = {"ｼﾞｪｽﾁｬ ↑", "ｼﾞｪｽﾁｬ ↓", "ｼﾞｪｽﾁｬ ←", "ｼﾞｪｽﾁｬ →"};
    for (int slot = 0; slot < kGestureSlotCount; ++slot) {
        EXPECT_EQ(GestureSlotOfDirection(S(directions[slot])), slot);
        EXPECT_EQ(GestureSlotName(slot), S(names[slot]));
    }
    EXPECT_EQ(GestureSlotOfDirection(u""), -1);
    EXPECT_EQ(GestureSlotName(4), QString());
}

// Strokes from (1000, 1000): dx to the right, dy downwards on the screen.
TEST(Strokes, AnglesAndDirections)
{
    struct Case {
        int dx, dy;
        std::optional<int> angle;
        const char *direction;
    } cases[] = {
        {0, 0, std::nullopt, ""},
        {10, 5, std::nullopt, ""},       // inside the dead zone: a click
        {12, -12, std::nullopt, ""},     // its edge
        {13, 0, 0, "右"},
        {-13, 0, 180, "左"},
        {0, -13, 90, "上"},
        {0, 13, 270, "下"},
        {100, -100, 45, "右"},           // up-right
        {-100, -100, 135, "上"},         // up-left
        {-100, 100, 225, "左"},          // down-left
        {100, 100, 315, "下"},           // down-right
        {2000, 13, 0, "右"},             // rounds to a full turn
        {2000, -13, 0, "右"},
        {100, -30, 17, "右"},            // flatter than a diagonal: no integer division
        {30, -100, 73, "上"},
        {-100, 30, 197, "左"},
        {100, 102, 314, "下"},
        {102, -100, 44, "右"},
        {100, -102, 46, "上"},
        {5, -200, 90, "上"},             // a small sideways wobble is no axis
    };
    const QPoint press(1000, 1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        const QPoint release = press + QPoint(c.dx, c.dy);
        EXPECT_EQ(StrokeAngle(press, release), c.angle);
        EXPECT_EQ(StrokeDirection(press, release), S(c.direction));
    }
    // Far-apart points do not overflow.
    EXPECT_EQ(StrokeDirection(QPoint(-2000000000, 0), QPoint(2000000000, 0)), S("右"));
}

} // namespace
