// The menu page, made on its own with registered menus: a row per managed item, indented by
// depth; a click on a check hides or shows the item at once, the space key does not; the hint
// line; "テスト" only for popup menus; reset asks and resets the selected menu only; the
// category menu leads to a top-level item's row.
#include "customise/custommenu.h"

#include "support/testapp.h"
#include "widgets/appinfo.h"
#include "widgets/commanditem.h"
#include "widgets/menubuilder.h"
#include "widgets/menuvisibles.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each entry gives its depth before its name, and the page makes one row per entry in this order.
// Rows 0 to 6 therefore map to these seven entries, and mniPlay_Rate (depth 1) holds
// mniPlay_Rate_10 (depth 2).
constexpr TMyMenuEntry kMain[] = {
    MenuOwn(0, u"mniPlay", u"再生 (&P)"),
    MenuCmd(1, u"mniPlay_PlayPause", u"actPlay_PlayPause"),
    MenuSep(1, u"mniPlay_Line1"),
    MenuCmd(1, u"mniPlay_Rate", u"actPlay_Rate"),
    MenuCmd(2, u"mniPlay_Rate_10", u"actPlay_Rate_10"),
    MenuOwn(0, u"mniHelp", u"ヘルプ(&H)"),
    MenuCmd(1, u"mniHelp_VersionInfo", u"Action_HelpVersionInfo"),
};
// Both entries sit at depth 0, so once this menu is selected its rows read "0+…". The own item's
// status tip is added after building.
constexpr TMyMenuEntry kPopup[] = {
    MenuCmd(0, u"mniPPlay", u"actPlay_PlayPause"),
    MenuOwn(0, u"mniPOwn", u"自前(&O)"),
};

class CustomMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApp(); }
    void SetUp() override
    {
        // Commands are parented to window so they go with the fixture. Only actPlay_PlayPause gets
        // a caption and a status tip; every other command shows its own name, which is why rows
        // read "actPlay_Rate".
        const TMyCommandLookup lookup = [this](QStringView name) -> QAction * {
            auto *command = new QAction(name == u"actPlay_PlayPause" ? QStringLiteral("再生/一時停止(&P)") : name.toString(),
                                        &window);
            command->setObjectName(name.toString());
            if (name == u"actPlay_PlayPause")
                command->setStatusTip(QStringLiteral("再生と一時停止"));
            return command;
        };
        main->setObjectName(QStringLiteral("mnuMain"));
        popup->setObjectName(QStringLiteral("mnuPopup"));
        BuildMenu(main, kMain, lookup);
        BuildMenu(popup, kPopup, lookup);
        FindMenuItem(popup, u"mniPOwn")->setStatusTip(QStringLiteral("自前のヒント"));
        // With the last argument false, the first test expects actMenu_Test to be disabled for
        // this menu. The popup registered later without it has Test enabled.
        menus.RegisterMenu(QStringLiteral("メイン"), main, QStringLiteral("App_Test"), false);
        // The page is built with one menu registered, so its title panel stays hidden. A
        // registration made later, in the second test, still reaches the page's menu list.
        page = std::make_unique<TApp_CustomMenu>(&menus);
        page->resize(500, 400);
        page->show();
        // Records "caption|text" for each question and returns the current answer, so a test can
        // refuse a reset by setting answer to IDNO first.
        SetMsgBoxAnswerer([this](const QString &text, const QString &caption, int) {
            asked << caption + QLatin1Char('|') + text;
            return answer;
        });
    }
    // Drops the answerer so no later test calls a closure that captures this destroyed fixture.
    void TearDown() override { SetMsgBoxAnswerer({}); }
    // Each row becomes depth, then "+" for checked (shown) or "-", then its text. For example,
    // "1+再生/一時停止(P)" has the & stripped, and a separator gives just "1+".
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < page->lstMenu->count(); ++i) {
            const QListWidgetItem *row = page->lstMenu->item(i);
            rows << QString::number(row->data(Qt::UserRole).toInt()) + (row->checkState() == Qt::Checked ? "+" : "-") +
                        row->text();
        }
        return rows;
    }
    void ClickCheck(int row)
    {
        const QRect rect = page->lstMenu->visualItemRect(page->lstMenu->item(row));
        const int level = page->lstMenu->item(row)->data(Qt::UserRole).toInt();
        // The x offset grows by 20 px per depth, so a depth-2 row is clicked 40 px further right
        // than a depth-0 row. A real mouse click is used because the space key does not toggle.
        QTest::mouseClick(page->lstMenu->viewport(), Qt::LeftButton, {},
                          QPoint(rect.x() + 2 + 20 * level + 8, rect.center().y()));
    }

    QWidget window;
    QMenu *main = new QMenu(&window);
    QMenu *popup = new QMenu(&window);
    T_MyMenuVisibleList menus;
    // Members are destroyed in reverse order, so page goes before menus and window and never
    // outlives the list or menus it shows.
    std::unique_ptr<TApp_CustomMenu> page;
    QStringList asked;
    int answer = IDYES;
};

