// The menu customisation over live menus: items hidden by the user survive a save and a fresh
// start, one menu's section never touches another, run-time items are never stored, items the
// definition hides start hidden and come back from a reset hidden, and the program's own hiding
// of an item (its command made invisible) is not taken for the user's.
#include "custom/myinifile.h"
#include "lists/mywstrings.h"
#include "support/testapp.h"
#include "widgets/commanditem.h"
#include "widgets/menubuilder.h"
#include "widgets/menuvisibles.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TMyMenuEntry kMain[] = {
    MenuOwn(0, u"mniFile", u"ファイル (&F)"),
    MenuCmd(1, u"mniFile_Open", u"actOpen"),
    MenuSep(1, u"mniFile_Line1"),
    MenuCmd(1, u"mniFile_Exit", u"actExit"),
    MenuOwn(0, u"mniPlay", u"再生 (&P)"),
    MenuCmd(1, u"mniPlay_Rate", u"actRate"),
    MenuCmd(2, u"mniPlay_Rate_10", u"actRate10"),
    MenuCmd(2, u"mniPlay_Rate_20", u"actRate20").Invisible(),
    MenuOwn(0, u"mniHelp", u"ヘルプ(&H)"),
    MenuCmd(1, u"mniHelp_Version", u"actVersion"),
};
constexpr TMyMenuEntry kPopup[] = {
    MenuCmd(0, u"mniPOpen", u"actOpen"),
    MenuCmd(0, u"mniPExit", u"actExit"),
};

// The menus of one run of the program, registered as a window does.
struct Session {
    int ensured = (EnsureTestApp(), 0);
    QWidget window;
    QMenu *main = new QMenu(&window);
    QMenu *popup = new QMenu(&window);
    T_MyMenuVisibleList list;

    Session()
    {
        main->setObjectName(QStringLiteral("mnuMain"));
        popup->setObjectName(QStringLiteral("mnuPopup"));
        const TMyCommandLookup lookup = [this](QStringView name) -> QAction * {
            auto *command = window.findChild<QAction *>(name.toString());
            if (!command) {
                command = new QAction(name.toString(), &window);
                command->setObjectName(name.toString());
            }
            return command;
        };
        BuildMenu(main, kMain, lookup);
        BuildMenu(popup, kPopup, lookup);
        // Items made at run time, with an item under them.
        QAction *recent = main->actions().first()->menu()->addAction(QStringLiteral("最近"));
        recent->setObjectName(QStringLiteral("__Recent"));
        auto *history = new QMenu(main);
        recent->setMenu(history);
        history->addAction(QStringLiteral("a.mp3"))->setObjectName(QStringLiteral("mniUnderRecent"));
        list.RegisterMenu(QStringLiteral("メイン"), main, QStringLiteral("App_Test"), false);
        list.RegisterMenu(QStringLiteral("ポップアップ"), popup, QStringLiteral("App_Test"));
    }
    QAction *Item(const char16_t *name) const
    {
        QAction *item = FindMenuItem(main, name);
        return item ? item : FindMenuItem(popup, name);
    }
    QStringList Hidden(QMenu *menu) const
    {
        QStringList names;
        for (QAction *a : MenuItems(menu))
            if (ItemUserHidden(a) || (!qobject_cast<TMyCommandItem *>(a) && !a->isVisible()))
                names << a->objectName();  // a plain run-time item has no flag of its own
        return names;
    }
};

QStringList Section(TMyIniFile &ini, const char *name)
{
    TMyWStrings lines;
    ini.ReadSectionLines(QString::fromUtf8(name), lines);
    return lines.ToStringList();
}

