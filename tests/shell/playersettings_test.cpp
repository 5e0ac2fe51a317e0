// The player window's pass over its settings file, run over the real file of a test home: every
// key set away from its default comes back after a restart, a missing file or Shift and Ctrl give
// the defaults, numbers out of range are limited, foreign sections keep their place while the
// written ones follow in their fixed order, and the extension list and the find history survive.
#include "custom/myinifile.h"
#include "lists/mywstrings.h"
#include "playlist/findtext.h"
#include "playlist/mediaplaylist.h"
#include "shell/mediaplayer.h"
#include "shell/opener.h"
#include "support/playerwindowfixture.h"
#include "widgets/heldmodifiers.h"
#include "widgets/mytrackbar.h"

#include <QAction>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Key {
    const char *section;
    const char *key;
    const char *value;  // away from the default
};

// Every plain key of the window's pass, each set away from its default.
// (Wallpaper video is left out: it needs the sub-player, which the tests do not start. The two
// screen modes exclude each other: the second start takes the enlarged one.)
constexpr Key kAwayKeys[] = {
    {"ZOOM", "FullScreen", "0"},
    {"ZOOM", "MaxScreen", "1"},         {"ZOOM", "Renderer", "4"},
    {"LIST", "Add", "1"},               {"LIST", "Item_1", "123"},
    {"LIST", "Item_2", "77"},           {"LIST", "Find", "1"},
    {"OPTION", "OriginalSize", "1"},    {"OPTION", "ScreenSaver", "1"},
    {"OPTION", "RandomPlay", "1"},      {"OPTION", "OpenFit", "0"},
    {"OPTION", "KeepAspect", "0"},      {"OPTION", "ReadTag", "1"},
    {"OPTION", "AllowExt", "0"},        {"PLAY", "Mute", "1"},
    {"PLAY", "Volume", "40"},           {"PLAY", "Balance", "-30"},
    {"VIEW", "InfoPanel", "0"},         {"VIEW", "TimeVerbose", "0"},
    {"VIEW", "ListFont_FontSize", "15"}, {"VIEW", "ListFont_FontStyleBold", "1"},
    {"DIALOG", "OpenFile", "/m/open"},  {"DIALOG", "OpenFolder", "/m/folder"},
    {"DIALOG", "OpenThisFolder", "/m/this"}, {"DIALOG", "ListPath", "/m/lists"},
    {"DIALOG", "FileMoveAs", "/m/moveas"}, {"DIALOG", "FileCopyAs", "/m/copyas"},
    {"DIALOG", "FileMove", "/m/move"},  {"DIALOG", "FileCopy", "/m/copy"},
    {"DIALOG", "GraphEditorFile", "/m/graphs"}, {"RESUME", "Resume", "1"},
    {"RESUME", "EachFile", "1"},
};

// The checks a start without settings shows: on, and off.
const QStringList kOnByDefault{"actOpt_OpenFit", "actOpt_KeepAspect", "actOpt_AllowExt", "actDisp_InfoPanel",
                               "actDisp_TimeVerbose", "Action_ZoomVMR7"};
const QStringList kOffByDefault{"actOpt_OpenOriginalSize", "actOpt_AllowScreenSaver", "actOpt_Random",
                                "actList_ReadTag",         "actList_OpenAdd",         "actPlay_Mute",
                                "actZoom_FullScreen",      "actZoom_MaxZoom",         "Action_ZoomWallvideo",
                                "actOpt_Resume",           "actOpt_ResumeEachFile"};

class PlayerSettingsTest : public PlayerWindowFixture<> {
protected:
    QString SettingsPath() const { return TMyIniFile::DefaultFileName(); }

