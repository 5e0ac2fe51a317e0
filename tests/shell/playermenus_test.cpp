// The player window's menus and tool bars: items bound to catalogue commands under unique
// names, the tool bars' default layouts, items hidden one by one, a rate chosen from the
// control bar showing everywhere, stray separators, the history menus and unserved commands.
#include "custom/actionbuilder.h"
#include "custom/commandcatalogue.h"
#include "shell/mediaplayer.h"
#include "shell/opener.h"
#include "shell/playermenus.h"
#include "shell/videoowner.h"
#include "support/playerwindowfixture.h"
#include "support/tempdir.h"
#include "widgets/appinfo.h"
#include "widgets/commanditem.h"
#include "widgets/menubuilder.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Overrides OpenPaths so that opening from a menu only records the paths, in call order, and
// ignores the second argument; the history test reads `opened` to see which path an item passed
// on.
class RecordingPlayer : public TApp_MEDIAPlayer {
public:
    QStringList opened;
    void OpenPaths(const QStringList &paths, bool) override { opened << paths; }
};

// Every test here runs on a fresh window of the recording type, so the windows' menus and bars
// start from their defaults each time.
class PlayerMenusTest : public PlayerWindowFixture<RecordingPlayer> {
protected:
    void SetUp() override
    {
        // The base setup runs first, then the window every test uses is made, so no test calls
        // NewWindow itself.
        PlayerWindowFixture::SetUp();
        NewWindow();
    }
    // Yields null when the named item is not a TMyCommandItem, since qobject_cast fails on other
    // action types; the tests dereference the result unchecked, so the names passed must be
    // command items.
    TMyCommandItem *Item(const char16_t *name) { return qobject_cast<TMyCommandItem *>(window->MenuItem(name)); }
    QMenu *Menu(const char *name) const { return window->MenuNamed(QString::fromLatin1(name)); }
    // Object names of the visible actions only, in bar order; buttons kept on the bar but hidden
    // drop out, which is what lets the layout checks compare against a default layout.
    QStringList Shown(QToolBar *bar)
    {
        QStringList names;
        for (QAction *a : bar->actions())
            if (a->isVisible())
                names << a->objectName();
        return names;
    }
};

TEST_F(PlayerMenusTest, EveryItemIsBoundToACatalogueCommandUnderANameUniqueInItsMenu)
{
    const QList<QMenu *> menus{window->mnuMain,        window->mnuPopup,       Menu("mnuFile"),
                               Menu("mnuPlay_Rate"),   Menu("mnuPlay_Repeat"), Menu("mnuZoom_UpDown"),
                               Menu("mnuVolume"),      Menu("mnuTime"),        Menu("mnuCustomize_ToolBar")};
    int items = 0;
    for (QMenu *menu : menus) {
        ASSERT_NE(menu, nullptr);
        SCOPED_TRACE(menu->objectName().toStdString());
        // Holds lower-cased names, so two items differing only in case within one menu count as
        // duplicates; separators need a name too, as the check runs before they are skipped.
        QSet<QString> names;
        for (QAction *a : MenuItems(menu)) {
            ++items;
            EXPECT_TRUE(!a->objectName().isEmpty() && !names.contains(a->objectName().toLower()))
                << a->objectName().toStdString();
            names.insert(a->objectName().toLower());
            auto *item = qobject_cast<TMyCommandItem *>(a);
            // Separators, plain actions and caption items without a command are checked for their
            // name only.
            if (a->isSeparator() || !item || !item->Command())
                continue;
            // The player's own command, or one of the playlist window's (its action itself, or a
            // stand-in named with the window's prefix).
            QString command = item->Command()->objectName();
            // A playlist command is looked up under its name with the prefix cut off, so a command
            // named with the prefix followed by X is checked as X.
            if (command.startsWith(kPlaylistCommandPrefix))
                command = command.mid(kPlaylistCommandPrefix.size());
            // Known when it is the very object the window hands out under that name, or when the
            // catalogue's list has a command of that name.
            const bool known = item->Command() == window->Command(command) ||
                               FindCommandIn(TMyCommandList::ActionList1, command) != nullptr;
            EXPECT_TRUE(known) << a->objectName().toStdString() << " " << command.toStdString();
        }
    }
    // Guards against the loop passing because the menus came out empty; the nine menus together
    // hold more than 300 items.
    EXPECT_GT(items, 300);
    // Items without a command are the sub-menu captions and the send-to places.
    for (QAction *a : MenuItems(window->mnuMain) + MenuItems(window->mnuPopup)) {
        auto *item = qobject_cast<TMyCommandItem *>(a);
        // A commandless item must either carry a sub-menu or be a send-to place, judged by its
        // name.
        if (item && !item->Command()) {
            EXPECT_TRUE(a->menu() || a->objectName().contains(QLatin1String("SendTo"))) << a->objectName().toStdString();
        }
    }
    // The menu bar shows the main menu's items themselves.
    EXPECT_EQ(window->menuBar()->actions(), window->mnuMain->actions());
    // Every command item on either bar must be bound; other actions, such as separators, are
    // skipped by the cast.
    for (QToolBar *bar : {window->ToolBar_Main, window->ToolBar_Play}) {
        for (QAction *a : bar->actions()) {
            if (auto *item = qobject_cast<TMyCommandItem *>(a)) {
                EXPECT_NE(item->Command(), nullptr) << a->objectName().toStdString();
            }
        }
    }
}

