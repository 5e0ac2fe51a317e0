// The tool bar customisation over live bars, a QToolBar and a wrapping bar alike: a stored
// layout places buttons, separators and the control, unknown lines become separators, an empty
// section empties the bar and a missing one keeps it, reset gives the definition back, saving
// twice writes the same, and a button put back keeps its menus.
#include "custom/myinifile.h"
#include "lists/mywstrings.h"
#include "support/testapp.h"
#include "widgets/commanditem.h"
#include "widgets/menubuilder.h"
#include "widgets/toolbarlayouts.h"
#include "widgets/wraptoolbar.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Six entries in table order, with separators and commands mixed. The leading separator and the
// zoom button are hidden, so the default layout shows btnPlay, btnNext, the separator btnSpc_1 and
// btnRate. mnuRate is the play button's right-button menu and the rate button's drop-down.
constexpr TMyToolEntry kBar[] = {
    ToolSep(u"btnSpc_0").Hidden(),
    ToolCmd(u"btnPlay", u"actPlay_PlayPause").RightMenu(u"mnuRate"),
    ToolCmd(u"btnNext", u"actPlay_Next"),
    ToolSep(u"btnSpc_1"),
    ToolCmd(u"btnRate", u"actPlay_Rate").Holder(u"mnuRate"),
    ToolCmd(u"btnZoom", u"actZoom_50").Hidden(),
};

// Every TEST_P below runs once for each kind, through INSTANTIATE_TEST_SUITE_P at the end.
enum class Kind { ToolBar, WrapBar };

// One run of a window with one bar: the buttons of the table, then a find box, then a button
// without command kept off the default layout.
struct Session {
    // This is the first member, so the comma expression makes the test application exist before
    // the window or any other widget is constructed. The 0 only gives the member a value.
    int ensured = (EnsureTestApp(), 0);
    QWidget window;
    // It is declared after window, so the window already exists when the menu is parented to it,
    // and the window deletes it.
    QMenu *rate = new QMenu(&window);
    QWidget *bar = nullptr;
    // It is declared last, so it is destroyed first, while the window and the bar it registered
    // still exist.
    T_MyToolBarList list;

    explicit Session(Kind kind)
    {
        rate->setObjectName(QStringLiteral("mnuRate"));
        // Each lookup makes a new action, owned by the window, whose object name is the command
        // name. Entries read their identifiers back from these names, which is why Identifiers
        // lists "actPlay_Next" and the like.
        const TMyCommandLookup commands = [this](QStringView name) -> QAction * {
            auto *command = new QAction(name.toString(), &window);
            command->setObjectName(name.toString());
            return command;
        };
        // Only mnuRate resolves; any other menu name gives null.
        const TMyMenuLookup menus = [this](QStringView name) { return name == u"mnuRate" ? rate : nullptr; };
        QWidgetAction *find = nullptr;
        auto *box = new QLineEdit;
        box->setObjectName(QStringLiteral("pnlFind"));
        box->setToolTip(QStringLiteral("検索/検索語ボックス"));
        // The QToolBar goes through BuildToolBar. The wrapping bar builds the same table by hand,
        // so both kinds start from the same buttons, hidden flags and menus.
        if (kind == Kind::ToolBar) {
            auto *b = new QToolBar(&window);
            BuildToolBar(b, kBar, commands, menus, QSize(25, 24));
            // Entries take the identifier pnlFind from the box's own name. The action returned
            // here is renamed pnlFindItem at 189, and that is the name Shown reports.
            find = static_cast<QWidgetAction *>(b->addWidget(box));
            bar = b;
        } else {
            auto *b = new TMyWrapToolBar(&window);
            for (const TMyToolEntry &e : kBar) {
                if (e.Command.isEmpty()) {
                    TMySeparatorItem *separator = NewSeparatorItem(e.Name.toString(), b);
                    separator->SetProgramHidden(!e.Shown);
                    b->addAction(separator);
                    continue;
                }
                auto *item = new TMyCommandItem(e.Name.toString(), commands(e.Command), b);
                item->SetProgramHidden(!e.Shown);
                b->addAction(item);
                if (e.Right == u"mnuRate")
                    SetRightButtonMenu(b->widgetForAction(item), rate);
                if (e.Style == TMyToolStyle::Holder) {
                    auto *button = qobject_cast<QToolButton *>(b->widgetForAction(item));
                    button->setMenu(rate);
                    button->setPopupMode(QToolButton::InstantPopup);
                }
            }
            find = static_cast<QWidgetAction *>(b->addWidget(box));
            bar = b;
        }
        find->setObjectName(QStringLiteral("pnlFindItem"));
        // A button with no command is identified by its name and captioned by SetOwnCaption. It is
        // hidden from the default layout, and being added after the find box makes it the last
        // entry.
        auto *own = new TMyCommandItem(QStringLiteral("btnOpenThisFolder"), nullptr, bar);
        own->SetOwnCaption(QStringLiteral("OpenThisFolder"));
        own->SetProgramHidden(true);
        own->setEnabled(false);
        bar->addAction(own);
        // The name is set before registering, because the bar's section is built from the
        // application name and this name: "TOOLBAR_App_Test.ToolBar_Test".
        bar->setObjectName(QStringLiteral("ToolBar_Test"));
        // The property is checked later, after btnNext has been taken off and put back.
        if (QWidget *button = Button(u"btnNext"))
            button->setProperty("FrameDirection", 1);
        list.RegisterToolBar(QStringLiteral("テストのツールバー"), bar, QStringLiteral("App_Test"));
    }
    // The session registers exactly one bar, at index 0.
    T_MyToolBar *Bar() const { return list.At(0); }
    QWidget *Button(QStringView name) const
    {
        // The action is looked up by object name and its widget is asked for from whichever bar
        // type is in use. A name with no action gives null.
        for (QAction *a : bar->actions()) {
            if (a->objectName() == name) {
                if (auto *b = qobject_cast<QToolBar *>(bar))
                    return b->widgetForAction(a);
                return static_cast<TMyWrapToolBar *>(bar)->widgetForAction(a);
            }
        }
        return nullptr;
    }
    // What shows, left to right: component names, "|" for every separator.
    QStringList Shown() const
    {
        QStringList names;
        // Besides collecting names, this checks that every layout item is visible and is one of
        // the bar's own actions.
        for (QAction *a : Bar()->LayoutItems()) {
            EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
            EXPECT_TRUE(bar->actions().contains(a));
            names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        }
        return names;
    }
};