TEST_F(CustomMenuTest, RowsChecksAndHints)
{
    EXPECT_TRUE(page->pnlTitle->isHidden());  // one menu
    EXPECT_EQ(Rows(), (QStringList{"0+再生 (P)", "1+再生/一時停止(P)", "1+", "1+actPlay_Rate", "2+actPlay_Rate_10",
                                   "0+ヘルプ(H)", "1+Action_HelpVersionInfo"}));
    EXPECT_FALSE(page->actMenu_Test->isEnabled());  // a menu bar's menu

    // Hiding the rate holder marks only that item; its depth-2 child stays not user-hidden.
    ClickCheck(3);  // the rate holder
    EXPECT_TRUE(ItemUserHidden(FindMenuItem(main, u"mniPlay_Rate")));
    EXPECT_FALSE(ItemUserHidden(FindMenuItem(main, u"mniPlay_Rate_10")));
    ClickCheck(2);  // a separator too
    EXPECT_TRUE(ItemUserHidden(FindMenuItem(main, u"mniPlay_Line1")));
    page->lstMenu->setFocus();
    page->lstMenu->setCurrentRow(1);
    QTest::keyClick(page->lstMenu, Qt::Key_Space);  // the keyboard does not toggle
    EXPECT_FALSE(ItemUserHidden(FindMenuItem(main, u"mniPlay_PlayPause")));
    // The hook from elsewhere shows on the page.
    menus.SetItemVisible(FindMenuItem(main, u"mniPlay_Rate"), true);
    EXPECT_EQ(page->lstMenu->item(3)->checkState(), Qt::Checked);

    const struct {
        int row;
        const char *hint;
    } hints[] = {{1, "再生/再生/一時停止(P) (再生と一時停止)"}, {2, "区切り"}, {0, "再生 (P)"}, {4, "再生速度/actPlay_Rate_10"}};
    for (const auto &h : hints) {
        page->lstMenu->setCurrentRow(h.row);
        EXPECT_EQ(page->lblHint->text(), QString::fromUtf8(h.hint)) << h.row;
    }
    // The category menu leads to the top-level item's row.
    ASSERT_EQ(page->mniMoveCategory->actions().size(), 2);
    EXPECT_EQ(page->mniMoveCategory->actions()[1]->text(), QStringLiteral("ヘルプ(&H) へ移動"));
    page->mniMoveCategory->actions()[1]->trigger();
    EXPECT_EQ(page->lstMenu->currentRow(), 5);
}

TEST_F(CustomMenuTest, TestAndResetActOnTheSelectedMenuOnly)
{
    menus.RegisterMenu(QStringLiteral("ポップアップ"), popup, QStringLiteral("App_Test"));
    EXPECT_FALSE(page->pnlTitle->isHidden());
    EXPECT_EQ(page->lstSelMenu->count(), 2);
    // mniHelp is hidden in the main menu before switching, so the reset below can be shown to
    // leave that menu alone.
    menus.SetItemVisible(FindMenuItem(main, u"mniHelp"), false);
    page->lstSelMenu->setCurrentIndex(1);
    EXPECT_EQ(Rows(), (QStringList{"0+再生/一時停止(P)", "0+自前(O)"}));
    page->lstMenu->setCurrentRow(1);
    EXPECT_EQ(page->lblHint->text(), QStringLiteral("自前(O) (自前のヒント)"));
    ClickCheck(1);
    EXPECT_TRUE(ItemUserHidden(FindMenuItem(popup, u"mniPOwn")));

    ASSERT_TRUE(page->actMenu_Test->isEnabled());
    page->actMenu_Test->trigger();
    EXPECT_TRUE(popup->isVisible());
    // The test shows the popup for real, so it is closed before the reset steps.
    popup->hide();

    // A refused question must leave the hidden item hidden; only IDYES resets.
    answer = IDNO;
    page->actMenu_Reset->trigger();
    EXPECT_TRUE(ItemUserHidden(FindMenuItem(popup, u"mniPOwn")));
    answer = IDYES;
    page->actMenu_Reset->trigger();
    EXPECT_EQ(asked.last(), QStringLiteral("tavio - 確認|メニューのカスタマイズをリセットします\rよろしいですか"));
    EXPECT_FALSE(ItemUserHidden(FindMenuItem(popup, u"mniPOwn")));
    EXPECT_EQ(page->lstMenu->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(ItemUserHidden(FindMenuItem(main, u"mniHelp")));  // the other menu stays
    EXPECT_TRUE(page->isEnabled());
}

} // namespace
