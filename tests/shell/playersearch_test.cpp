// The player window's web search sites: the settings pass reads and writes them, the panel takes
// another player's list and a chosen site, the site menus of the main and context menus follow
// the list, and the search buttons show the playlist window's search menus once it exists.

#include "custom/myinifile.h"
#include "platform/process.h"
#include "playlist/mediaplaylist.h"
#include "shell/mediaplayer.h"
#include "shell/videoowner.h"
#include "shellint/mysearchlist.h"
#include "support/tempdir.h"
#include "support/testapp.h"
#include "widgets/appinfo.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

// Lets gtest print QString values in failure messages as quoted text; it sits at global scope,
// beside QString, so gtest finds it.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Builds a QString from UTF-8 literals, needed for the Japanese captions and embedded quotes
// below.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class PlayerSearchTest : public ::testing::Test {
protected:
    // The runtime, home and config paths point at temporary folders before the test app and window
    // exist; message boxes get their default answers.
    void SetUp() override
    {
        m_env.SetPath("XDG_RUNTIME_DIR", m_runtime.Root());
        m_env.SetPath("TAVIO_HOME", m_home.Root());
        m_env.SetPath("XDG_CONFIG_HOME", m_home.Root());
        EnsureTestApp();
        TMyVideoOwner::SetSubPlayerProgram(QString());
        SetMsgBoxAnswerer([](const QString &, const QString &, int flags) { return DefaultMsgBoxAnswer(flags); });
        // The search list outlives the window, so it is reset both before each window is made and
        // after it is gone.
        SearchList().ResetToDefaults();
        window = std::make_unique<TApp_MEDIAPlayer>();
    }
    void TearDown() override
    {
        window.reset();
        SetMsgBoxAnswerer(nullptr);
        SearchList().ResetToDefaults();
    }

    // The site items' captions of a player menu's site sub-menu.
    QStringList SiteItems(QMenu *holder, const char *name)
    {
        // A separator shows as "-"; when no sub-menu has that name the list is empty.
        QStringList captions;
        if (QMenu *sites = holder->findChild<QMenu *>(QString::fromLatin1(name)))
            for (QAction *a : sites->actions())
                captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return captions;
    }

    TestDir m_runtime, m_home, m_work;
    ScopedEnvironment m_env;
    std::unique_ptr<TApp_MEDIAPlayer> window;
};

TEST_F(PlayerSearchTest, SettingsReadAndWriteTheSites)
{
    const QString source = m_work.Write(
        QStringLiteral("in.ini"),
        S("[SEARCHLIST]\r\n&One\thttp://one.example/?q=\t\r\n音楽 \"x\"\thttp://two.example/w/\t&end\r\n"
          "[SEARCH]\r\nIndex=99\r\n").toUtf8());
    {
        TMyIniFile in(source);
        window->LoadSettings(in);
    }
    // The saved text doubles the quotes of a caption that contains them, and the index of 99, past
    // the two sites, is read as 1, the last one.
    EXPECT_EQ(SearchList().SaveToText(), S("&One\thttp://one.example/?q=\t\r\n音楽 \"\"x\"\"\thttp://two.example/w/\t&end"));
    EXPECT_EQ(SearchList().CurrentIndex(), 1);
    // Each site menu lists the captions as given, then a separator and the edit item.
    const QStringList shown{S("&One"), S("音楽 \"x\""), S("-"), S("検索サイト編集")};
    EXPECT_EQ(SiteItems(window->mnuMain, "mniSearch_SelectSite"), shown);
    EXPECT_EQ(SiteItems(window->mnuPopup, "mniPSearch_SelectSite"), shown);

    // Deleting site 0 moves the current site from 1 down to 0, which is what is then written; the
    // -5 default shows the key was written.
    SearchList().Delete(0);
    TMyIniFile out(m_work.Path(QStringLiteral("out.ini")));
    window->SaveSettings(out);
    TMyWStrings lines;
    out.ReadSectionLines(QStringLiteral("SEARCHLIST"), lines);
    EXPECT_EQ(lines.ToStringList(), QStringList{S("音楽 \"x\"\thttp://two.example/w/\t&end")});
    EXPECT_EQ(out.ReadInteger(QStringLiteral("SEARCH"), QStringLiteral("Index"), -5), 0);
}

TEST_F(PlayerSearchTest, ThePanelTakesAnotherPlayersListAndAChosenSite)
{
    TMySearchList other;
    other.Clear();
    other.Add(S("\"Q\" & $"), S("http://q.example/?q="), QString());
    other.Add(S("R"), S("http://r.example/?q="), S("&x"));
    // A list message from the panel replaces the whole list and rebuilds the site menus; the next
    // message picks the current site by index.
    window->MyMessagePanel1TextChange(nullptr, SearchListChangeText(777, SearchListMessageValue(other.SaveToText())));
    EXPECT_EQ(SearchList().SaveToText(), other.SaveToText());
    EXPECT_EQ(SiteItems(window->mnuMain, "mniSearch_SelectSite"),
              (QStringList{S("\"Q\" & $"), S("R"), S("-"), S("検索サイト編集")}));
    window->MyMessagePanel1TextChange(nullptr, SearchIndexText(777, 1));
    EXPECT_EQ(SearchList().CurrentIndex(), 1);

    // Chosen in the player's own menu.
    window->mnuPopup->findChild<QMenu *>(QStringLiteral("mniPSearch_SelectSite"))->actions().at(0)->trigger();
    EXPECT_EQ(SearchList().CurrentIndex(), 0);
}

TEST_F(PlayerSearchTest, SearchButtonsShowThePlaylistWindowsMenus)
{
    const struct {
        const char16_t *button;
        const char *menu;  // the button's own menu; each also gets a right-button menu
    } cases[] = {
        {u"btnToolSearch", "mnuSearch"},
        {u"btnToolSearch_SelectSite", "mnuSearch_SelectSite"},
        {u"btnToolSearch_Artist", nullptr},
    };
    // Before the playlist window exists no search button has a menu or a custom context menu.
    for (const auto &c : cases) {
        QToolButton *button = window->ToolButton(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->menu(), nullptr);
        EXPECT_NE(button->contextMenuPolicy(), Qt::CustomContextMenu);
    }
    TApp_MEDIAPlaylist *list = window->PlaylistWindow();
    // Once the playlist window exists, each button shows that window's menu of that name, or none
    // for the artist button, and every one gets a custom context menu.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu ? c.menu : "none");
        QToolButton *button = window->ToolButton(c.button);
        EXPECT_EQ(button->menu(), c.menu ? list->findChild<QMenu *>(QString::fromLatin1(c.menu)) : nullptr);
        EXPECT_EQ(button->contextMenuPolicy(), Qt::CustomContextMenu);
    }
    ASSERT_NE(list->mnuSearch, nullptr);
    EXPECT_EQ(list->mnuSearch->actions().size(), 8);  // six searches, a separator, the site menu
    EXPECT_EQ(list->mnuSearch_SelectSite->actions().size(), 8);
}

} // namespace
