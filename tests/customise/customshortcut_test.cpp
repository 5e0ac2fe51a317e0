// The shortcut page (offscreen): each operation changes the live tables at once, refreshes its
// rows and captions and tells the command list; the resets and replacements ask first.
#include "custom/keybindings.h"
#include "customise/bindinggrid.h"
#include "customise/customshortcut.h"
#include "support/testapp.h"
#include "widgets/appinfo.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// gtest finds this printer by argument-dependent lookup, so it sits outside the anonymous
// namespace. Failed QString comparisons then print readable quoted text.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// These are the codes of 'A' and space. In the key grid, Space is row 10 and A is row 11, as the
// drops and menu calls below use.
constexpr quint16 kA = 65, kSpace = 32;

class ShortCutPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApp(); }

    // The live tables are reset before the page is built, so its grids start from the defaults
    // every test expects, whatever an earlier test changed.
    void SetUp() override
    {
        KeyBindings() = DefaultKeyBindings();
        GestureBindings() = DefaultGestureBindings();
        SetMsgBoxAnswerer([this](const QString &text, const QString &, int) {
            questions << text;
            return answer;
        });
        page = std::make_unique<TApp_CustomShortCut>();
        // Counts one signal per change. One set and two drops give 3, and a test can check that
        // nothing fired twice.
        QObject::connect(page.get(), &TApp_CustomShortCut::bindingsChanged, [this] { ++changes; });
    }

    // The page goes first, then the answerer, and the tables are restored so the next suite sees
    // defaults.
    void TearDown() override
    {
        page.reset();
        SetMsgBoxAnswerer({});
        KeyBindings() = DefaultKeyBindings();
        GestureBindings() = DefaultGestureBindings();
    }

    // The key column of a command's row and the command column of a key's row.
    QString CommandKeys(const char *name) const
    {
        for (int row = 0; row < page->celCommand->topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = page->celCommand->topLevelItem(row);
            if (item->data(0, Qt::UserRole).toString() == S(name))
                return item->text(2);
        }
        return S("(no row)");
    }
    QString KeyCommand(int keyRow) const { return page->celShortCutKey->topLevelItem(keyRow)->text(1); }

    std::unique_ptr<TApp_CustomShortCut> page;
    QStringList questions;
    int answer = IDYES;
    int changes = 0;
};

TEST_F(ShortCutPageTest, RowsOfTheGrids)
{
    EXPECT_EQ(page->celCommand->topLevelItemCount(), 112);  // ActionList_Main after actSpc
    EXPECT_EQ(page->celCommand->topLevelItem(0)->text(1), S("開く(O)..."));
    EXPECT_EQ(CommandKeys("actPlay_PlayPause"), S("[ｽﾍﾟｰｽ] [ｼﾞｪｽﾁｬ ↑]"));
    EXPECT_EQ(page->celShortCutKey->topLevelItemCount(), 62);
    EXPECT_EQ(KeyCommand(10), S("再生/再生/一時停止(P)"));
    EXPECT_EQ(page->celGesture->topLevelItem(3)->text(1), S("再生/次へ(N)"));
    EXPECT_EQ(page->pagShortCut->currentIndex(), 0);
}

