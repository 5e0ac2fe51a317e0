// The playlist window is made after the player window is first shown, or earlier when something
// needs it: the player's menu items and tool buttons of its commands take its own commands then,
// its settings read before it existed apply to it and are written back, and a list opened before
// it existed shows in it and has its tags read.
#include "custom/actionbuilder.h"
#include "custom/myinifile.h"
#include "engine/dsplayer.h"
#include "engine/dsplaylist.h"
#include "lists/mywstrings.h"
#include "playlist/mediaplaylist.h"
#include "playlist/playlistgrid.h"
#include "shell/aftershown.h"
#include "shell/mediaplayer.h"
#include "shell/playlisthost.h"
#include "shell/videoowner.h"
#include "shell/playermenus.h"
#include "support/playerwindowfixture.h"
#include "support/tempdir.h"
#include "widgets/appinfo.h"
#include "widgets/commanditem.h"

#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>


namespace {

// Each test gets a window from NewWindow in SetUp, and m_work is a temporary folder for the media
// and settings files the tests write.
class PlaylistWindowTest : public PlayerWindowFixture<> {
protected:
    void SetUp() override
    {
        // The base fixture's set-up runs before NewWindow, so the window is made on a prepared
        // fixture.
        PlayerWindowFixture::SetUp();
        NewWindow();
    }