void Store(TMyIniFile &ini, const QStringList &lines)
{
    TMyWStrings list;
    list.AddStrings(lines);
    ini.WriteSectionLines(QStringLiteral("TOOLBAR_App_Test.ToolBar_Test"), list);
}

QStringList Stored(TMyIniFile &ini)
{
    TMyWStrings lines;
    ini.ReadSectionLines(QStringLiteral("TOOLBAR_App_Test.ToolBar_Test"), lines);
    return lines.ToStringList();
}

// The fixture is parameterised by Kind.
class ToolBarLayouts : public ::testing::TestWithParam<Kind> {};

// Identifiers merges both separators into one actSpc entry, keeping the table's order, then adds
// the box and the commandless button. Saving the default layout writes only what shows, with the
// separator as actSpc, so the hidden btnSpc_0 and btnZoom are left out.
TEST_P(ToolBarLayouts, EntriesAndTheDefaultLayout)
{
    Session run(GetParam());
    EXPECT_EQ(run.Bar()->Section, QStringLiteral("TOOLBAR_App_Test.ToolBar_Test"));
    EXPECT_EQ(run.Bar()->Identifiers(), (QStringList{"actSpc", "actPlay_PlayPause", "actPlay_Next", "actPlay_Rate",
                                                     "actZoom_50", "pnlFind", "btnOpenThisFolder"}));
    EXPECT_EQ(run.Bar()->Entries()[5].Caption(), QStringLiteral("検索/検索語ボックス"));
    EXPECT_FALSE(run.Bar()->Entries()[5].IsButton);
    EXPECT_EQ(run.Shown(), (QStringList{"btnPlay", "btnNext", "|", "btnRate", "pnlFindItem"}));
    TMyIniFile ini{QString()};
    run.list.SaveToolBars(ini);
    EXPECT_EQ(Stored(ini), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actSpc", "actPlay_Rate", "pnlFind"}));
}

TEST_P(ToolBarLayouts, StoredLayoutsComeBackAndSaveTheSame)
{
    const struct {
        const char *what;
        QStringList stored;
        QStringList shown;
        QStringList saved;
    } cases[] = {
        {"two buttons with a separator between", {"actPlay_PlayPause", "-", "actPlay_Next"},
         {"btnPlay", "|", "btnNext"}, {"actPlay_PlayPause", "-", "actPlay_Next"}},
        {"a command the bar was not defined with becomes a separator; case does not matter",
         {"actPlay_Mute", "ACTZOOM_50", "actspc"}, {"|", "btnZoom", "|"}, {"-", "actZoom_50", "actSpc"}},
        {"a button twice, the control once, a button without command by its name",
         {"actPlay_Next", "pnlFind", "actPlay_Next", "pnlFind", "btnOpenThisFolder", "btnOpenThisFolder"},
         {"btnNext", "pnlFindItem", "btnNext1", "btnOpenThisFolder", "btnOpenThisFolder1"},
         {"actPlay_Next", "pnlFind", "actPlay_Next", "btnOpenThisFolder", "btnOpenThisFolder"}},
        {"an empty section is an empty bar", {}, {}, {}},
    };
    // Each case gets a fresh ini and session. Saving twice checks that a save is stable, and a
    // second session loading the saved lines must show the same. A repeated button gets a "1"
    // suffix, as in btnNext1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TMyIniFile ini{QString()};
        Store(ini, c.stored);
        Session run(GetParam());
        run.list.LoadToolBars(ini);
        EXPECT_EQ(run.Shown(), c.shown);
        run.list.SaveToolBars(ini);
        EXPECT_EQ(Stored(ini), c.saved);
        run.list.SaveToolBars(ini);
        EXPECT_EQ(Stored(ini), c.saved);
        Session again(GetParam());
        again.list.LoadToolBars(ini);
        EXPECT_EQ(again.Shown(), c.shown);
    }
}

