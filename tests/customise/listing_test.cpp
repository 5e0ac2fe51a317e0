// The command list's rows and widths, and the rules of the allowed-extension list.
#include "custom/keybindings.h"
#include "customise/extensionrules.h"
#include "customise/shortcutlisting.h"

#include <gtest/gtest.h>

// Lets gtest print a QString in a failure message as quoted UTF-8 text instead of as raw object
// bytes.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Decodes the source literals as UTF-8 so that the half-width, full-width and CJK characters reach
// the code under test unchanged.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The cases show the counting rule: each half-width katakana takes one column and each full-width
// or CJK character takes two. For example, 再生/一時停止(P) is 4 + 1 + 8 + 3 = 16 columns.
TEST(Listing, DisplayColumns)
{
    const struct {
        const char *text;
        int columns;
    } cases[] = {
        {"", 0},        {"Space", 5},        {"ｽﾍﾟｰｽ", 5},  {"ｼﾞｪｽﾁｬ ↑", 9}, {"再生/一時停止(P)", 16},
        {"BS(後退)", 8}, {"\xEF\xBD\xA1", 1}, {"ＡＢ", 4},     {"é", 2},        {"😀", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayColumns(S(c.text)), c.columns) << c.text;
    // There are 11 columns, the width of the widest key label, [ｼﾞｪｽﾁｬ ↑] (1 + 9 + 1).
    EXPECT_EQ(ListingKeyWidth(), 11);
    // With true the padding goes on the left: [ｽﾍﾟｰｽ] is 7 columns, so four spaces bring it to 11
    // and the key labels line up on the right.
    EXPECT_EQ(PadColumns(S("[ｽﾍﾟｰｽ]"), 11, true), S("    [ｽﾍﾟｰｽ]"));
    // With false the padding goes on the right: 再生 is 4 columns, so two spaces bring it to 6.
    EXPECT_EQ(PadColumns(S("再生"), 6, false), S("再生  "));
    // Text already wider than the width comes back whole and is not cut.
    EXPECT_EQ(PadColumns(S("toolong"), 3, false), S("toolong"));
}

TEST(Listing, DefaultBindings)
{
    const QStringList rows = ShortCutListing(DefaultKeyBindings(), DefaultGestureBindings());
    const QString play = S("再生/再生/一時停止(P)");
    // The command rows pad every name to the widest name plus two columns. For example, 再生/リプレイ(R)
    // is 16 columns and takes 7 spaces to reach 23.
    const QStringList expected = {
        S("\t現在のショートカットキー一覧"),
        S("    [ｽﾍﾟｰｽ] ") + play,
        S(" [BS(後退)] 再生/リプレイ(R)"),
        S("     [PgUp] 再生/次へ(N)"),
        S("     [PgDn] 再生/前へ(B)"),
        S("       [←] 再生/30秒バック"),
        S("       [→] 再生/30秒スキップ"),
        S("       [↑] ズーム/拡大(U)"),
        S("       [↓] ズーム/縮小(D)"),
        S("\t現在のマウスジェスチャ設定"),
        S("[ｼﾞｪｽﾁｬ ↑] ") + play,
        S("[ｼﾞｪｽﾁｬ ↓] 再生/リプレイ(R)"),
        S("[ｼﾞｪｽﾁｬ ←] 再生/前へ(B)"),
        S("[ｼﾞｪｽﾁｬ →] 再生/次へ(N)"),
        S("-"),
        S("\t現在のコマンド設定一覧"),
        // The widest display name, "再生/再生/一時停止(P)", is 21 columns.
        play + S("  [ｽﾍﾟｰｽ] [ｼﾞｪｽﾁｬ ↑]"),
        S("再生/リプレイ(R)       [BS(後退)] [ｼﾞｪｽﾁｬ ↓]"),
        S("再生/前へ(B)           [PgDn] [ｼﾞｪｽﾁｬ ←]"),
        S("再生/次へ(N)           [PgUp] [ｼﾞｪｽﾁｬ →]"),
        S("再生/30秒バック        [←]"),
        S("再生/30秒スキップ      [→]"),
        S("ズーム/拡大(U)         [↑]"),
        S("ズーム/縮小(D)         [↓]"),
    };
    // The whole list is compared, so the order of the rows, the headings and every padding space
    // all count.
    EXPECT_EQ(rows, expected);
}

TEST(Listing, HandEditedAndEmptyTables)
{
    // Nothing bound: the headings and the divider alone.
    EXPECT_EQ(ShortCutListing({}, {}), (QStringList{S("\t現在のショートカットキー一覧"), S("\t現在のマウスジェスチャ設定"),
                                                   S("-"), S("\t現在のコマンド設定一覧")}));
    // A key bound twice shows its first binding among the keys and each under its command; a
    // code outside the assignable keys shows under its command alone.
    const TMyKeyBindingList keys = {{65, S("actZoom_Up")}, {65, S("actZoom_Down")}, {124, S("actZoom_Up")}};
    // Empty slots are skipped; slot 3 is the one listed as ｼﾞｪｽﾁｬ →.
    const TMyGestureSlots gestures = {QString(), QString(), QString(), S("actZoom_Up")};
    const QStringList rows = ShortCutListing(keys, gestures);
    // The widest name here, ズーム/拡大(U), is 14 columns, so the name column is 16. The key [A] still
    // takes 8 spaces to fill the fixed 11 columns.
    EXPECT_EQ(rows, (QStringList{S("\t現在のショートカットキー一覧"), S("        [A] ズーム/拡大(U)"),
                                 S("\t現在のマウスジェスチャ設定"), S("[ｼﾞｪｽﾁｬ →] ズーム/拡大(U)"), S("-"),
                                 S("\t現在のコマンド設定一覧"), S("ズーム/拡大(U)  [A] [F13] [ｼﾞｪｽﾁｬ →]"),
                                 S("ズーム/縮小(D)  [A]")}));
}

// A typed entry is trimmed and given a leading dot if it lacks one, keeping its case and any inner
// blank. Empty or blank-only input yields an empty extension.
TEST(ExtensionRules, TypedPickedAndDeleted)
{
    const struct {
        const char *typed;
        const char *extension;
    } typed[] = {{"mp4", ".mp4"}, {"  .Flac ", ".Flac"}, {"", ""}, {"   ", ""}, {"動画", ".動画"}, {".a b", ".a b"}};
    for (const auto &c : typed)
        EXPECT_EQ(TypedExtension(S(c.typed)), S(c.extension)) << c.typed;
    // The extension is taken from the file name alone, after its last dot. A dot in the folder, a
    // name that starts with its only dot, or a trailing dot all give none.
    const struct {
        const char *path;
        const char *extension;
    } picked[] = {{"/m/a.MKV", ".MKV"}, {"/m/a.b.ogg", ".ogg"}, {"/m/README", ""}, {"/m.d/README", ""},
                  {"/m/.hidden", ""},   {"/m/a.", ""}};
    for (const auto &c : picked)
        EXPECT_EQ(ExtensionOfFile(S(c.path)), S(c.extension)) << c.path;
    // Entries are matched without regard to case.
    EXPECT_TRUE(HasExtension({S(".exe")}, S(".EXE")));
    // Always-allowed entries among the selected stay.
    const QStringList list = {S(".flv"), S(".mkv"), S(".mp3"), S(".mp4")};
    // The selected entries are removed unless the always-allowed list names them in any case, so
    // .mp3 stays because of .MP3. The unselected .mp4 also stays.
    EXPECT_EQ(WithoutExtensions(list, {S(".flv"), S(".mp3"), S(".mkv")}, {S(".MP3")}), (QStringList{S(".mp3"), S(".mp4")}));
}

} // namespace
