// The web search sites on the screen, offscreen: the site menus follow the list and mark the
// current site, and the site list and editor windows change the list as the user asks.

#include "shellint/mysearchlist.h"
#include "shellint/searchforms.h"
#include "shellint/searchmenus.h"

#include "support/tempdir.h"
#include "support/testapp.h"
#include "widgets/appinfo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages, quoted and as UTF-8, instead of as raw
// bytes.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Each test runs with its own runtime folder; every message box is answered with `answer` and
// recorded in `boxes` as "caption:text"; the site list starts and ends at its defaults.
class SearchWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.SetPath("XDG_RUNTIME_DIR", m_runtime.Root());
        EnsureTestApp();
        // The answerer records each box and returns whatever `answer` holds at that moment, so a
        // test can set IDNO to decline the next confirmation.
        SetMsgBoxAnswerer([this](const QString &text, const QString &caption, int) {
            boxes << caption + u':' + text;
            return answer;
        });
        SearchList().ResetToDefaults();
    }
    void TearDown() override
    {
        // The answerer is removed before the fixture goes away, because the lambda captures
        // `this`.
        SetMsgBoxAnswerer(nullptr);
        SearchList().ResetToDefaults();
    }

    // The menu as "caption[*][b]" per item (checked, bold), "-" for a separator.
    static QString Shown(QMenu *menu)
    {
        // Emitting aboutToShow makes a menu that fills itself on showing rebuild from the current
        // list before its actions are read.
        Q_EMIT menu->aboutToShow();
        QStringList items;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                items << QStringLiteral("-");
            else
                items << a->text() + (a->isChecked() ? QStringLiteral("*") : QString()) +
                             (a->font().bold() ? QStringLiteral("b") : QString());
        }
        // For example, three sites with the first one current give "&A*b B C - 検索サイト編集".
        return items.join(u' ');
    }
    static void SetSites(const QStringList &titles)
    {
        TMySearchList &list = SearchList();
        list.Clear();
        for (const QString &t : titles)
            list.Add(t, QStringLiteral("http://") + t + QStringLiteral(".example/?q="), QString());
    }
    // The list window's rows, with "b" appended to the row shown in bold as the current site.
    QStringList SitesShown(TApp_SearchForm &form)
    {
        QStringList rows;
        for (int i = 0; i < form.ListBox_Search->count(); ++i)
            rows << form.ListBox_Search->item(i)->text() + (form.ListBox_Search->item(i)->font().bold() ? "b" : "");
        return rows;
    }

    TestDir m_runtime;
    ScopedEnvironment m_env;
    QStringList boxes;
    int answer = IDYES;
};

