// The command words of the player's panel: the word table's effects, the order of the lists,
// the rate nearest to a number, and the property window's rename and tag-write notices.
#include "custom/myinifile.h"
#include "engine/dsplayer.h"
#include "lists/myparam.h"
#include "shell/commandwords.h"
#include "shell/mediaplayer.h"
#include "shell/opener.h"
#include "shell/transport.h"
#include "shell/videoowner.h"
#include "shellint/myfiledialogs.h"
#include "support/mediafixtures.h"
#include "support/playerwindowfixture.h"
#include "support/tempdir.h"
#include "widgets/appinfo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// NearestRateIndex turns any number into an index of the rate commands, including numbers outside
// their range. The test expects -3 and NaN to come out as actPlay_Rate_01, and 1e300 as
// actPlay_Rate_100. 1.0004 snaps to actPlay_Rate_10. In a tie the test expects the command that
// comes first in the table, so the order of the table is part of what is checked.
TEST(CommandWords, NearestRate)
{
    // One input rate and the name of the command it should land on.
    struct Case {
        double rate;
        const char16_t *command;
    } const cases[] = {
        {1.45, u"actPlay_Rate_15"}, {100, u"actPlay_Rate_100"}, {0, u"actPlay_Rate_01"},
        {1.6, u"actPlay_Rate_17"},  // equally near 1.7 and 1.5: the first in menu order
        {1.0004, u"actPlay_Rate_10"}, {-3, u"actPlay_Rate_01"}, {NAN, u"actPlay_Rate_01"},
        {1e300, u"actPlay_Rate_100"}, {0.3, u"actPlay_Rate_05"},  // 0.5 and 0.1 equally near: 0.5 comes first
    };
    // Each rate goes to an index and then back to a name, so the index and the name table must
    // agree.
    for (const Case &c : cases)
        EXPECT_EQ(RateCommandName(NearestRateIndex(c.rate)), QStringView(c.command)) << c.rate;
    // The table holds fourteen commands.
    EXPECT_EQ(RateCommandCount(), 14);
    // RateOfCommand reads the same table by index. Entry 0 carries 8.7, so the table's order is
    // its own and is not the order of the numbers in the names.
    EXPECT_DOUBLE_EQ(RateOfCommand(0), 8.7);
}

// ParseRenameNotice takes "/rename" in any letter case and needs two quoted paths, with the first
// one not empty. Every other form is rejected.
TEST(CommandWords, RenameNotices)
{
    // Notice text and whether it should parse as a rename.
    struct Case {
        const char *text;
        bool isRename;
    } const cases[] = {
        {"/rename \"/m/a.mp3\" \"/m/b.mp3\"", true},
        {"/RENAME \"/m/a.mp3\" \"/m/b.mp3\"", true},
        {"/rename \"/m/a.mp3\"", false},  // one path would blank entries
        {"/rename \"\" \"/m/b.mp3\"", false},
        {"/rename", false},
        {"\"/m/a.mp3\" \"/m/b.mp3\"", false},
    };
    // A fresh notice for each case, so no case sees fields left by an earlier one.
    for (const Case &c : cases) {
        TMyRenameNotice notice;
        EXPECT_EQ(ParseRenameNotice(TMyParam(QString::fromUtf8(c.text)), notice), c.isRename) << c.text;
    }
}

// A player window that records its openings instead of searching.
class RecordingWindow : public TApp_MEDIAPlayer {
public:
    // One line per opening call. The prefix records whether actList_OpenAdd was checked when the
    // call came.
    QStringList log;

protected:
    // Logs the paths instead of opening them. It reads the add switch at call time, which is how
    // the test sees the mode a word set for its own list.
    void OpenPaths(const QStringList &paths, bool) override
    {
        log << (IsChecked(u"actList_OpenAdd") ? QStringLiteral("add:") : QStringLiteral("open:")) +
                   paths.join(QLatin1Char('|'));
    }
    // Folders for the this-folder-only opening, joined the same way, so an empty argument shows as
    // an empty field.
    void OpenThisFolderOnly(const QStringList &folders) override
    {
        log << QStringLiteral("thisfolder:") + folders.join(QLatin1Char('|'));
    }
};

