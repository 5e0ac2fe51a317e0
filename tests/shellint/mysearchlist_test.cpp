// The web search sites: the list's operations and current site, the text form and the message
// value that carry it to other processes, the searches through a recorded desktop opener, and the
// settings file's sections.

#include "shellint/mysearchlist.h"

#include "custom/myinifile.h"
#include "lists/myparam.h"
#include "platform/process.h"
#include "shellint/searchsettings.h"
#include "support/tempdir.h"
#include "widgets/paneltexts.h"

#include <gtest/gtest.h>

#include <functional>

// Lets GoogleTest print QString values in failure messages as quoted UTF-8, not as raw bytes.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Turns UTF-8 literals into QString, so the expectations with Japanese, emoji or accented text
// compare as text.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// "title|prefix|suffix" per site, ";"-joined, and the current index: what a case expects.
QString Sites(const TMySearchList &list)
{
    // One entry per site. For A, B, C with the current site at 2, this gives "A|a|;B|b|;C|c| @2".
    // An empty list joins to nothing, which gives " @-1".
    QStringList sites;
    for (int i = 0; i < list.Count(); ++i)
        sites << list.Title(i) + u'|' + list.Prefix(i) + u'|' + list.Suffix(i);
    return sites.join(u';') + QStringLiteral(" @%1").arg(list.CurrentIndex());
}

// Three sites A, B, C with the given current one.
void FillABC(TMySearchList &list, int current)
{
    // A freshly made list already holds the default sites, as the reset and SearchCurrent checks
    // show. Clearing first makes A, B, C the only sites.
    list.Clear();
    list.Add(QStringLiteral("A"), QStringLiteral("a"), QString());
    list.Add(QStringLiteral("B"), QStringLiteral("b"), QString());
    list.Add(QStringLiteral("C"), QStringLiteral("c"), QString());
    // Set after the adds, because the first Add to an empty list makes that site current at 0.
    list.SetCurrentIndex(current);
}

TEST(SearchList, OperationsKeepTheCurrentSite)
{
    struct Case {
        const char *name;
        int current;
        std::function<void(TMySearchList &)> op;
        const char *expected;
    };
    // Each case traces the current index. Deleting site 0 while C at 2 is current moves C to 1, so
    // the same site stays current. Deleting the current site falls back to 0. Insert at -5 clamps
    // to the front, yet the index stays 1 rather than following the site.
    const Case cases[] = {
        {"delete the current site: the first is current", 2, [](TMySearchList &l) { l.Delete(2); }, "A|a|;B|b| @0"},
        {"delete before the current one: the same site", 2, [](TMySearchList &l) { l.Delete(0); }, "B|b|;C|c| @1"},
        {"delete after it", 0, [](TMySearchList &l) { l.Delete(1); }, "A|a|;C|c| @0"},
        {"delete out of range", 1, [](TMySearchList &l) { l.Delete(3); }, "A|a|;B|b|;C|c| @1"},
        {"delete every site", 1, [](TMySearchList &l) { l.Delete(0); l.Delete(0); l.Delete(0); }, " @-1"},
        {"add to an emptied list: it is current", 0,
         [](TMySearchList &l) { l.Clear(); l.Add(QStringLiteral("N"), QStringLiteral("n"), QStringLiteral("s")); },
         "N|n|s @0"},
        {"move keeps the number", 0, [](TMySearchList &l) { l.Move(0, 2); }, "B|b|;C|c|;A|a| @0"},
        {"move out of range", 0, [](TMySearchList &l) { l.Move(0, 3); }, "A|a|;B|b|;C|c| @0"},
        {"insert clamps", 1, [](TMySearchList &l) { l.Insert(-5, QStringLiteral("X"), QStringLiteral("x"), QString()); },
         "X|x|;A|a|;B|b|;C|c| @1"},
        {"current index out of range is not taken", 1, [](TMySearchList &l) { l.SetCurrentIndex(3); },
         "A|a|;B|b|;C|c| @1"},
        {"tabs and line breaks become blanks", 0, [](TMySearchList &l) { l.SetTitle(1, QStringLiteral("x\ty\r\nz")); },
         "A|a|;x y  z|b|;C|c| @0"},
        {"reset", 2, [](TMySearchList &l) { l.ResetToDefaults(); }, nullptr},
    };
    // Each case starts from a fresh list, so no case sees another's changes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMySearchList list;
        FillABC(list, c.current);
        c.op(list);
        // A null expectation marks the reset case, which is checked against the default sites
        // below instead of a fixed string.
        if (c.expected) {
            EXPECT_EQ(Sites(list), S(c.expected));
            continue;
        }
        const QStringList titles = list.Titles.ToStringList();
        EXPECT_EQ(titles, (QStringList{S("&Google"), S("&Yahoo!"), S("&Bing"), S("Ama&zon"), S("&Wikipedia"),
                                       S("&YouTube")}));
        EXPECT_EQ(list.CurrentIndex(), 0);
        EXPECT_TRUE(list.Prefix(0).endsWith(QLatin1String("/search?q=")));
        EXPECT_TRUE(list.Prefix(3).endsWith(QLatin1String("/gp/search?field-keywords=")));
        EXPECT_TRUE(list.Prefix(4).endsWith(QLatin1String("/wiki/")));
        EXPECT_TRUE(list.Prefix(5).endsWith(QLatin1String("/results?search_query=")));
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_TRUE(list.Prefix(i).startsWith(QLatin1String("http://"))) << i;
    }
}