    // qobject_cast gives null when the named entry is missing or is not a TMyCommandItem, so
    // callers assert on null before using the result.
    TMyCommandItem *Item(const char16_t *name) { return qobject_cast<TMyCommandItem *>(window->MenuItem(name)); }
    TMyCommandItem *Button(const char16_t *name) { return qobject_cast<TMyCommandItem *>(window->ToolItem(name)); }
    QList<QAction *> StandIns() const
    {
        QList<QAction *> found;
        for (QAction *a : window->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
            if (a->objectName().startsWith(kPlaylistCommandPrefix))
                found << a;
        return found;
    }
    // The items of the player that carry commands of the playlist window.
    void ExpectItemsBoundToThePlaylistWindow()
    {
        // An ASSERT here returns only from this helper, so the calling test goes on after a
        // failure.
        TApp_MEDIAPlaylist *list = window->PlaylistHost->Window();
        ASSERT_NE(list, nullptr);
        // One entry per place an item can sit: main menu, context menu, a sub-menu and a tool
        // button, each with the command the playlist window must own for it.
        const struct {
            TMyCommandItem *item;
            const char16_t *command;
        } cases[] = {
            {Item(u"F1"), u"actListEdit_CopyFileName"},           // main menu
            {Item(u"SelectAll2"), u"actListEdit_SelectAll"},      // context menu
            {Item(u"mniSearch_Artist"), u"Action_SearchArtist"},  // main menu, a sub-menu's item
            {Button(u"btnToolSearch_Album"), u"Action_SearchAlbum"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(QString::fromUtf16(c.command).toStdString());
            ASSERT_NE(c.item, nullptr);
            ASSERT_NE(list->Command(c.command), nullptr);
            // The item must hold the very object the playlist window returns, not another command
            // with the same name.
            EXPECT_EQ(c.item->Command(), list->Command(c.command));
        }
        EXPECT_TRUE(StandIns().isEmpty());
    }

    TestDir m_work;
};

TEST_F(PlaylistWindowTest, ComesAfterTheFirstShowAndTheMenusTakeItsCommands)
{
    // Before the first show the playlist window does not exist.
    EXPECT_EQ(window->PlaylistHost->Window(), nullptr);
    // Until then the items show disabled stand-ins with the catalogue's captions.
    TMyCommandItem *selectAll = Item(u"SelectAll1");
    ASSERT_NE(selectAll, nullptr);
    ASSERT_NE(selectAll->Command(), nullptr);
    EXPECT_EQ(selectAll->Command()->parent(), window.get());
    EXPECT_FALSE(selectAll->isEnabled());
    EXPECT_FALSE(selectAll->text().isEmpty());
    EXPECT_FALSE(StandIns().isEmpty());

    TMyDSPlaylist *entries = window->plyMedia()->Playlist();
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
        entries->Add(m_work.Path(QString::fromLatin1(name)));
    window->show();
    // The window is made some time after the show, so events are processed until it appears, for
    // at most 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PlaylistHost->Window() != nullptr; }, 5000));
    ExpectItemsBoundToThePlaylistWindow();
    TApp_MEDIAPlaylist *list = window->PlaylistHost->Window();
    // The three entries added before the window existed show as three rows.
    EXPECT_EQ(list->PlaylistModel->rowCount(), 3);

    // The item follows the window's command and runs it.
    list->mnuPlayListPopup();
    // Calling the popup handler is what enables the select-all command here; the item is then
    // checked to follow it.
    ASSERT_TRUE(list->Command(u"actListEdit_SelectAll")->isEnabled());
    EXPECT_TRUE(selectAll->isEnabled());
    // Triggering the item runs the playlist's select-all, so rows 0 to 2 of the three are
    // selected.
    selectAll->trigger();
    int first = -1, last = -1;
    ASSERT_TRUE(list->SelectedRange(first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    // Disabling the command disables the item too, which shows the link stays live.
    list->Command(u"actListEdit_SelectAll")->setEnabled(false);
    EXPECT_FALSE(selectAll->isEnabled());
    // "リスト表示(&L)" shows that same window.
    window->Execute(u"actList_Disp");
    EXPECT_EQ(window->PlaylistHost->Window(), list);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(PlaylistWindowTest, WaitsWhileTheFirstOpeningIsHeldUpToItsLimit)
{
    // Held: not made after the show, made at once when the hold ends.
    {
        // While this hold lives the window is not made; its 60000 ms limit is far above the 300 ms
        // wait, so only the end of the scope releases it.
        const TShownWorkHold hold(60000);
        window->show();
        QTest::qWait(300);
        EXPECT_EQ(window->PlaylistHost->Window(), nullptr);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->PlaylistHost->Window() != nullptr; }, 5000));

    // A hold that does not end holds up no longer than its limit.
    NewWindow();
    // This hold lasts to the end of the test, so only its 200 ms limit can let the window be made
    // within the 5000 ms wait.
    const TShownWorkHold hold(200);
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->PlaylistHost->Window() != nullptr; }, 5000));
}

TEST_F(PlaylistWindowTest, AMenuOrACommandNeedingItMakesItBeforeTheWindowIsShown)
{
    struct Case {
        const char *what;
        std::function<void(TApp_MEDIAPlayer &)> act;
    };
    // Each case acts on a fresh, unshown window and must make the playlist window by itself.
    const Case cases[] = {
        {"context menu", [](TApp_MEDIAPlayer &w) { Q_EMIT w.mnuPopup->aboutToShow(); }},
        {"a menu of the menu bar",
         [](TApp_MEDIAPlayer &w) {
             // The first action with a sub-menu is taken, and emitting aboutToShow stands for
             // opening that menu.
             for (QAction *item : w.mnuMain->actions())
                 if (item->menu()) {
                     Q_EMIT item->menu()->aboutToShow();
                     break;
                 }
         }},
        {"list display command", [](TApp_MEDIAPlayer &w) { w.Execute(u"actList_Disp"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new window per case, so every case starts without a playlist window.
        window = std::make_unique<TApp_MEDIAPlayer>();
        ASSERT_EQ(window->PlaylistHost->Window(), nullptr);
        c.act(*window);
        ExpectItemsBoundToThePlaylistWindow();
        TApp_MEDIAPlaylist *list = window->PlaylistHost->Window();
        // Made once.
        EXPECT_EQ(window->PlaylistWindow(), list);
        list->hide();
    }
}

TEST_F(PlaylistWindowTest, SettingsReadBeforeItApplyWhenItIsMadeAndAreWrittenBack)
{
    // Bounds give a width of 540 − 40 = 500 and a height of 450 − 50 = 400, checked in
    // expectApplied; the history section holds bare lines, not key=value pairs.
    const QString settingsText = QStringLiteral(
        "[Bounds]\r\nApp_MEDIAPlaylist_Left=40\r\nApp_MEDIAPlaylist_Top=50\r\nApp_MEDIAPlaylist_Right=540\r\n"
        "App_MEDIAPlaylist_Bottom=450\r\n"
        "[LIST]\r\nItem_1=151\r\nItem_2=97\r\nFind=1\r\n"
        "[VIEW]\r\nListFont_FontName=Noto Sans Mono\r\nListFont_FontSize=14\r\n"
        "[HISTORY_FIIND]\r\nalpha\r\nbeta gamma\r\n");
    const QString source = m_work.Write(QStringLiteral("in.ini"), settingsText.toUtf8());
    auto expectApplied = [](TApp_MEDIAPlaylist *list) {
        EXPECT_EQ(list->ColumnWidth(1), 151);
        EXPECT_EQ(list->ColumnWidth(2), 97);
        EXPECT_EQ(list->GridFont().family(), QStringLiteral("Noto Sans Mono"));
        EXPECT_EQ(list->FindHistoryLines(), (QStringList{"alpha", "beta gamma"}));
        EXPECT_EQ(list->geometry().size(), QSize(500, 400));
    };
    auto expectWritten = [](TMyIniFile &out, const TMyFindTarget readTarget) {
        EXPECT_EQ(out.ReadInteger(QStringLiteral("LIST"), QStringLiteral("Item_1"), 0), 151);
        EXPECT_EQ(out.ReadInteger(QStringLiteral("LIST"), QStringLiteral("Item_2"), 0), 97);
        EXPECT_EQ(out.ReadString(QStringLiteral("VIEW"), QStringLiteral("ListFont_FontName"), QString()),
                  QStringLiteral("Noto Sans Mono"));
        // Only the width, Right − Left = 500, is checked, so the window's position may move
        // without failing.
        EXPECT_EQ(out.ReadInteger(QStringLiteral("Bounds"), QStringLiteral("App_MEDIAPlaylist_Right"), 0) -
                      out.ReadInteger(QStringLiteral("Bounds"), QStringLiteral("App_MEDIAPlaylist_Left"), 0),
                  500);
        // Find must be written back in the setting form of the target read from the file.
        EXPECT_EQ(out.ReadInteger(QStringLiteral("LIST"), QStringLiteral("Find"), -1), FindTargetSetting(readTarget));
        TMyWStrings history;
        out.ReadSectionLines(QStringLiteral("HISTORY_FIIND"), history);
        EXPECT_EQ(history.ToStringList(), (QStringList{"alpha", "beta gamma"}));
    };

    // Made after the settings were read.
    TMyFindTarget target;
    {
        TMyIniFile in(source);
        window->LoadSettings(in);
    }
    // Loading settings alone does not make the playlist window.
    ASSERT_EQ(window->PlaylistHost->Window(), nullptr);
    // PlaylistWindow makes it now, and the settings read earlier must apply to it.
    expectApplied(window->PlaylistWindow());
    target = window->PlaylistHost->Window()->FindTarget();
    // The file's Find=1 is read as MediaPath.
    EXPECT_EQ(target, TMyFindTarget::MediaPath);
    {
        TMyIniFile out(m_work.Path(QStringLiteral("out1.ini")));
        window->SaveSettings(out);
        expectWritten(out, target);
    }

    // The player window closed before the playlist window was made: its part is written all the same.
    window = std::make_unique<TApp_MEDIAPlayer>();
    {
        TMyIniFile in(source);
        window->LoadSettings(in);
    }
    // Saving without ever making the playlist window must still write what was read for it, the
    // same values as out1.ini.
    ASSERT_EQ(window->PlaylistHost->Window(), nullptr);
    TMyIniFile out(m_work.Path(QStringLiteral("out2.ini")));
    window->SaveSettings(out);
    // The target from the first part is reused, since there is no playlist window to ask.
    expectWritten(out, target);
}

TEST_F(PlaylistWindowTest, AListOpenedBeforeItHasItsTagsReadOnceItIsMade)
{
    // The command is checked and then executed, so tag reading is on before any list is opened.
    window->Command(u"actList_ReadTag")->setChecked(true);
    window->Execute(u"actList_ReadTag");
    TMyDSPlaylist *entries = window->plyMedia()->Playlist();
    for (const char *name : {"a.mp3", "b.mp3"})
        entries->Add(m_work.Write(QString::fromLatin1(name), QByteArray("not really sound")));
    // The window is made after the entries exist, and it must show both and read their tags.
    TApp_MEDIAPlaylist *list = window->PlaylistWindow();
    EXPECT_EQ(list->PlaylistModel->rowCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->TagsComplete; }, 10000));
}

} // namespace
