// The tool bar page, made on its own with registered bars: the entries with their checks and
// texts, the layout list, and every operation acting on the live bar at once (add, check and
// uncheck, insert by dropping, delete by dropping back, move, reset after the question); the
// page opens on the bar of a given window.
#include "customise/customtoolbar.h"

#include "support/testapp.h"
#include "widgets/appinfo.h"
#include "widgets/menubuilder.h"
#include "widgets/toolbarlayouts.h"

#include <QComboBox>
#include <QLabel>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TMyToolEntry kBar[] = {
    ToolSep(u"btnSpc_0").Hidden(),
    ToolCmd(u"btnPlay_PlayPause", u"actPlay_PlayPause"),
    ToolCmd(u"btnPlay_Next", u"actPlay_Next"),
    ToolSep(u"ToolButton19"),
    ToolCmd(u"ToolButton18", u"actZoom_100").Hidden(),
};

class CustomToolBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApp(); }
    void SetUp() override
    {
        const TMyCommandLookup lookup = [](QStringView name) -> QAction * {
            auto *command = new QAction(name == u"actPlay_Next" ? QStringLiteral("次へ(&N)") : name.toString());
            command->setObjectName(name.toString());
            if (name == u"actPlay_Next")
                command->setStatusTip(QStringLiteral("次の曲"));
            return command;
        };
        for (QWidget *w : {&first, &second}) {
            auto *bar = new QToolBar(w);
            bar->setObjectName(w == &first ? QStringLiteral("ToolBar_Play") : QStringLiteral("ToolBar_Other"));
            BuildToolBar(bar, kBar, lookup, {}, QSize(25, 25));
            bars.RegisterToolBar(w == &first ? QStringLiteral("コントロールバー") : QStringLiteral("ほかのバー"), bar,
                                 QStringLiteral("App_Test"));
        }
        page = std::make_unique<TApp_CustomToolBar>(&bars);
        SetMsgBoxAnswerer([this](const QString &text, const QString &caption, int) {
            asked << caption + QLatin1Char('|') + text;
            return IDYES;
        });
    }
    void TearDown() override { SetMsgBoxAnswerer({}); }
    static QStringList Texts(QListWidget *list, bool withChecks)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << (withChecks ? (list->item(i)->checkState() == Qt::Checked ? "+" : "-") : "") + list->item(i)->text();
        return texts;
    }
    QStringList Lines() const { return bars.At(0)->Lines(); }

    QWidget first, second;
    T_MyToolBarList bars;
    std::unique_ptr<TApp_CustomToolBar> page;
    QStringList asked;
};

TEST_F(CustomToolBarTest, ListsAndOperations)
{
    EXPECT_FALSE(page->pnlTitle->isHidden());
    EXPECT_EQ(Texts(page->lstCommand, true),
              (QStringList{"-区切り", "+再生/actPlay_PlayPause", "+再生/次へ(N)", "-ズーム/actZoom_100"}));
    EXPECT_EQ(Texts(page->lstNowSetting, false), (QStringList{"再生/actPlay_PlayPause", "再生/次へ(N)", "区切り"}));
    page->lstCommand->setCurrentRow(2);
    EXPECT_EQ(page->lblHint->text(), QStringLiteral("次の曲"));
    page->lstCommand->setCurrentRow(0);
    EXPECT_EQ(page->lblHint->text(), QStringLiteral("区切り"));

    // Checking rows: the zoom button comes; the separator's row does not stay checked.
    page->lstCommand->item(3)->setCheckState(Qt::Checked);
    page->lstCommand->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Lines(), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actSpc", "actZoom_100", "actSpc"}));
    EXPECT_EQ(page->lstCommand->item(0)->checkState(), Qt::Unchecked);
    // Unchecking a command row takes its last button off; unchecking a layout row takes that one.
    page->lstCommand->setCurrentRow(2);
    page->AddExecute();  // a second next button
    page->lstCommand->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Lines(), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actSpc", "actZoom_100", "actSpc"}));
    page->lstNowSetting->item(4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Lines(), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actSpc", "actZoom_100"}));
    // A command row dropped on the layout inserts it there; a layout row dropped back deletes it.
    Q_EMIT page->lstNowSetting->rowDropped(3, 0);
    EXPECT_EQ(Lines().first(), QStringLiteral("actZoom_100"));
    Q_EMIT page->lstCommand->rowDropped(0, -1);
    EXPECT_EQ(Lines(), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actSpc", "actZoom_100"}));
    // Moving: the selection follows.
    page->lstNowSetting->setCurrentRow(3);
    page->MoveExecute(-1);
    EXPECT_EQ(Lines(), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actZoom_100", "actSpc"}));
    EXPECT_EQ(page->lstNowSetting->currentRow(), 2);
    page->DeleteExecute();
    EXPECT_EQ(Lines(), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actSpc"}));
    page->lstNowSetting->setCurrentRow(0);
    page->DeleteExecute();
    page->actToolBar_ResetAll->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("tavio - 確認|ツールバーの設定をリセットします\rよろしいですか")});
    EXPECT_EQ(Lines(), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actSpc"}));
    EXPECT_EQ(Texts(page->lstCommand, true).mid(1, 1), QStringList{"+再生/actPlay_PlayPause"});
}

TEST_F(CustomToolBarTest, OpensOnTheBarOfTheActiveWindow)
{
    page->SelectToolBarOf(&second);
    EXPECT_EQ(page->lstSelToolBar->currentIndex(), 1);
    page->lstCommand->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(bars.At(1)->Lines().last(), QStringLiteral("actZoom_100"));
    EXPECT_EQ(Lines().size(), 3);  // the other bar untouched
    page->SelectToolBarOf(nullptr);
    EXPECT_EQ(page->lstSelToolBar->currentIndex(), 0);
}

} // namespace