// The tests make their windows themselves.
class WordsTest : public PlayerWindowFixture<> {
protected:
    // Sends command text through the message panel handler, the same entry the other tests use.
    static void Send(TApp_MEDIAPlayer &window, const QString &text) { window.MyMessagePanel1TextChange(nullptr, text); }
};

// The lists are opened only after the whole text is read, in a fixed order: the /OPEN list, then
// the /FOLDER list in add mode, then /THISFOLDER. An unknown word is passed over.
TEST_F(WordsTest, ListsOpenAfterTheSwitchesInTheirOrder)
{
    RecordingWindow window;
    // The trailing "" becomes an empty folder, which shows as the empty field after "/m/t|".
    Send(window, QStringLiteral("/FOLDER /m/A /m/B /OPEN /m/x.mp3 /NOSUCHWORD /THISFOLDER /m/t \"\""));
    EXPECT_EQ(window.log, (QStringList{QStringLiteral("open:/m/x.mp3"), QStringLiteral("add:/m/A|/m/B"),
                                      QStringLiteral("thisfolder:/m/t|")}));
    EXPECT_FALSE(window.IsChecked(u"actList_OpenAdd"));  // restored
}

// All cases run in turn on one window, so each check also sees what earlier words left behind.
// /rate:0 must clear the 1.5 rate that /RATE:1.45 set, and /RANDOM:off undoes /RANDOM:on.
TEST_F(WordsTest, WordsSetWhatTheyName)
{
    RecordingWindow window;
    TMyDSPlayer *player = window.plyMedia();
    struct Case {
        const char *text;
        // Checked straight after its own text is sent.
        std::function<bool()> holds;
    } const cases[] = {
        {"/VOLUME:150", [&] { return player->Volume() == 100; }},
        {"/VOLUME:-5", [&] { return player->Volume() == 0; }},
        {"/BALANCE:-300", [&] { return player->Balance() == -100; }},
        {"/BALANCE:40", [&] { return player->Balance() == 40; }},
        {"/RATE:1.45", [&] { return window.IsChecked(u"actPlay_Rate_15"); }},
        {"/rate:0", [&] { return window.IsChecked(u"actPlay_Rate_01") && !window.IsChecked(u"actPlay_Rate_15"); }},
        {"/STARTTIME:1:02:03", [&] { return window.Transport->StartPosition == 3723; }},
        {"/STARTTIME:90", [&] { return window.Transport->StartPosition == 90; }},
        {"/STARTSEC:12", [&] { return window.Transport->StartPosition == 12; }},
        {"/START:1500", [&] { return window.Transport->StartPosition == 1.5; }},
        {"/ADD:on", [&] { return window.IsChecked(u"actList_OpenAdd"); }},
        {"/ADD", [&] { return !window.IsChecked(u"actList_OpenAdd"); }},
        {"/RELATIVEPATH:ON", [&] { return window.IsChecked(u"actList_SaveRelativePath"); }},
        {"/RESUME:on /RANDOM:on", [&] { return window.IsChecked(u"actOpt_Resume") && player->PlayMode == pmRandom; }},
        {"/RANDOM:off", [&] { return player->PlayMode == pmNormal; }},
        {"/LOADINI:OFF /SAVEINI:OFF",
         [&] { return window.IsChecked(u"Action_OptNotLoadIni") && window.IsChecked(u"actOpt_NotSaveIni"); }},
        {"/SAVEINI:ON", [&] { return !window.IsChecked(u"actOpt_NotSaveIni"); }},
        {"/TO_SUBPLAYER:77", [&] { return window.VideoOwner->SubPlayerPanel == 77; }},
        {"/SEEK:30 /SEEKSEC:30", [&] { return !player->IsOpen(); }},  // nothing open: nothing happens
    };
    // Volume is held to 0..100 and balance to -100..100. /STARTTIME reads h:m:s, so 1:02:03 is
    // 3600 + 120 + 3 = 3723, and a bare 90 is seconds. /START is in milliseconds, so 1500 gives
    // 1.5. /ADD with no value turns add mode off. /LOADINI:OFF and /SAVEINI:OFF check the "Not"
    // commands.
    for (const Case &c : cases) {
        Send(window, QString::fromUtf8(c.text));
        EXPECT_TRUE(c.holds()) << c.text;
    }
    // None of these words opened anything.
    EXPECT_TRUE(window.log.isEmpty());
}