// Counts the two signals around each change. Loading the list's own text, changing only the
// current site, and the deleted site inside an update block all leave the count at 1.
TEST(SearchList, ChangeEventsComeOncePerChangeAndNotForTheSameList)
{
    TMySearchList list;
    int changing = 0, changed = 0;
    QObject::connect(&list, &TMySearchList::changing, [&] { ++changing; });
    // Each changed must follow exactly one changing, so the two signals stay paired one to one.
    QObject::connect(&list, &TMySearchList::changed, [&] { EXPECT_EQ(changing, changed + 1); ++changed; });
    list.ResetToDefaults();
    EXPECT_EQ(changed, 1);
    // Loading the text the list itself saved brings the same sites, and the count afterwards shows
    // it raised no change.
    list.LoadFromText(list.SaveToText());  // what an echo of the list brings
    list.SetCurrentIndex(3);
    EXPECT_EQ(changed, 1);
    // The deletion inside this Begin/End pair leaves the count unchanged. The extra EndUpdate must
    // not leave the update count wrong, or the plain Delete below would not report.
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate();
    list.EndUpdate();  // never below 0
    EXPECT_EQ(changed, 1);
    // Outside any update block, a single deletion raises exactly one change.
    list.Delete(0);
    EXPECT_EQ(changed, 2);
}

// Sites whose texts the text form and the message must carry unchanged: quotes in every field
// (two in a row too), "&", "$", "%", "+", blanks and characters outside windows-932.
void FillAwkward(TMySearchList &list)
{
    list.Clear();
    // Quotes, "&", "$", "%", "+", blanks and non-Japanese characters all appear, in title, prefix
    // and suffix.
    list.Add(S("\"Quoted\" & $5 %41+"), S("http://h.example/?q=\"\""), S("\"&lang=ja"));
    list.Add(S("音楽 😀 한국어 ♫"), S("http://h.example/w/"), S("  "));
    list.Add(S("$0041"), S("http://h.example/$"), QString());
    list.SetCurrentIndex(1);
}