// Setting keys and slots: by the buttons, by a drop either way, and captions that follow.
TEST_F(ShortCutPageTest, SetsActAtOnceAndCaptionsFollow)
{
    ASSERT_TRUE(page->SelectKey(kA));
    // A has no command, so the hint is empty until a command is chosen.
    EXPECT_EQ(page->lblHint->text(), QString()) << "the key has no command";
    ASSERT_TRUE(page->SelectCommand(u"actZoom_FullScreen"));
    EXPECT_EQ(page->actShortCutKey_Set->text(), S("[A] に ズーム/フルスクリーン(F) をセット(&S)"));
    EXPECT_EQ(page->actCommand_KeyAdd->text(), S("ズーム/フルスクリーン(F) のキーに [A] を追加(&A)"));
    EXPECT_EQ(page->actShortCutKey_Delete->text(), S("キーのコマンドを削除(&R)"));
    EXPECT_FALSE(page->actShortCutKey_Delete->isEnabled());
    EXPECT_EQ(page->lblHint->text(), S("フルスクリーンモード"));
    // actList_Del has no status tip of its own, so the hint falls back to the command's category
    // and caption.
    page->SelectCommand(u"actList_Del");
    EXPECT_EQ(page->lblHint->text(), S("リスト/リストから削除")) << "no hint of its own";
    page->SelectCommand(u"actZoom_FullScreen");

    page->actShortCutKey_Set->trigger();
    EXPECT_EQ(BoundCommand(KeyBindings(), kA), S("actZoom_FullScreen"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(CommandKeys("actZoom_FullScreen"), S("[A]"));
    EXPECT_EQ(KeyCommand(11), S("ズーム/フルスクリーン(F)"));
    // Set is disabled because A already holds this exact command.
    EXPECT_FALSE(page->actShortCutKey_Set->isEnabled()) << "the key holds that command already";
    EXPECT_EQ(page->actShortCutKey_Delete->text(), S("[A] のコマンドを削除(&R)"));
    EXPECT_EQ(page->actCommand_KeyDelete->text(), S("ズーム/フルスクリーン(F) のキーとジェスチャを削除(&R)"));

    // Drops: a key row onto a command row, a command row onto a slot row. A key takes one
    // command; no question is asked.
    page->DropRow(page->celShortCutKey, 10, page->celCommand, 0);  // Space onto "開く(O)..."
    EXPECT_EQ(BoundCommand(KeyBindings(), kSpace), S("Action_FileOpenFile"));
    EXPECT_EQ(KeyBindings().count({kSpace, S("actPlay_PlayPause")}), 0);
    EXPECT_EQ(CommandKeys("actPlay_PlayPause"), S("[ｼﾞｪｽﾁｬ ↑]"));
    page->DropRow(page->celCommand, 0, page->celGesture, 1);
    EXPECT_EQ(GestureBindings()[1], S("Action_FileOpenFile"));
    EXPECT_EQ(CommandKeys("Action_FileOpenFile"), S("[ｽﾍﾟｰｽ] [ｼﾞｪｽﾁｬ ↓]"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(changes, 3);
    // "追加" follows the page shown.
    page->pagShortCut->setCurrentIndex(1);
    // With the gesture page shown, "追加" names gesture slot 2 instead of the selected key.
    page->SelectSlot(2);
    EXPECT_EQ(page->actCommand_KeyAdd->text(), S("ファイル/開く(O)... のキーに [ｼﾞｪｽﾁｬ ←] を追加(&A)"));
    page->actCommand_KeyAdd->trigger();
    EXPECT_EQ(GestureBindings()[2], S("Action_FileOpenFile"));
}

// The command list's menu asks before it replaces another command; deleting a command's keys
// takes every binding of it.
TEST_F(ShortCutPageTest, MenuReplacementAsksAndDeletesTakeEverything)
{
    page->SelectCommand(u"actZoom_Up");
    answer = IDNO;
    // Space already holds play/pause, so the menu asks first. With IDNO the binding stays.
    page->AddKeyFromMenu(10);  // Space holds play/pause
    EXPECT_EQ(questions, QStringList{S("[ｽﾍﾟｰｽ] には 再生/再生/一時停止(P) がセットされています\r置き換えますか")});
    EXPECT_EQ(BoundCommand(KeyBindings(), kSpace), S("actPlay_PlayPause"));
    answer = IDYES;
    page->AddKeyFromMenu(10);
    EXPECT_EQ(BoundCommand(KeyBindings(), kSpace), S("actZoom_Up"));
    questions.clear();
    // A is free, so no question is asked; the gesture slot 0 below is taken and asks again.
    page->AddKeyFromMenu(11);  // A is free: no question
    page->AddGestureFromMenu(0);
    EXPECT_EQ(questions, QStringList{S("[ｼﾞｪｽﾁｬ ↑] には 再生/再生/一時停止(P) がセットされています\r置き換えますか")});
    // A key code outside the key list must still show in the command's column and be taken by the
    // delete. Only the prefix and suffix are checked because that key's caption lies between them.
    KeyBindings().append({200, S("actZoom_Up")});  // a hand-edited key outside the list
    page->Refresh();
    EXPECT_TRUE(CommandKeys("actZoom_Up").startsWith(S("[↑] [ｽﾍﾟｰｽ] [A] ["))) << CommandKeys("actZoom_Up").toStdString();
    EXPECT_TRUE(CommandKeys("actZoom_Up").endsWith(S("] [ｼﾞｪｽﾁｬ ↑]")));
    // Deleting removes every binding of the command, both the hand-added key and gesture slot 0,
    // and then the action is disabled.
    page->actCommand_KeyDelete->trigger();
    for (const T_ShortCutAction &b : KeyBindings())
        EXPECT_NE(b.Command, S("actZoom_Up")) << b.KeyCode;
    EXPECT_NE(GestureBindings()[0], S("actZoom_Up"));
    EXPECT_EQ(CommandKeys("actZoom_Up"), QString());
    EXPECT_EQ(page->actCommand_KeyDelete->text(), S("ズーム/拡大(U) のキーとジェスチャを削除(&R)"));
    EXPECT_FALSE(page->actCommand_KeyDelete->isEnabled());
}

TEST_F(ShortCutPageTest, ResetsAskFirst)
{
    const struct {
        QAction *TApp_CustomShortCut::*action;
        const char *question;
        bool keys, gestures;
    } cases[] = {
        {&TApp_CustomShortCut::actShortCutKey_ResetAll, "すべてのショートカットキーの設定をリセットします\rよろしいですか", true, false},
        {&TApp_CustomShortCut::actGesture_ResetAll, "すべてのマウスジェスチャの設定をリセットします\rよろしいですか", false, true},
        {&TApp_CustomShortCut::actCommand_KeyResetAll,
         "すべてのショートカットキーとマウスジェスチャの設定をリセットします\rよろしいですか", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        // Each reset runs first refused, then accepted, on emptied tables. A refusal must leave
        // both tables empty, and an accepted reset restores only the tables its case names.
        for (int a : {IDNO, IDYES}) {
            KeyBindings().clear();
            GestureBindings() = {};
            questions.clear();
            answer = a;
            (page.get()->*c.action)->trigger();
            EXPECT_EQ(questions, QStringList{S(c.question)});
            const bool yes = a == IDYES;
            EXPECT_EQ(KeyBindings(), yes && c.keys ? DefaultKeyBindings() : TMyKeyBindingList());
            EXPECT_EQ(GestureBindings(), yes && c.gestures ? DefaultGestureBindings() : TMyGestureSlots());
        }
    }
}

// The hint is about the command of the grid the user turned to last.
TEST_F(ShortCutPageTest, TheHintFollowsTheGridInUse)
{
    // The focus changes below need an active window, because the hint follows the grid that has
    // focus.
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->SelectCommand(u"actList_Del");
    page->SelectKey(kSpace);
    page->celShortCutKey->setFocus();
    EXPECT_EQ(page->lblHint->text(), S("再生/再生/一時停止(P)"));
    // Back to the command list, its selection unchanged.
    page->celCommand->setFocus();
    // Waits up to 2000 ms instead of checking at once, and returns to the command list's own
    // selection once focus comes back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->lblHint->text() == S("リスト/リストから削除"); }, 2000));
}

TEST_F(ShortCutPageTest, CategoryMenuMovesToTheFirstCommand)
{
    QMenu *menu = page->mnuCommand_Category;
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->text(), S("ファイル へ移動"));
    for (QAction *a : menu->actions()) {
        if (a->text() == S("ズーム へ移動"))
            a->trigger();
    }
    QTreeWidgetItem *current = page->celCommand->currentItem();
    ASSERT_TRUE(current);
    // The Zoom entry lands on actZoom_50, the first Zoom command in list order.
    EXPECT_EQ(current->data(0, Qt::UserRole).toString(), S("actZoom_50"));
}

} // namespace