TEST_F(SearchWindowsTest, SiteMenusFollowTheListAndMarkTheCurrentSite)
{
    QMenu menu;
    menu.setObjectName(QStringLiteral("mniSearch_SelectSite"));
    QList<int> chosen;
    // The callback only records the index that was picked, so the test can check what a menu item
    // reports.
    RegisterSiteMenu(&menu, [&](int index) { chosen << index; });
    SetSites({QStringLiteral("&A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(Shown(&menu), QStringLiteral("&A*b B C - 検索サイト編集"));
    QStringList names;
    for (QAction *a : menu.actions())
        names << a->objectName();
    // Item names come from the menu's name with "__" in front, and removeDuplicates returning 0
    // shows that every name is distinct.
    EXPECT_EQ(names.first(), QStringLiteral("__mniSearch_SelectSite"));
    EXPECT_EQ(names.last(), QStringLiteral("__mniSearch_SelectSiteSiteEdit"));
    EXPECT_EQ(names.removeDuplicates(), 0);

    // Triggering the third item reports index 2 but does not make it current; the test sets the
    // current index itself on the next lines.
    menu.actions().at(2)->trigger();
    EXPECT_EQ(chosen, QList<int>{2});
    SearchList().SetCurrentIndex(2);
    EXPECT_EQ(Shown(&menu), QStringLiteral("&A B C*b - 検索サイト編集"));
    SearchList().Delete(2);  // the current one: the first is current
    EXPECT_EQ(Shown(&menu), QStringLiteral("&A*b B - 検索サイト編集"));
    SearchList().Clear();
    // An empty list leaves only the separator and the editor item.
    EXPECT_EQ(Shown(&menu), QStringLiteral("- 検索サイト編集"));
}

TEST_F(SearchWindowsTest, TheSiteListWindowEditsTheList)
{
    SetSites({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    TApp_SearchForm form;
    QString editorTitle = QStringLiteral("  ");
    // Stands in for running the editor dialog: it fills the fields and presses OK; the sample
    // label shows prefix, keyword and suffix joined.
    form.RunEditForm = [&](TApp_SearchEditForm &editor) {
        editor.Edit_UrlTitle->setText(editorTitle);
        editor.Edit_Url1->setText(QStringLiteral("http://n.example/?q="));
        editor.Edit_Url2->setText(QStringLiteral("&s=1"));
        EXPECT_EQ(editor.Label_Sample->text(), QStringLiteral("http://n.example/?q=キーワード&s=1"));
        editor.btnOK->click();
        // Without a title it stays open.
        EXPECT_EQ(editor.result(), editorTitle.trimmed().isEmpty() ? QDialog::Rejected : QDialog::Accepted);
    };
    // One digit per action (edit, delete, up, down), where 1 means enabled.
    const auto states = [&] {
        QString s;
        for (QAction *a : {form.Action_SearchEdit, form.Action_SearchDel, form.Action_ListUp, form.Action_ListDown})
            s += a->isEnabled() ? u'1' : u'0';
        return s;
    };
    EXPECT_EQ(SitesShown(form), (QStringList{"Ab", "B", "C"}));
    // With no row selected, none of the four actions is enabled.
    EXPECT_EQ(states(), QStringLiteral("0000"));

    form.Action_SearchAdd->trigger();  // without a title: refused
    // The refusal shows one box and adds no site.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("tavio:タイトルが未入力です")});
    EXPECT_EQ(SearchList().Count(), 3);
    editorTitle = QStringLiteral("\"N\" & $");
    form.Action_SearchAdd->trigger();
    EXPECT_EQ(SitesShown(form), (QStringList{"Ab", "B", "C", "\"N\" & $"}));
    EXPECT_EQ(SearchList().Suffix(3), QStringLiteral("&s=1"));

    form.ListBox_Search->setCurrentRow(1);
    // A middle row is selected, so all four actions are enabled.
    EXPECT_EQ(states(), QStringLiteral("1111"));
    editorTitle = QStringLiteral("E");
    form.Action_SearchEdit->trigger();
    EXPECT_EQ(SitesShown(form), (QStringList{"Ab", "E", "C", "\"N\" & $"}));
    EXPECT_EQ(SearchList().Prefix(1), QStringLiteral("http://n.example/?q="));

    // Moving keeps the site selected and the current mark on its row.
    form.Action_ListUp->trigger();
    // E moves to row 0 and the bold mark stays on row 0.
    EXPECT_EQ(SitesShown(form), (QStringList{"Eb", "A", "C", "\"N\" & $"}));
    EXPECT_EQ(form.ListBox_Search->currentRow(), 0);
    // "1101": up is disabled on the top row.
    EXPECT_EQ(states(), QStringLiteral("1101"));

    // A double click makes a site current.
    Q_EMIT form.ListBox_Search->itemDoubleClicked(form.ListBox_Search->item(2));
    // Double-clicking row 2 makes C current, so the bold mark moves to it.
    EXPECT_EQ(SitesShown(form), (QStringList{"E", "A", "Cb", "\"N\" & $"}));

    boxes.clear();
    form.ListBox_Search->setCurrentRow(2);
    // Declining the confirmation keeps all four sites.
    answer = IDNO;
    form.Action_SearchDel->trigger();
    EXPECT_EQ(SearchList().Count(), 4);
    answer = IDYES;
    form.Action_SearchDel->trigger();
    // Deleting the current site C makes the first row current.
    EXPECT_EQ(SitesShown(form), (QStringList{"Eb", "A", "\"N\" & $"}));
    form.Action_SearchReset->trigger();
    // A reset restores the defaults, which hold six sites.
    EXPECT_EQ(SearchList().Count(), 6);
    // Two delete confirmations (the declined one and the accepted one) and one reset confirmation;
    // the earlier refusal box was cleared before them.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("tavio - 確認:選択サイトを削除しますか"),
                                  QStringLiteral("tavio - 確認:選択サイトを削除しますか"),
                                  QStringLiteral("tavio - 確認:検索サイトの設定をリセットします。よろしいですか")}));
}

} // namespace