TEST(MenuVisibles, HiddenItemsSurviveARestartMenuByMenu)
{
    TMyIniFile ini{QString()};
    {
        Session first;
        EXPECT_EQ(first.list.At(0).Section, QStringLiteral("MENU_App_Test.mnuMain"));
        for (const char16_t *name : {u"mniPlay_Rate", u"mniPlay_Rate_10", u"mniFile_Line1", u"__Recent"})
            first.list.SetItemVisible(first.Item(name), false);
        // The program hides one item through its command: that is not the user's doing.
        first.window.findChild<QAction *>(QStringLiteral("actVersion"))->setVisible(false);
        first.list.SaveMenuVisibility(ini);
    }
    // Tree order, a parent before its child, the definition's hidden item too; no run-time item.
    EXPECT_EQ(Section(ini, "MENU_App_Test.mnuMain"),
              (QStringList{"mniFile_Line1", "mniPlay_Rate", "mniPlay_Rate_10", "mniPlay_Rate_20"}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("MENU_App_Test.mnuPopup")));
    EXPECT_TRUE(Section(ini, "MENU_App_Test.mnuPopup").isEmpty());

    Session second;
    second.list.SetItemVisible(second.Item(u"mniPOpen"), false);  // the popup's section is empty
    QSignalSpy loaded(&second.list, &T_MyMenuVisibleList::visibilityLoaded);
    second.list.LoadMenuVisibility(ini);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(second.Hidden(second.main),
              (QStringList{"mniFile_Line1", "mniPlay_Rate", "mniPlay_Rate_10", "mniPlay_Rate_20"}));
    EXPECT_TRUE(second.Hidden(second.popup).isEmpty());
    // The hidden parent hides its sub-menu; the same command stays in the other menu.
    EXPECT_FALSE(second.Item(u"mniPlay_Rate")->isVisible());
    EXPECT_TRUE(second.Item(u"mniPOpen")->isVisible());
}

TEST(MenuVisibles, SectionsInAnyCaseAndMissingSections)
{
    TMyIniFile ini{QString()};
    TMyWStrings lines;
    lines.AddStrings({QStringLiteral("MNIFILE_EXIT"), QStringLiteral("mniunderrecent"), QStringLiteral("nothing")});
    ini.WriteSectionLines(QStringLiteral("menu_app_test.MNUMAIN"), lines);
    Session run;
    run.list.SetItemVisible(run.Item(u"mniPExit"), false);
    run.list.LoadMenuVisibility(ini);
    // A listed run-time item hides too, but saving leaves it out; a managed item the section does
    // not list shows, the definition's hidden one included.
    EXPECT_EQ(run.Hidden(run.main), (QStringList{"mniFile_Exit", "mniUnderRecent"}));
    EXPECT_EQ(run.Hidden(run.popup), QStringList{"mniPExit"});  // no section: kept as it was
    run.list.SaveMenuVisibility(ini);
    EXPECT_EQ(Section(ini, "MENU_App_Test.mnuMain"), QStringList{"mniFile_Exit"});
}

TEST(MenuVisibles, ResetReturnsOneMenuToItsDefinition)
{
    Session run;
    // Shown by the user, the definition's hidden item is stored as shown and comes back so.
    run.list.SetItemVisible(run.Item(u"mniPlay_Rate_20"), true);
    run.list.SetItemVisible(run.Item(u"mniFile_Open"), false);
    run.list.SetItemVisible(run.Item(u"mniPExit"), false);
    TMyIniFile ini{QString()};
    run.list.SaveMenuVisibility(ini);
    EXPECT_EQ(Section(ini, "MENU_App_Test.mnuMain"), QStringList{"mniFile_Open"});
    Session again;
    again.list.LoadMenuVisibility(ini);
    EXPECT_TRUE(again.Item(u"mniPlay_Rate_20")->isVisible());

    QSignalSpy reset(&run.list, &T_MyMenuVisibleList::menuReset);
    QSignalSpy changed(&run.list, &T_MyMenuVisibleList::itemVisibilityChanged);
    run.list.ResetMenu(0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 2);  // through the hook, item by item
    EXPECT_EQ(run.Hidden(run.main), QStringList{"mniPlay_Rate_20"});
    EXPECT_EQ(run.Hidden(run.popup), QStringList{"mniPExit"});  // the other menu untouched
    // The page lists the managed items only, with their depth.
    QStringList rows;
    for (const auto &row : run.list.ManagedItems(0))
        rows << QString::number(row.Level) + row.Item->objectName();
    EXPECT_EQ(rows, (QStringList{"0mniFile", "1mniFile_Open", "1mniFile_Line1", "1mniFile_Exit", "0mniPlay",
                                 "1mniPlay_Rate", "2mniPlay_Rate_10", "2mniPlay_Rate_20", "0mniHelp",
                                 "1mniHelp_Version"}));
}

} // namespace