// /LISTSAVE with an empty name writes nothing and shows no message box.
TEST_F(WordsTest, ListSaveWritesOnlyWithAFileName)
{
    const QString a = m_files.Write(QStringLiteral("a.wav"), "x");
    RecordingWindow window;
    window.plyMedia()->Playlist()->Add(a);
    Send(window, QStringLiteral("/LISTSAVE:"));
    EXPECT_TRUE(boxTexts.isEmpty());
    const QString target = m_files.Path(QStringLiteral("saved.m3u8"));
    // The save dialog's filter index selects the format the word writes in. With 5 the file holds
    // the bare path followed by CRLF.
    window.Opener->dlgSaveList->FilterIndex = 5;
    // The quotes keep the word and its path together as one argument.
    Send(window, QStringLiteral("\"/LISTSAVE:%1\"").arg(target));
    EXPECT_EQ(TestDir::Read(target), (a + QStringLiteral("\r\n")).toUtf8());
    EXPECT_TRUE(boxTexts.isEmpty()) << boxTexts.join(QLatin1Char('|')).toStdString();
}

// The property window closes the playing file before it writes its tags or renames it, and the
// player continues at the same second afterwards; notices for other files change nothing.
TEST_F(WordsTest, RenameAndTagWriteNoticesResumeAtTheSameSecond)
{
    // 100 buffers of 4410 samples at 44100 Hz make a 10-second file, so the 4-second seek lands
    // well inside it.
    const QString a = m_files.Path(QStringLiteral("a.wav"));
    const QString b = m_files.Path(QStringLiteral("b.wav"));
    ASSERT_TRUE(MakeMediaFile(a, Words(QStringLiteral(
                                     "audiotestsrc num-buffers=100 samplesperbuffer=4410 ! audio/x-raw,rate=44100 ! wavenc"))));
    TApp_MEDIAPlayer window;
    TMyDSPlayer *player = window.plyMedia();
    // A fakesink with sync on plays at real-time pace with no sound device, so the position moves
    // as the test waits.
    player->AudioSinkDescription = QStringLiteral("fakesink sync=true");
    window.OpenPaths({a}, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetPlayState() == psRunning; }, 10000));
    player->SetPosition(4.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->SeekPending(); }, 5000));

    // Another file's notices: nothing happens.
    Send(window, QStringLiteral("\"/PROPERTY_ONSTARTWRITE:%1\"").arg(b));
    EXPECT_TRUE(player->IsOpen());
    Send(window, QStringLiteral("/rename \"%1\" \"%2\"").arg(b, a));
    EXPECT_EQ(player->Playlist()->Get(0), a);

    // A tag write: closed while it runs, then on at the same second.
    Send(window, QStringLiteral("\"/PROPERTY_ONSTARTWRITE:%1\"").arg(a));
    EXPECT_FALSE(player->IsOpen());
    EXPECT_EQ(window.Transport->SavedIndex, 0);
    Send(window, QStringLiteral("\"/PROPERTY_ONENDWRITE:%1\"").arg(a));
    // The end notice reopens the file. SavedIndex going negative again shows the saved entry was
    // used up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->IsOpen() && window.Transport->SavedIndex < 0; }, 10000));
    EXPECT_NEAR(player->Position(), 4.0, 1.0);

    // A rename: the entry takes the new name and plays on from where it was.
    ASSERT_TRUE(QFile::rename(a, b));
    Send(window, QStringLiteral("/rename \"%1\" \"%2\"").arg(a, b));
    EXPECT_EQ(player->Playlist()->Get(0), b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->IsOpen() && player->FileName() == b; }, 10000));
    // The tolerance is wider than after the tag write because the rename path reopens under a new
    // name before seeking.
    EXPECT_NEAR(player->Position(), 4.0, 1.5);
}

} // namespace