TEST_F(PlayerMenusTest, ToolBarsShowTheirDefaultLayoutsAndKeepTheOtherButtons)
{
    EXPECT_EQ(Shown(window->ToolBar_Main),
              (QStringList{"btnToolFile_OpenFile", "btnToolFile_OpenFolder", "btnToolFile_OpenThisFolder",
                           "btnToolFile_Property", "btnSpc_1", "btnToolList_OpenAdd", "btnToolList_Disp",
                           "btnToolList_Del", "ToolButton8", "btnSpc_2", "ToolButton_ZoomWallvideo",
                           "btnToolZoom_FullScreen", "btnToolZoom_MaxZoom", "btnSpc_3", "ToolButton6",
                           "btnToolDisp_Info", "btnToolWindow_WindowList"}));
    EXPECT_EQ(Shown(window->ToolBar_Play),
              (QStringList{"btnPlay_PlayPause", "btnPlay_Replay", "btnPlay_Back", "btnPlay_Next", "ToolButton19",
                           "btnPlay_Mute", "btnToolPlay_Spc3", "ToolButton3", "ToolButton11", "ToolButton32",
                           "ToolButton24", "ToolButton25", "ToolButton26", "ToolButton33"}));
    // The bars hold one action per table row, hidden ones included, so the counts match the whole
    // tables while Shown lists only the default layouts.
    EXPECT_EQ(window->ToolBar_Main->actions().size(), qsizetype(MainToolBarTable().size()));
    EXPECT_EQ(window->ToolBar_Play->actions().size(), qsizetype(PlayToolBarTable().size()));

    // The buttons' menus.
    EXPECT_EQ(window->ToolButton(u"btnToolFile_OpenFile")->menu(), Menu("mnuFile_HistoryOpenFile"));
    // The open-file button has a separate arrow for its history menu, while the rate button below
    // opens its menu on any click.
    EXPECT_EQ(window->ToolButton(u"btnToolFile_OpenFile")->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(window->ToolButton(u"ToolButton3")->menu(), Menu("mnuPlay_Rate"));
    EXPECT_EQ(window->ToolButton(u"ToolButton3")->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(window->ToolButton(u"ToolButton11")->menu(), Menu("mnuPlay_Repeat"));
    EXPECT_EQ(window->ToolButton(u"btnToolWindow_WindowList")->menu(), Menu("mnuWindow"));
    // Only the mute button gets a custom context menu; replay keeps Qt's default.
    EXPECT_EQ(window->ToolButton(u"btnPlay_Mute")->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(window->ToolButton(u"btnPlay_Replay")->contextMenuPolicy(), Qt::DefaultContextMenu);
    // A toggle's button shows its checked image.
    const QIcon mute = window->ToolButton(u"btnPlay_Mute")->icon();
    EXPECT_FALSE(mute.isNull());
    // The checked and unchecked images must differ, so toggling mute changes what the button
    // shows.
    EXPECT_NE(mute.pixmap(18, QIcon::Normal, QIcon::On).toImage(), mute.pixmap(18, QIcon::Normal, QIcon::Off).toImage());
}

TEST_F(PlayerMenusTest, AnItemHiddenInOneMenuStaysInTheOther)
{
    TMyCommandItem *mainRate = Item(u"mniPlay_Rate");
    TMyCommandItem *popupRate = Item(u"mniPPlay_Rate");
    ASSERT_TRUE(mainRate && popupRate);
    // The two rate items are separate actions in separate menus, so hiding one must not hide the
    // other.
    ASSERT_NE(mainRate->menu(), popupRate->menu());
    mainRate->SetUserHidden(true);
    EXPECT_FALSE(mainRate->isVisible());
    EXPECT_TRUE(popupRate->isVisible());
    // Hiding a holder item leaves its sub-menu's items as they were.
    EXPECT_TRUE(Item(u"mniPlay_Rate_15")->isVisible());  // the children keep their own state
    // A command's visibility still reaches every item.
    window->Command(u"actPlay_Rate")->setVisible(false);
    EXPECT_FALSE(popupRate->isVisible());
    window->Command(u"actPlay_Rate")->setVisible(true);
    EXPECT_TRUE(popupRate->isVisible());
    EXPECT_FALSE(mainRate->isVisible());
}

TEST_F(PlayerMenusTest, ARateChosenOnTheControlBarIsCheckedInEveryRateMenuAndOnItsButton)
{
    QToolButton *rateButton = window->ToolButton(u"ToolButton3");
    ASSERT_NE(rateButton, nullptr);
    QAction *choice = FindMenuItem(rateButton->menu(), u"mniPRate_15");
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(choice->isEnabled());
    // One item chosen from the button's menu must check the 1.5 rate item in all three rate menus
    // and uncheck the 1.0 ones.
    choice->trigger();
    for (const char16_t *name : {u"mniPlay_Rate_15", u"mniPPlay_Rate_15", u"mniPRate_15"})
        EXPECT_TRUE(window->MenuItem(name)->isChecked()) << QString::fromUtf16(name).toStdString();
    for (const char16_t *name : {u"mniPlay_Rate_10", u"mniPPlay_Rate_10", u"mniPRate_10"})
        EXPECT_FALSE(window->MenuItem(name)->isChecked()) << QString::fromUtf16(name).toStdString();
    // The items share one action group, so checking one unchecks the others in that group.
    EXPECT_EQ(window->MenuItem(u"mniPRate_15")->actionGroup(), window->MenuItem(u"mniPRate_10")->actionGroup());
    const QImage rate15 = window->Command(u"actPlay_Rate_15")->icon().pixmap(18).toImage();
    // Both rate buttons take the chosen command's icon; the 1.0 icon differs, so this equality is
    // not trivially true.
    EXPECT_EQ(rateButton->icon().pixmap(18).toImage(), rate15);
    EXPECT_EQ(window->ToolButton(u"btnToolPlay_Rate")->icon().pixmap(18).toImage(), rate15);
    EXPECT_NE(window->Command(u"actPlay_Rate_10")->icon().pixmap(18).toImage(), rate15);
}

TEST_F(PlayerMenusTest, StraySeparatorsCollapseInTheMainAndContextMenusOnly)
{
    QMenu *play = window->MenuItem(u"mniPlay")->menu();
    ASSERT_NE(play, nullptr);
    // The two skips hidden: the separators around them meet and one goes.
    Item(u"mniPlay_SkipBack")->SetUserHidden(true);
    Item(u"mniPlay_SkipNext")->SetUserHidden(true);
    // An empty geometry means the menu does not lay the separator out; with both skips hidden the
    // two separators meet and exactly one stays.
    const bool line1 = !play->actionGeometry(window->MenuItem(u"mniPlay_Line1")).isEmpty();
    const bool line2 = !play->actionGeometry(window->MenuItem(u"mniPlay_Line2")).isEmpty();
    EXPECT_NE(line1, line2);
    // The file commands hidden: the file command sub-menu starts with its separator, not shown.
    QMenu *fileCmd = window->MenuItem(u"mniPFileCmd")->menu();
    for (const char16_t *name : {u"mniPFileCmd_Rename", u"mniPFileCmd_MoveAs", u"mniPFileCmd_CopyAs",
                                 u"mniPFileCmd_Move", u"mniPFileCmd_Copy"})
        Item(name)->SetUserHidden(true);
    // With every file command before it hidden, the sub-menu's first separator would lead the menu
    // and is not laid out.
    EXPECT_TRUE(fileCmd->actionGeometry(window->MenuItem(u"mniPFileCmd_Line1")).isEmpty());
    // The small menus keep theirs as defined.
    Item(u"mniPPPlay_RepeatAB_A")->SetUserHidden(true);
    Item(u"mniPPPlay_RepeatAB_B")->SetUserHidden(true);
    // The repeat menu does not collapse: both separators stay laid out even with the A and B items
    // hidden.
    EXPECT_FALSE(Menu("mnuPlay_Repeat")->actionGeometry(window->MenuItem(u"mniPPPlay_RepeatLine2")).isEmpty());
    EXPECT_FALSE(Menu("mnuPlay_Repeat")->actionGeometry(window->MenuItem(u"mniPPPlay_RepeatLine1")).isEmpty());
}

TEST_F(PlayerMenusTest, HistoryMenusShowAmpersandsAndOpenTheirPath)
{
    const QString path = m_home.Path(QStringLiteral("Tom & Jerry.mp3"));
    // The path added last comes first in the menu, so files[0] below is the ampersand path.
    window->Opener->HistoryOpenFile.AddHistory(m_home.Path(QStringLiteral("older.mp3")));
    window->Opener->HistoryOpenFile.AddHistory(path);
    window->Opener->HistoryOpenFolder.AddHistory(m_home.Root());
    // The history menus are rebuilt on this signal, which the test emits by hand after changing
    // the histories.
    Q_EMIT window->Opener->historiesChanged();
    const QList<QAction *> files = Menu("mnuFile_HistoryOpenFile")->actions();
    ASSERT_EQ(files.size(), 2);
    // The ampersand is doubled in the caption so Qt does not take it as a mnemonic; the path
    // opened below keeps a single one.
    EXPECT_EQ(files[0]->text(), m_home.Path(QStringLiteral("Tom && Jerry.mp3")));
    EXPECT_TRUE(files[0]->objectName().startsWith(QLatin1String("__")));
    EXPECT_EQ(Menu("mnuFile_HistoryOpenFolder")->actions().size(), 1);
    // No entry was added for this-folder history, so its menu has no items.
    EXPECT_TRUE(Menu("mnuFile_HistoryOpenThisFolder")->actions().isEmpty());
    files[0]->trigger();
    EXPECT_EQ(window->opened, QStringList{path});
    // The menu was rebuilt (the item moved up stays first), the old items go later.
    EXPECT_EQ(Menu("mnuFile_HistoryOpenFile")->actions().size(), 2);
    // Opening an item already at the top leaves it first in the history.
    EXPECT_EQ(window->Opener->HistoryOpenFile.Items().first(), path);
}

TEST_F(PlayerMenusTest, CommandsWithoutHandlerStayDisabledExceptHolders)
{
    // Lists commands with no handler: EnumPins is one, while CreateGrfFile and the debug display
    // switch are handled.
    const QStringList unhandled = window->Commands->Unhandled();
    ASSERT_TRUE(unhandled.contains(QStringLiteral("actTest_EnumPins")));
    EXPECT_FALSE(unhandled.contains(QStringLiteral("actTest_CreateGrfFile")));
    EXPECT_FALSE(unhandled.contains(QStringLiteral("Action_Debug_DispEvent")));
    EXPECT_FALSE(window->Command(u"actTest_EnumPins")->isEnabled());
    EXPECT_FALSE(window->MenuItem(u"mniTest_EnumPins")->isEnabled());
    EXPECT_EQ(window->MenuItem(u"mniTest_EnumPins")->text(), QStringLiteral("接続されているフィルターとPinを列挙"));
    EXPECT_FALSE(window->Command(u"Action_Opt_Use_ffdshow")->isEnabled());
    // A refresh enabling it by rule does not bring it back.
    window->Command(u"Action_Opt_Use_ffdshow")->setEnabled(true);
    EXPECT_FALSE(window->Command(u"Action_Opt_Use_ffdshow")->isEnabled());
    // Holders open their menus whether or not a handler exists.
    EXPECT_TRUE(window->MenuItem(u"mniFileCmd")->isEnabled());
    EXPECT_TRUE(window->MenuItem(u"mniZoom_VideoRenderer")->isEnabled());
    // The debug switches only toggle.
    window->MenuItem(u"MenuItem_DebugDispEvent")->trigger();
    EXPECT_TRUE(window->IsChecked(u"Action_Debug_DispEvent"));
}

} // namespace