    void WriteFile(const QByteArray &text)
    {
        QFile f(SettingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray FileBytes() const
    {
        QFile f(SettingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray AwayFile()
    {
        QByteArray text;
        QByteArray section;
        for (const Key &k : kAwayKeys) {
            if (section != k.section) {
                section = k.section;
                text += "[" + section + "]\r\n";
            }
            text += QByteArray(k.key) + "=" + k.value + "\r\n";
        }
        text += "[HISTORY_OPENFILE]\r\n/m/b.mp3\r\n/m/a.mp3\r\n";
        text += "[HISTORY_OPENFOLDER]\r\n/m/f1\r\n";
        text += "[HISTORY_OPENTHISFOLDER]\r\n/m/t1\r\n";
        text += "[HISTORY_FIIND]\r\nlast\r\nfirst\r\n";
        text += "[ALLOWEXT]\r\n.flac\r\n";
        return text;
    }
    // A new window started over the settings file as the program starts one.
    void Start()
    {
        NewWindow();
        TMyIniFile in;
        window->LoadSettings(in);
    }
    void Close()
    {
        TMyIniFile out;
        window->SaveSettings(out);
        out.UpdateFile();
    }
    // A skipped pass leaves the find box at the window's own default target; a pass over a
    // file without the key gives the key's default.
    void ExpectDefaults(TMyFindTarget find)
    {
        for (const QString &name : kOnByDefault)
            EXPECT_TRUE(window->IsChecked(name)) << qPrintable(name);
        for (const QString &name : kOffByDefault)
            EXPECT_FALSE(window->IsChecked(name)) << qPrintable(name);
        EXPECT_EQ(window->barVolume->value(), 100);
        EXPECT_EQ(window->barBalance->value(), 0);
        EXPECT_EQ(window->PlaylistWindow()->FindTarget(), find);
        EXPECT_TRUE(window->PlaylistWindow()->FindHistoryLines().isEmpty());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'\n'));
    }
};

TEST_F(PlayerSettingsTest, EveryKeyAwayFromItsDefaultComesBackAfterARestart)
{
    WriteFile(AwayFile());
    Start();
    EXPECT_TRUE(window->IsChecked(u"Action_ZoomVMR9"));
    EXPECT_EQ(window->PlaylistWindow()->FindTarget(), TMyFindTarget::MediaPath);
    EXPECT_EQ(window->barVolume->value(), 40);
    EXPECT_TRUE(window->Opener->AllowedExtensions.contains(QStringLiteral(".flac")));
    Close();
    // Started and closed again: the file says the same, key by key.
    Start();
    Close();
    TMyIniFile saved;
    for (const Key &k : kAwayKeys)
        EXPECT_EQ(saved.ReadString(k.section, k.key, QStringLiteral("(missing)")), QString::fromUtf8(k.value))
            << k.section << "/" << k.key;
    for (const auto &[section, lines] : {std::pair{"HISTORY_OPENFILE", QStringList{"/m/b.mp3", "/m/a.mp3"}},
                                         std::pair{"HISTORY_OPENFOLDER", QStringList{"/m/f1"}},
                                         std::pair{"HISTORY_FIIND", QStringList{"last", "first"}}}) {
        TMyWStrings got;
        saved.ReadSectionLines(section, got);
        EXPECT_EQ(got.ToStringList(), lines) << section;
    }
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'\n'));
}

TEST_F(PlayerSettingsTest, AMissingFileOrShiftAndCtrlGiveTheDefaults)
{
    Start();  // no file
    ExpectDefaults(TMyFindTarget::FileName);
    EXPECT_FALSE(QFile::exists(SettingsPath()));

    WriteFile(AwayFile());
    SetHeldModifiers(Qt::ShiftModifier | Qt::ControlModifier);
    Start();
    ExpectDefaults(TMyFindTarget::MediaName);
    // Held at the close too: the file stays as it was, byte for byte.
    window->Command(u"actPlay_Mute")->trigger();
    Close();
    EXPECT_EQ(FileBytes(), AwayFile());
    ClearHeldModifiers();
    // The command "do not read the settings file", set before the pass, skips it the same way.
    NewWindow();
    window->Command(u"Action_OptNotLoadIni")->trigger();
    EXPECT_TRUE(window->IsChecked(u"Action_OptNotLoadIni"));
    {
        TMyIniFile in;
        window->LoadSettings(in);
    }
    ExpectDefaults(TMyFindTarget::MediaName);
    // "Do not write": the close leaves the file alone.
    window->Command(u"actOpt_NotSaveIni")->trigger();
    Close();
    EXPECT_EQ(FileBytes(), AwayFile());
}