TEST(SearchList, MessageValueCarriesTheListToAPeer)
{
    TMySearchList sent;
    FillAwkward(sent);
    const QString value = SearchListMessageValue(sent.SaveToText());
    // The value may hold only letters, digits and these punctuation marks, so it travels as one
    // word in the option text.
    for (QChar c : value)
        EXPECT_TRUE(c.isLetterOrNumber() || QStringView(u"!$'()*-.@_+%").contains(c)) << value.toStdString();
    EXPECT_TRUE(value.contains(QLatin1String("%09")));       // tab
    EXPECT_TRUE(value.contains(QLatin1String("$d83d$de00"))); // escaped outside windows-932

    // The way the player sends it, and a receiver's decoder.
    const TMyParam param(SearchListChangeText(42, value));
    // The receiver starts with the defaults and its own current site 2, which the message must not
    // overwrite.
    TMySearchList received;
    received.SetCurrentIndex(2);
    int handled = 0;
    // The message also carries a /FROM option; exactly one option, the site list, is handled.
    for (const TMyParamOption &o : param.Options)
        handled += HandleSearchListWord(o, received) ? 1 : 0;
    EXPECT_EQ(handled, 1);
    // Only the part before "@" is compared, because the current index is not sent with the list.
    EXPECT_EQ(Sites(received).section(u'@', 0, 0), Sites(sent).section(u'@', 0, 0));
    EXPECT_EQ(received.CurrentIndex(), 2);  // the receiver's own current site stays

    for (const TMyParamOption &o : TMyParam(SearchIndexText(42, 1)).Options)
        HandleSearchListWord(o, received);
    EXPECT_EQ(received.CurrentIndex(), 1);
    // Index 7 names no site, "x" is no number, and the last text has no value. None of them may
    // move the current site.
    for (const QString &junk : {SearchIndexText(42, 7), QStringLiteral("/FROM:42 /SEARCHINDEX:x"),
                                QStringLiteral("/FROM:42 /SEARCHINDEX")}) {
        for (const TMyParamOption &o : TMyParam(junk).Options)
            HandleSearchListWord(o, received);
        EXPECT_EQ(received.CurrentIndex(), 1) << junk.toStdString();  // no such site
    }
}

