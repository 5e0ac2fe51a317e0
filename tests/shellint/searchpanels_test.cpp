// The web search site list between processes: other processes' panels decode the list the
// player sends to the same sites, and a chosen site reaches every panel but the sender's.

#include "shellint/mysearchlist.h"
#include "shellint/searchmenus.h"

#include "support/peerprocess.h"
#include "support/tempdir.h"
#include "support/testapp.h"
#include "widgets/mymessagepanel.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class SearchPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.SetPath("XDG_RUNTIME_DIR", m_runtime.Root());
        EnsureTestApp();
        m_owner = std::make_unique<QWidget>();
        m_own = std::make_unique<TMyMessagePanel>(m_owner.get(), QStringLiteral("TApp_MEDIAPlayer"));
        m_own->OnTextChange = [this](TMyMessagePanel *, const QString &text) { ownTexts << text; };
        ASSERT_NE(m_own->Handle(), 0);
    }
    void TearDown() override { SearchList().ResetToDefaults(); }

    // A peer's list after the next text it handled: its "SITE" lines and "INDEX <i>".
    static QStringList NextList(Peer &peer)
    {
        if (!peer.Expect(QStringLiteral("DONE")))
            return {QStringLiteral("no answer")};
        const QStringList all = peer.Lines();
        qsizetype start = all.size() - 1;
        while (start > 0 && !all[start - 1].startsWith(QLatin1String("COUNT ")))
            --start;
        return all.mid(start, all.size() - 1 - start);
    }
    // What the peer prints for this process's list.
    static QStringList Expected(const TMySearchList &list, int index)
    {
        QStringList lines;
        for (int i = 0; i < list.Count(); ++i)
            lines << QStringLiteral("SITE ") + list.Title(i) + u'\t' + list.Prefix(i) + u'\t' + list.Suffix(i);
        lines << QStringLiteral("INDEX %1").arg(index);
        return lines;
    }

    TestDir m_runtime;
    ScopedEnvironment m_env;
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<TMyMessagePanel> m_own;
    QStringList ownTexts;
};

TEST_F(SearchPanelsTest, PeersDecodeTheListToTheSameSites)
{
    Peer a(QStringLiteral(TAVIO_SEARCH_PEER), {QStringLiteral("TApp_MediaProperty")});
    Peer b(QStringLiteral(TAVIO_SEARCH_PEER), {QStringLiteral("TApp_MediaProperty")});
    ASSERT_NE(a.OpenPanel(), 0);
    ASSERT_NE(b.OpenPanel(), 0);

    // Titles and addresses that must come through unchanged: quotes (also two in a row, also in
    // the addresses), "&", "$" and "$" followed by hexadecimal digits, "%", "+", blanks, tabs
    // turned blank, and characters windows-932 cannot hold.
    TMySearchList &list = SearchList();
    list.BeginUpdate();
    list.Clear();
    list.Add(S("\"Live\" & \"\"Rare\"\" $5 %20 +1"), S("http://a.example/?q=\"\""), S("&x=\"y\""));
    list.Add(S("音楽 😀 한국어 ♫ $0041"), S("http://b.example/wiki/"), S("  "));
    list.Add(S("Ti\ttle"), S("http://c.example/$"), QString());
    list.EndUpdate();
    list.Changed();  // a change: peers start with the defaults
    BroadcastSearchList(m_own->Handle());

    EXPECT_EQ(NextList(a), Expected(list, 0));
    EXPECT_EQ(NextList(b), Expected(list, 0));
    EXPECT_TRUE(ownTexts.isEmpty()) << ownTexts.join(u'|').toStdString();
}

TEST_F(SearchPanelsTest, AChosenSiteReachesEveryPanelButTheSenders)
{
    Peer a(QStringLiteral(TAVIO_SEARCH_PEER), {QStringLiteral("TApp_MediaProperty")});
    Peer b(QStringLiteral(TAVIO_SEARCH_PEER), {QStringLiteral("TApp_MEDIAPlayer")});
    const platform::PanelHandle aPanel = a.OpenPanel();
    ASSERT_NE(aPanel, 0);
    ASSERT_NE(b.OpenPanel(), 0);
    const TMySearchList defaults;

    // Chosen in this process's site menu: this list and the peers take it, this panel is not told.
    SelectSearchSite(m_own->Handle(), 4);
    EXPECT_EQ(SearchList().CurrentIndex(), 4);
    EXPECT_EQ(NextList(a), Expected(defaults, 4));
    EXPECT_EQ(NextList(b), Expected(defaults, 4));
    EXPECT_TRUE(ownTexts.isEmpty());

    // Sent for another process's panel: that one is skipped, this one gets it.
    BroadcastSearchIndex(aPanel, 2);
    EXPECT_EQ(NextList(b), Expected(defaults, 2));
    EXPECT_EQ(ownTexts, QStringList{QStringLiteral("/FROM:%1 /SEARCHINDEX:2").arg(aPanel)});
    EXPECT_FALSE(a.Expect(QStringLiteral("COUNT "), 300));
}

} // namespace
