// The customised menus and tool bars of the player and playlist windows survive a restart: the
// settings pass writes them and the next start reads them, the playlist window's also when that
// window is made only after the settings were read; buttons put back keep their menus, those of
// the playlist window's menus included.
#include "custom/myinifile.h"
#include "lists/mywstrings.h"
#include "playlist/mediaplaylist.h"
#include "shell/mediaplayer.h"
#include "support/playerwindowfixture.h"
#include "support/tempdir.h"
#include "widgets/commanditem.h"
#include "widgets/menubuilder.h"
#include "widgets/menuvisibles.h"
#include "widgets/toolbarlayouts.h"
#include "widgets/wraptoolbar.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PlayerCustomisationTest : public PlayerWindowFixture<> {
protected:
    QString SettingsPath() const { return m_files.Path(QStringLiteral("tavio.ini")); }
    int Bar(QWidget *bar) const { return window->ToolBarLayouts->IndexOf(bar); }
    QStringList Lines(int bar) const { return window->ToolBarLayouts->At(bar)->Lines(); }
    QAction *PlaylistItem(QMenu *menu, const char16_t *name) const { return FindMenuItem(menu, name); }
};

TEST_F(PlayerCustomisationTest, MenusAndToolBarsOfBothWindowsSurviveARestart)
{
    NewWindow();
    ASSERT_EQ(window->MenuVisibles->Count(), 2);
    ASSERT_EQ(window->ToolBarLayouts->Count(), 2);
    TApp_MEDIAPlaylist *list = window->PlaylistWindow();
    ASSERT_EQ(window->MenuVisibles->Count(), 5);
    ASSERT_EQ(window->ToolBarLayouts->Count(), 3);
    EXPECT_EQ(window->MenuVisibles->At(4).Section, QStringLiteral("MENU_App_MEDIAPlaylist.mnuEdit"));

    T_MyMenuVisibleList *menus = window->MenuVisibles;
    menus->SetItemVisible(window->MenuItem(u"mniPlay_Rate"), false);
    menus->SetItemVisible(window->MenuItem(u"MenuItem_PFile_Line2"), false);
    menus->SetItemVisible(FindMenuItem(list->mnuSort, u"mniSort_Title"), false);
    T_MyToolBar *play = window->ToolBarLayouts->At(Bar(window->ToolBar_Play));
    play->Remove(1);  // replay off the control bar
    T_MyToolBar *main = window->ToolBarLayouts->At(Bar(window->ToolBar_Main));
    const int search = int(main->Identifiers().indexOf(QStringLiteral("Action_Search")));
    ASSERT_GT(search, 0);
    ASSERT_TRUE(main->Place(search, 0));  // the search button, kept off by default, in front
    T_MyToolBar *listBar = window->ToolBarLayouts->At(Bar(list->ToolBar_PlayList));
    listBar->Apply({});  // an empty bar
    const QStringList playLines = play->Lines();
    const QStringList mainLines = main->Lines();
    {
        TMyIniFile out(SettingsPath());
        window->SaveSettings(out);
        ASSERT_TRUE(out.UpdateFile());
    }
    TMyIniFile saved(SettingsPath());
    EXPECT_TRUE(saved.SectionExists(QStringLiteral("TOOLBAR_App_MEDIAPlaylist.ToolBar_PlayList")));
    TMyWStrings lines;
    saved.ReadSectionLines(QStringLiteral("MENU_App_MEDIAPlayer.mnuMain"), lines);
    EXPECT_EQ(lines.ToStringList(), QStringList{QStringLiteral("mniPlay_Rate")});

    // The next start: the playlist window comes after the settings.
    NewWindow();
    {
        TMyIniFile in(SettingsPath());
        window->LoadSettings(in);
    }
    ASSERT_EQ(window->App_MEDIAPlaylist, nullptr);
    EXPECT_FALSE(window->MenuItem(u"mniPlay_Rate")->isVisible());
    EXPECT_TRUE(window->MenuItem(u"mniPPlay_Rate")->isVisible());
    EXPECT_TRUE(ItemUserHidden(window->MenuItem(u"MenuItem_PFile_Line2")));
    EXPECT_EQ(Lines(Bar(window->ToolBar_Play)), playLines);
    EXPECT_EQ(Lines(Bar(window->ToolBar_Main)), mainLines);
    EXPECT_EQ(window->ToolItem(u"btnPlay_Replay"), nullptr);  // off the bar
    EXPECT_NE(window->ToolItem(u"btnPlay_PlayPause"), nullptr);
    list = window->PlaylistWindow();
    EXPECT_TRUE(ItemUserHidden(FindMenuItem(list->mnuSort, u"mniSort_Title")));
    EXPECT_TRUE(Lines(Bar(list->ToolBar_PlayList)).isEmpty());
    // The search button put in front shows the playlist window's search menu, which came later.
    auto *searchButton = qobject_cast<QToolButton *>(window->ToolBar_Main->widgetForAction(
        window->ToolBarLayouts->At(Bar(window->ToolBar_Main))->LayoutItems().first()));
    ASSERT_NE(searchButton, nullptr);
    EXPECT_EQ(searchButton->menu(), list->mnuSearch);
}

TEST_F(PlayerCustomisationTest, WithoutSectionsTheBarsShowTheirDefaultLayouts)
{
    NewWindow();
    {
        TMyIniFile in(SettingsPath());  // no file
        window->LoadSettings(in);
    }
    EXPECT_EQ(window->ToolBarLayouts->At(0)->LayoutItems().size(), 17);
    EXPECT_EQ(window->ToolBarLayouts->At(1)->LayoutItems().size(), 14);
    // Reset gives the same back after a change.
    T_MyToolBar *main = window->ToolBarLayouts->At(0);
    const QStringList defined = main->Lines();
    main->Apply({0, 0});
    main->Reset();
    EXPECT_EQ(main->Lines(), defined);
    EXPECT_EQ(defined.first(), QStringLiteral("Action_FileOpenFile"));
}

} // namespace
