// The playlist window's web searches: each of the six looks up its field of the playing media or
// of the cursor row's file on the current site, is enabled only while that field is not empty,
// and the site menus of the window select the site.

#include "engine/dsplaylist.h"
#include "platform/process.h"
#include "playlist/mediaplaylist.h"
#include "shellint/mysearchlist.h"
#include "support/tempdir.h"
#include "support/testapp.h"
#include "tags/id3fixtures.h"

#include "fakeplayer.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

// Gtest uses this overload to print a QString in a failure message, so a mismatch shows the text
// in double quotes instead of raw bytes.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Makes the non-ASCII titles and names below from UTF-8 literals, so they compare as text with
// what the window reads back.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Builds an ID3v2.3 text frame whose body is the UTF-16 little-endian byte order mark followed by
// the text. The tagged file's title, artist and composer are all written this way.
QByteArray TextFrame(const char *id, const QString &text)
{
    return id3::Frame23(id, id3::Text(1, QByteArray("\xff\xfe") + id3::Utf16Le(text)));
}

// Row 0 is a tagged file with a title, an artist and a composer but no album or conductor. Row 1
// is an untagged file. The fake player also has tags for the playing media, and every address the
// window opens is collected in opened rather than shown.
class PlaylistSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables point at temporary directories, so the search list and other saved state
        // stay out of the user's own.
        m_env.SetPath("XDG_RUNTIME_DIR", m_runtime.Root());
        m_env.SetPath("TAVIO_HOME", m_dir.Root());
        EnsureApplication("playlist_playlistsearch_test");
        // The opener reports success, so the window treats each open as done, and it only records
        // the address.
        platform::SetDesktopOpener([this](const QString &address) {
            opened << address;
            return true;
        });
        // The site list is reset here and again in TearDown, so a site chosen or deleted by one
        // test does not carry into the next.
        SearchList().ResetToDefaults();
        // The title has double quotes and the artist an ampersand. The cases below expect both
        // appended unchanged after the site prefix.
        const QString tagged = m_dir.Write(
            QStringLiteral("tagged.mp3"),
            id3::Tag(3, id3::Cat({TextFrame("TIT2", S("曲 \"1\"")), TextFrame("TPE1", S("A b&c")),
                                  TextFrame("TCOM", S("作曲家"))})) + id3::Audio());
        const QString plain = m_dir.Write(QStringLiteral("plain name.mp3"), id3::Audio());
        for (const QString &path : {tagged, plain})
            player.Playlist()->AddObject(path, player.Playlist()->CreateTagFor(path));
        // Going by the cases below, slot 0 is the title, 2 the album, 3 the writer and 5 the
        // conductor. The empty slot 1 (artist) must leave that search disabled.
        player.playingTags = {S("Playing"), QString(), S("Album X"), S("W"), QString(), S("C d")};
        // The window is built after both rows are in the playlist, so it starts with them.
        window = std::make_unique<TApp_MEDIAPlaylist>(&player);
    }
    void TearDown() override
    {
        window.reset();
        platform::SetDesktopOpener({});
        SearchList().ResetToDefaults();
    }

    TestDir m_runtime, m_dir;
    ScopedEnvironment m_env;
    FakePlayer player;
    std::unique_ptr<TApp_MEDIAPlaylist> window;
    QStringList opened;
};

TEST_F(PlaylistSearchTest, EachSearchLooksUpItsFieldOnTheCurrentSite)
{
    // A site other than the first is chosen, so a search that used any other site would produce a
    // different address. The check after the loop shows that no search changes the choice.
    SearchList().SetCurrentIndex(4);
    const QString site = SearchList().Prefix(4);
    struct Case {
        bool playing;
        int row;
        const char16_t *command;
        const char *text;  // nullptr: disabled, nothing opened
    };
    // With playing false, row 0's tags are used, so album and conductor are off. Row 1 has no tag,
    // so its title comes from the file name without its extension. With playing true, the row does
    // not matter: row 1 still searches the playing media's conductor "C d".
    const Case cases[] = {
        {false, 0, u"Action_SearchTitle", "曲 \"1\""},
        {false, 0, u"Action_SearchArtist", "A b&c"},
        {false, 0, u"Action_SearchAlbum", nullptr},
        {false, 0, u"Action_SearchComposer", "作曲家"},
        {false, 0, u"Action_SearchConductor", nullptr},
        {false, 1, u"Action_SearchTitle", "plain name"},  // no tag: the file's name
        {false, 1, u"Action_SearchArtist", nullptr},
        {true, 0, u"Action_SearchTitle", "Playing"},
        {true, 0, u"Action_SearchArtist", nullptr},
        {true, 0, u"Action_SearchAlbum", "Album X"},
        {true, 0, u"Action_SearchWriter", "W"},
        {true, 1, u"Action_SearchConductor", "C d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.command).toStdString() + " row " + std::to_string(c.row) +
                     (c.playing ? " playing" : ""));
        player.targetsPlaying = c.playing;
        window->SelectRows(c.row, c.row);
        // The popup handler runs before each check, because the enabled states are checked as they
        // stand after it.
        window->mnuPlayListPopup();
        EXPECT_EQ(window->Command(c.command)->isEnabled(), c.text != nullptr);
        // Cleared before every run, so a disabled command is also shown to open nothing.
        opened.clear();
        window->Execute(c.command);
        // The address is the site's prefix followed by the raw text, for example the prefix of
        // site 4 followed by "A b&c".
        EXPECT_EQ(opened, c.text ? QStringList{site + S(c.text)} : QStringList());
    }
    EXPECT_EQ(SearchList().CurrentIndex(), 4);
}

TEST_F(PlaylistSearchTest, TheSiteMenusSelectTheSite)
{
    // The context menu's copy of the site menu is found by its object name. The main menu's copy
    // is a member.
    QMenu *inContext = window->mnuPlayList->findChild<QMenu *>(QStringLiteral("mniSearch_SelectSite"));
    ASSERT_NE(inContext, nullptr);
    for (QMenu *menu : {inContext, window->mnuSearch_SelectSite}) {
        // Eight entries means six sites, one separator and the editor item.
        ASSERT_EQ(menu->actions().size(), 8);  // six sites, a separator, the editor
        EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("検索サイト編集"));
    }
    // Choosing the fourth site in the main menu must be seen in the context menu as well.
    window->mnuSearch_SelectSite->actions().at(3)->trigger();
    EXPECT_EQ(SearchList().CurrentIndex(), 3);
    // The menus are refreshed when about to be shown. The current site is then checked and set in
    // bold.
    Q_EMIT inContext->aboutToShow();
    EXPECT_TRUE(inContext->actions().at(3)->isChecked());
    EXPECT_TRUE(inContext->actions().at(3)->font().bold());

    // After a site is deleted, the menu under mnuSearch has seven entries: five sites, the
    // separator and the editor.
    SearchList().Delete(0);
    EXPECT_EQ(window->mnuSearch->findChild<QMenu *>(QStringLiteral("mniSearch_SelectSite"))->actions().size(), 7);
}

} // namespace