TEST_F(PlayerSettingsTest, NumbersAreLimitedAndMappedAsRead)
{
    struct Case {
        const char *text;
        const char16_t *renderer;  // checked after the start
        TMyFindTarget find;
        int volume, balance, writtenFind;
    };
    const Case cases[] = {
        {"[ZOOM]\nRenderer=3\n[LIST]\nFind=0\n[PLAY]\nVolume=500\nBalance=-300\n", u"Action_ZoomVMR7",
         TMyFindTarget::MediaName, 100, -100, 0},
        {"[ZOOM]\nRenderer=7\n[LIST]\nFind=2\n[PLAY]\nVolume=-4\nBalance=101\n", u"Action_ZoomVMR9",
         TMyFindTarget::FileName, 0, 100, 2},
        {"[ZOOM]\nRenderer=1\n[LIST]\nFind=9\n[PLAY]\nBalance=\n", u"Action_ZoomVideoRenderer",
         TMyFindTarget::MediaName, 100, 0, 0},
        {"[ZOOM]\nRenderer=2\n[LIST]\nFind=1\n[BOUNDS]\npnlInfo_Top=0\npnlInfo_Bottom=900\n",
         u"Action_ZoomOverlayMixer", TMyFindTarget::MediaPath, 100, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(c.text);
        Start();
        EXPECT_TRUE(window->IsChecked(c.renderer));
        EXPECT_EQ(window->PlaylistWindow()->FindTarget(), c.find);
        EXPECT_EQ(window->barVolume->value(), c.volume);
        EXPECT_EQ(window->barBalance->value(), c.balance);
        EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("pnlInfo"))->height(), 81);
        Close();
        TMyIniFile saved;
        EXPECT_EQ(saved.ReadInteger(QStringLiteral("LIST"), QStringLiteral("Find"), -1), c.writtenFind);
        const QRect panel = saved.ReadRect(QStringLiteral("Bounds"), QStringLiteral("pnlInfo"), QRect());
        EXPECT_EQ(panel.height(), 81);
    }
    // A tag target of the find box comes back as the file name.
    Start();
    window->PlaylistWindow()->SetFindTarget(TMyFindTarget::Artist);
    Close();
    EXPECT_EQ(TMyIniFile().ReadInteger(QStringLiteral("LIST"), QStringLiteral("Find"), -1), 2);
}

TEST_F(PlayerSettingsTest, ForeignSectionsStayAndWrittenOnesFollowTheirOrder)
{
    WriteFile("; a note\r\n[FOREIGN]\r\nkept=1\r\n[VIEW]\r\nInfoPanel=1\r\n[OTHER]\r\nx=2\r\n"
              "[HISTORY_FIIND]\r\nabc\r\n[LIST]\r\nAdd=1\r\n");
    Start();
    Close();
    TMyIniFile saved;
    TMyWStrings all;
    saved.ReadSections(all);
    const QStringList sections = all.ToStringList();
    ASSERT_GE(sections.size(), 2);
    EXPECT_EQ(sections.mid(0, 2), (QStringList{"FOREIGN", "OTHER"}));
    EXPECT_TRUE(FileBytes().startsWith("; a note\r\n[FOREIGN]\r\nkept=1\r\n[OTHER]\r\nx=2\r\n"));
    const QStringList order{"Bounds", "LIST", "HISTORY_FIIND", "PLAY", "RESUME", "ZOOM", "OPTION", "ALLOWEXT",
                            "VIEW", "DIALOG", "HISTORY_OPENFILE"};
    QStringList written;
    for (const QString &s : sections)
        if (order.contains(s, Qt::CaseInsensitive))
            written << s;
    written.removeAll(QStringLiteral("HISTORY_OPENFILE"));
    QStringList expected = order;
    expected.removeAll(QStringLiteral("HISTORY_OPENFILE"));  // an empty history writes nothing
    EXPECT_EQ(written, expected);
}

TEST_F(PlayerSettingsTest, ExtensionsMergeAndTheFindHistoryKeepsItsMarks)
{
    // Blank lines dropped, the base extensions added, sorted and each once.
    WriteFile("[ALLOWEXT]\r\n.flac\r\n\r\n.mp3\r\n[HISTORY_FIIND]\r\n$41 & co\r\nR&&B\r\n\r\n");
    Start();
    const QStringList exts = window->Opener->AllowedExtensions;
    EXPECT_TRUE(exts.contains(QStringLiteral(".flac")));
    EXPECT_EQ(exts.count(QStringLiteral(".mp3")), 1);
    EXPECT_FALSE(exts.contains(QString()));
    QStringList sorted = exts;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(exts, sorted);
    for (const char *base : {".avi", ".cda", ".m3u", ".m3u8", ".mid", ".mp3", ".wav", ".wma", ".wmv"})
        EXPECT_TRUE(exts.contains(QLatin1String(base))) << base;
    const QStringList history = window->PlaylistWindow()->FindHistoryLines();
    // Two restarts leave the history as it was read the first time: no "$" or "&" grows.
    for (int round = 0; round < 2; ++round) {
        Close();
        Start();
        EXPECT_EQ(window->PlaylistWindow()->FindHistoryLines(), history);
        EXPECT_EQ(window->Opener->AllowedExtensions, exts);
    }
    EXPECT_EQ(history, (QStringList{"$41 & co", "R&&B"}));
}

} // namespace