TEST_P(ToolBarLayouts, ResetGivesTheDefinitionBackAndButtonsKeepTheirMenus)
{
    Session run(GetParam());
    TMyIniFile missing{QString()};
    run.list.LoadToolBars(missing);  // no section: the bar stays as defined
    EXPECT_EQ(run.Shown(), (QStringList{"btnPlay", "btnNext", "|", "btnRate", "pnlFindItem"}));

    // Trace of the steps below. After Remove(0): btnNext | btnRate pnlFindItem. Place(4,0) gives
    // btnZoom btnNext | btnRate pnlFindItem. Place(1) appends btnPlay. Move(0,1) swaps the first
    // two. Move(0,-1) fails before the start. RemoveEntry(0) is the actSpc entry, which drops the
    // separator.
    T_MyToolBar *bar = run.Bar();
    bar->Remove(0);                    // play off
    EXPECT_TRUE(bar->Place(4, 0));     // zoom, kept off the default layout, in front
    EXPECT_FALSE(bar->Place(5));       // the find box is there already
    EXPECT_TRUE(bar->Place(1));        // play back, at the end
    EXPECT_TRUE(bar->Move(0, 1));
    EXPECT_FALSE(bar->Move(0, -1));
    bar->RemoveEntry(0);               // the last separator
    EXPECT_EQ(run.Shown(), (QStringList{"btnNext", "btnZoom", "btnRate", "pnlFindItem", "btnPlay"}));
    // Entry 4 is actZoom_50, now placed; entry 0 is actSpc, now gone.
    EXPECT_TRUE(bar->OnBar(4));
    EXPECT_FALSE(bar->OnBar(0));

    // A button taken off and put back has its menus and properties again.
    auto *play = qobject_cast<QToolButton *>(run.Button(u"btnPlay"));
    ASSERT_NE(play, nullptr);
    // The rebuilt play button has its right-button menu again, and with it a custom context menu
    // policy.
    EXPECT_EQ(RightButtonMenu(play), run.rate);
    EXPECT_EQ(play->contextMenuPolicy(), Qt::CustomContextMenu);
    auto *next = qobject_cast<QToolButton *>(run.Button(u"btnNext"));
    EXPECT_EQ(next->property("FrameDirection").toInt(), 1);
    auto *rateButton = qobject_cast<QToolButton *>(run.Button(u"btnRate"));
    EXPECT_EQ(rateButton->menu(), run.rate);
    EXPECT_EQ(rateButton->popupMode(), QToolButton::InstantPopup);

    // Reset returns to the table's layout, and its save matches the default one in the first test.
    bar->Reset();
    EXPECT_EQ(run.Shown(), (QStringList{"btnPlay", "btnNext", "|", "btnRate", "pnlFindItem"}));
    TMyIniFile ini{QString()};
    run.list.SaveToolBars(ini);
    EXPECT_EQ(Stored(ini), (QStringList{"actPlay_PlayPause", "actPlay_Next", "actSpc", "actPlay_Rate", "pnlFind"}));
    // A later step for an entry's buttons reaches the ones there and the ones made afterwards.
    int dressed = 0;
    // The step runs at once on the btnNext already there. Placing entry 2 (actPlay_Next) again
    // makes a second btnNext, which raises the count to 2.
    bar->AddDress(u"btnNext", [&dressed](QToolButton *) { ++dressed; });
    EXPECT_EQ(dressed, 1);
    bar->Place(2);
    EXPECT_EQ(dressed, 2);
}

INSTANTIATE_TEST_SUITE_P(Bars, ToolBarLayouts, ::testing::Values(Kind::ToolBar, Kind::WrapBar));

} // namespace