// Undecodable escapes stay as typed. For example, "$0041$" reads "$0041" as 'A' and keeps the lone
// "$". "%4" lacks its second digit and stays as is, and "+" becomes a blank.
TEST(SearchList, MalformedMessageValuesDecodeAsTheyStand)
{
    const struct {
        const char *value;
        const char *text;
    } cases[] = {
        {"a+b", "a b"}, {"%41%42", "AB"}, {"%4", "%4"}, {"%zz1", "%zz1"}, {"50%", "50%"}, {"$0041$", "A$"},
        {"%", "%"}, {"", ""}, {"é", "é"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchListFromMessageValue(S(c.value)), S(c.text)) << c.value;
}

TEST(SearchList, SearchOpensPrefixTextAndSuffix)
{
    QStringList opened;
    // Records each address instead of opening it. Search reports success from this return value.
    platform::SetDesktopOpener([&](const QString &address) {
        opened << address;
        return true;
    });
    struct Case {
        const char *name;
        int index;
        bool keepCurrent;
        const char *text;
        const char *address;  // nullptr: nothing opened
        int current;
    };
    // The list holds the six defaults plus "S", so index 6 is the added site and 7 is past the
    // end. The address is prefix, text and suffix joined with no escaping of the text.
    const Case cases[] = {
        {"first default site, text unchanged", 0, false, "a b&c", "http://web.example.com/search?q=a b&c", 0},
        {"another site becomes current", 4, false, "曲 \"x\"", "http://ja.wiki.example.org/wiki/曲 \"x\"", 4},
        {"with Shift the current site stays", 5, true, "x", "http://video.example.com/results?search_query=x", 0},
        {"suffix follows the text", 6, false, "t", "http://s.example/?q=t&x=\"1\"", 6},
        {"out of range", 7, false, "t", nullptr, 0},
        {"negative", -1, false, "t", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMySearchList list;
        list.Add(QStringLiteral("S"), QStringLiteral("http://s.example/?q="), QStringLiteral("&x=\"1\""));
        opened.clear();
        // Search returns true only when an address was opened.
        EXPECT_EQ(list.Search(S(c.text), c.index, c.keepCurrent), c.address != nullptr);
        EXPECT_EQ(opened, c.address ? QStringList{S(c.address)} : QStringList());
        EXPECT_EQ(list.CurrentIndex(), c.current);
    }
    // The default list with current site 2, so SearchCurrent uses the third default's prefix.
    TMySearchList list;
    list.SetCurrentIndex(2);
    opened.clear();
    list.SearchCurrent(QStringLiteral("z"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://find.example.net/search?q=z")});
    list.Clear();
    // With no sites there is no current one, so nothing opens and the call fails.
    EXPECT_FALSE(list.SearchCurrent(QStringLiteral("z")));
    // The opener captures the local list by reference; clearing it stops later tests from writing
    // into it after this test ends.
    platform::SetDesktopOpener({});
}

// Each [SEARCHLIST] line is title, tab, prefix, tab, suffix. Index=99 with three sites clamps to
// 2, and -4 clamps to 0.
TEST(SearchList, SettingsSections)
{
    struct Case {
        const char *name;
        const char *file;
        const char *expected;  // nullptr: the defaults, unchanged
    };
    const Case cases[] = {
        {"index clamped into the list", "[SEARCHLIST]\r\nA\ta\t\r\nB\tb\t\r\nC\tc\t\r\n[SEARCH]\r\nIndex=99\r\n",
         "A|a|;B|b|;C|c| @2"},
        {"negative index", "[SEARCHLIST]\r\nA\ta\r\nB\tb\r\n[SEARCH]\r\nIndex=-4\r\n", "A|a|;B|b| @0"},
        {"no index", "[SEARCHLIST]\r\nA\ta\r\nB\tb\r\n", "A|a|;B|b| @0"},
        {"title and prefix trimmed, suffix as it is, a fourth field dropped",
         "[SEARCHLIST]\r\n  A \t a \t s \tmore\r\n[SEARCH]\r\nIndex=0\r\n", "A|a| s  @0"},
        {"a site without title or prefix is passed over", "[SEARCHLIST]\r\n\ta\t\r\nB\t \tx\r\nC\r\nD\td\r\n",
         "D|d| @0"},
        {"an empty section empties the list", "[SEARCHLIST]\r\n[SEARCH]\r\nIndex=2\r\n", " @-1"},
        {"no section keeps the list", "[SEARCH]\r\nIndex=2\r\n", nullptr},
    };
    // One folder serves every case; each case writes s.ini anew.
    TestDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMySearchList list;
        TMyIniFile ini(dir.Write(QStringLiteral("s.ini"), c.file));
        LoadSearchSites(ini, list);
        // A fresh list supplies the defaults that the "no section" case must keep.
        TMySearchList defaults;
        EXPECT_EQ(Sites(list), c.expected ? S(c.expected) : Sites(defaults));
    }
}

TEST(SearchList, SettingsKeepWhatWasSaved)
{
    TestDir dir;
    const QString file = dir.Path(QStringLiteral("s.ini"));
    // The second pass saves an emptied list. Loading it must give an empty list, not the defaults,
    // since an empty section empties the list.
    for (int emptied = 0; emptied < 2; ++emptied) {
        TMySearchList saved;
        FillAwkward(saved);
        if (emptied)
            saved.Clear();
        {
            TMyIniFile ini(file);
            SaveSearchSites(ini, saved);
            ASSERT_TRUE(ini.UpdateFile());
        }
        TMySearchList loaded;
        TMyIniFile ini(file);
        LoadSearchSites(ini, loaded);
        EXPECT_EQ(Sites(loaded), Sites(saved)) << emptied;
    }
}

} // namespace
