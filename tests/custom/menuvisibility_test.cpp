// What the menu and tool bar sections hold: section names, the managed items of a menu tree,
// a menu's hidden items as lines and back, and a tool bar's layout as lines and back.
#include "custom/menuvisibility.h"
#include "custom/toollayout.h"

#include <gtest/gtest.h>

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

// A menu: File [Open, Line1, History __Recent [__History0, __History1], Exit], Play [Rate [Rate_10]].
QList<TMyMenuNode> Tree()
{
    return {
        {S("mniFile"), 0, false},      {S("mniFile_Open"), 1, false}, {S("mniFile_Line1"), 1, false},
        {S("__Recent"), 1, false},     {S("__History0"), 2, false},   {S("mniInner"), 2, false},
        {S("mniFile_Exit"), 1, false}, {S("mniPlay"), 0, false},      {S("mniPlay_Rate"), 1, false},
        {S("mniPlay_Rate_10"), 2, false},
    };
}

TEST(MenuVisibility, SectionNamesAndManagedItems)
{
    EXPECT_EQ(CustomSectionName(u"MENU", u"App_MEDIAPlayer", u"mnuMain"), S("MENU_App_MEDIAPlayer.mnuMain"));
    EXPECT_EQ(CustomSectionName(u"TOOLBAR", u"App_MEDIAPlaylist", u"ToolBar_PlayList"),
              S("TOOLBAR_App_MEDIAPlaylist.ToolBar_PlayList"));
    // A run-time item and all it holds are left alone, down to its own depth only.
    EXPECT_EQ(ManagedNodes(Tree()),
              (QList<bool>{true, true, true, false, false, false, true, true, true, true}));
    EXPECT_FALSE(IsManagedItemName(u""));
    EXPECT_TRUE(IsManagedItemName(u"_single"));
}

TEST(MenuVisibility, LinesRoundTrip)
{
    const struct {
        const char *what;
        QStringList lines;            // the section as read
        QList<int> hidden;            // nodes hidden afterwards
        QStringList saved;            // what saving then writes
    } cases[] = {
        {"names in any case", {S("MNIFILE_OPEN"), S("mniplay_rate_10")}, {1, 9}, {S("mniFile_Open"), S("mniPlay_Rate_10")}},
        {"a parent and its child, each stored", {S("mniPlay_Rate_10"), S("mniPlay_Rate")}, {8, 9},
         {S("mniPlay_Rate"), S("mniPlay_Rate_10")}},
        {"a run-time item hides but is never stored", {S("__History0"), S("mniFile_Line1")}, {2, 4}, {S("mniFile_Line1")}},
        {"unknown names and blank lines are ignored", {S("mniGone"), S(""), S("  "), S("mniFile_Exit")}, {6},
         {S("mniFile_Exit")}},
        {"an empty section shows everything", {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<TMyMenuNode> nodes = Tree();
        for (TMyMenuNode &n : nodes)
            n.Hidden = true;  // everything hidden before: the section decides for managed items
        const QList<bool> hidden = HiddenFromLines(nodes, c.lines);
        const QList<bool> managed = ManagedNodes(nodes);
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const bool expected = c.hidden.contains(int(i)) || !managed[i];
            EXPECT_EQ(hidden[i], expected) << nodes[i].Name.toStdString();
            nodes[i].Hidden = hidden[i];
        }
        EXPECT_EQ(HiddenItemLines(nodes), c.saved);
        // Read back, the same items hide.
        EXPECT_EQ(HiddenFromLines(nodes, HiddenItemLines(nodes)), hidden);
    }
}

TEST(ToolLayout, LinesRoundTrip)
{
    const QStringList ids{S("actSpc"), S("actPlay_PlayPause"), S("actPlay_Next"), S("pnlToolFind_Find"),
                          S("btnToolFile_OpenThisFolder")};
    const struct {
        const char *what;
        QStringList lines;
        QList<int> layout;
        QStringList saved;
    } cases[] = {
        {"two buttons and a separator of its own", {S("actPlay_PlayPause"), S("-"), S("actPlay_Next")}, {1, -1, 2},
         {S("actPlay_PlayPause"), S("-"), S("actPlay_Next")}},
        {"case-free, the separator command, a control and a button without command",
         {S("ACTPLAY_NEXT"), S("actspc"), S("pnlToolFind_Find"), S("btntoolfile_openthisfolder")}, {2, 0, 3, 4},
         {S("actPlay_Next"), S("actSpc"), S("pnlToolFind_Find"), S("btnToolFile_OpenThisFolder")}},
        {"an unknown line becomes a separator; blank lines place nothing", {S("actZoom_50"), S(""), S(" actPlay_Next ")},
         {-1, 2}, {S("-"), S("actPlay_Next")}},
        {"an empty section is an empty bar", {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> layout = ToolLayoutFromLines(ids, c.lines);
        EXPECT_EQ(layout, c.layout);
        const QStringList saved = ToolLayoutLines(ids, layout);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(ToolLayoutFromLines(ids, saved), layout);  // saving twice writes the same
    }
}

} // namespace
