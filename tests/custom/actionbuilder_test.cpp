/*
 * Tests for TMyActionBuilder, which turns catalogue command lists into QActions, looks them up by
 * name in any case, and runs handlers attached by name. The fixture starts one offscreen
 * QGuiApplication for the whole suite. Each test then gets a fresh builder with the main and
 * excluded lists already built. Checks cover catalogue fields against action state, shortcuts,
 * radio groups and toggles, and handler dispatch, including a handler that replaces itself.
 */
#include "custom/actionbuilder.h"
#include "custom/keycodes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QKeySequence>

#include <memory>

// Lets gtest print QString values as quoted UTF-8 text in failure messages.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

class ActionBuilderTest : public ::testing::Test {
protected:
    // QAction needs an application object, so one is created only if none exists yet. The
    // offscreen platform is set before construction so no display is needed. The object is static,
    // so it lives until the process ends.
    static void SetUpTestSuite()
    {
        if (!qGuiApp) {
            // The arguments are static because QGuiApplication keeps references to argc and argv
            // for its whole lifetime.
            static int argc = 1;
            static char name[] = "actionbuilder_test";
            static char *argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static QGuiApplication app(argc, argv);
        }
    }

    void SetUp() override
    {
        // The excluded list is built too, so its names resolve through Action and count toward
        // Unhandled (113 + 5).
        mainActions = b.AddList(TMyCommandList::ActionList_Main);
        b.AddList(TMyCommandList::ActionList_Exclude);
    }

    // Looks up an action and records a nonfatal failure that names the command when it is not
    // found.
    QAction *A(const char *name)
    {
        QAction *a = b.Action(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    TMyActionBuilder b;
    QList<QAction *> mainActions;
};

TEST_F(ActionBuilderTest, ActionsMirrorTheCatalogue)
{
    ASSERT_EQ(mainActions.size(), 113);
    EXPECT_EQ(b.Actions(TMyCommandList::ActionList_Main), mainActions);
    EXPECT_EQ(b.Actions(TMyCommandList::ActionList_Exclude).size(), 5);
    EXPECT_TRUE(b.Actions(TMyCommandList::ActionList1).isEmpty());
    // Building a list that already exists returns the actions made the first time.
    EXPECT_EQ(b.AddList(TMyCommandList::ActionList_Main), mainActions);  // not made twice

    const auto defs = CommandList(TMyCommandList::ActionList_Main);
    for (qsizetype i = 0; i < mainActions.size(); ++i) {
        const TMyCommandDef &d = defs[i];
        QAction *a = mainActions[i];
        SCOPED_TRACE(d.Name.toString().toStdString());
        EXPECT_EQ(a->objectName(), d.Name.toString());
        EXPECT_EQ(a->text(), d.Caption.toString());
        EXPECT_EQ(a->statusTip(), d.Hint.toString());
        EXPECT_EQ(a->data().toInt(), d.Tag);
        // An action is checkable when its command toggles itself or belongs to a radio group.
        EXPECT_EQ(a->isCheckable(), d.AutoCheck || d.GroupIndex != 0);
        EXPECT_EQ(a->isChecked(), d.Checked);
        EXPECT_EQ(a->isEnabled(), d.Enabled && d.Visible);  // Qt disables hidden actions
        EXPECT_EQ(a->isVisible(), d.Visible);
        // Definition returns a pointer into the catalogue itself, so comparing addresses is
        // enough.
        EXPECT_EQ(b.Definition(a), &d);
        // Plain keys belong to the key bindings, not to the action.
        EXPECT_EQ(a->shortcuts().size(), d.ShortCut ? 1 : 0);
    }
    EXPECT_TRUE(A("actSpc")->isSeparator());
    // Lookup by name ignores case.
    EXPECT_EQ(A("actPlay_Next"), A("ACTPLAY_NEXT"));
    EXPECT_EQ(b.Action(u"actNop"), nullptr);
    EXPECT_EQ(b.Definition(nullptr), nullptr);
    // An action outside the builder gets no definition, even when its object name matches a
    // command.
    QAction stranger(QStringLiteral("x"));
    stranger.setObjectName(QStringLiteral("actPlay_Next"));
    EXPECT_EQ(b.Definition(&stranger), nullptr);

    EXPECT_EQ(A("actOpt_Resume")->toolTip(), QString::fromUtf8("再生中のリストを保持して次回起動時に再現"));
    // The tag is the rate's index in menu order.
    EXPECT_EQ(A("actPlay_Rate_05")->data().toInt(), 12);
}

TEST_F(ActionBuilderTest, Shortcuts)
{
    EXPECT_EQ(A("Action_FileExit")->shortcut(), QKeySequence(Qt::AltModifier | Qt::Key_F4));
    EXPECT_EQ(A("actCustom_Setting")->shortcut(), QKeySequence(Qt::AltModifier | Qt::Key_F10));
    EXPECT_EQ(A("Action_HelpVersionInfo")->shortcut(), QKeySequence(Qt::Key_F1));
    // Space reaches play/pause through its secondary keys, which the key bindings own, so the
    // action has no shortcut.
    EXPECT_TRUE(A("actPlay_PlayPause")->shortcut().isEmpty());

    // Outside the player window's catalogue further keys are shortcuts too.
    TMyActionBuilder playlist;
    // A separate builder holds the playlist window's lists, so the main window's groups are absent
    // there.
    playlist.AddList(TMyCommandList::ActionList1);
    playlist.AddList(TMyCommandList::ActionList_Edit);
    QAction *tab = playlist.Action(u"actEdit_Tab");
    ASSERT_NE(tab, nullptr);
    // The Tab command's primary key and its Shift+Tab secondary key both become shortcuts.
    EXPECT_EQ(tab->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Tab), QKeySequence(Qt::ShiftModifier | Qt::Key_Tab)}));
    EXPECT_EQ(playlist.Action(u"actFile_Close")->shortcut(), QKeySequence(Qt::AltModifier | Qt::Key_F4));
    EXPECT_EQ(playlist.Actions(TMyCommandList::ActionList1).size(), 79);
    EXPECT_EQ(playlist.Group(4), nullptr);
}

// Radio groups keep one member checked; the screen-mode group allows none; a toggle flips
// when run by the user.
TEST_F(ActionBuilderTest, GroupsAndToggles)
{
    QActionGroup *rates = b.Group(4);
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    EXPECT_EQ(rates->actions().size(), 14);
    // The starting check comes from the catalogue's Checked field.
    EXPECT_EQ(rates->checkedAction(), A("actPlay_Rate_10"));
    A("actPlay_Rate_01")->trigger();
    EXPECT_EQ(rates->checkedAction(), A("actPlay_Rate_01"));
    EXPECT_FALSE(A("actPlay_Rate_10")->isChecked());
    A("actPlay_Rate_20")->trigger();
    EXPECT_FALSE(A("actPlay_Rate_01")->isChecked());
    // In an Exclusive group, triggering the checked member leaves it checked.
    A("actPlay_Rate_20")->trigger();  // choosing the checked rate keeps it
    EXPECT_TRUE(A("actPlay_Rate_20")->isChecked());

    EXPECT_EQ(b.Group(3)->checkedAction(), A("actPlay_RepeatAll"));
    A("actPlay_RepeatAB")->trigger();
    EXPECT_EQ(b.Group(3)->checkedAction(), A("actPlay_RepeatAB"));
    EXPECT_EQ(b.Group(5)->checkedAction(), A("Action_ZoomVMR7"));
    EXPECT_EQ(b.Group(5)->actions().size(), 5);
    // No command uses group 2, so no group object exists for it.
    EXPECT_EQ(b.Group(2), nullptr);

    QActionGroup *screen = b.Group(1);
    ASSERT_NE(screen, nullptr);
    // ExclusiveOptional lets the checked member be unchecked again, as shown further on when
    // Wallvideo is triggered twice.
    EXPECT_EQ(screen->exclusionPolicy(), QActionGroup::ExclusionPolicy::ExclusiveOptional);
    EXPECT_EQ(screen->checkedAction(), nullptr);
    A("actZoom_FullScreen")->trigger();
    EXPECT_EQ(screen->checkedAction(), A("actZoom_FullScreen"));
    A("Action_ZoomWallvideo")->trigger();
    EXPECT_EQ(screen->checkedAction(), A("Action_ZoomWallvideo"));
    EXPECT_FALSE(A("actZoom_FullScreen")->isChecked());
    A("Action_ZoomWallvideo")->trigger();
    EXPECT_EQ(screen->checkedAction(), nullptr);

    QAction *mute = A("actPlay_Mute");
    EXPECT_FALSE(mute->isChecked());
    mute->trigger();
    EXPECT_TRUE(mute->isChecked());
    mute->trigger();
    EXPECT_FALSE(mute->isChecked());
    EXPECT_FALSE(A("actPlay_PlayPause")->isCheckable());
}

// Handlers get the action when the user runs a command and nullptr from program code; the
// builder names the commands still without a handler.
TEST_F(ActionBuilderTest, HandlersBySender)
{
    QList<QObject *> senders;
    QList<bool> checkedSeen;
    // Attach matches the name in any case and returns true only for a known command.
    EXPECT_TRUE(b.Attach(u"actplay_mute", [&](QObject *sender) {
        senders.append(sender);
        checkedSeen.append(A("actPlay_Mute")->isChecked());
    }));
    EXPECT_FALSE(b.Attach(u"actNop", [](QObject *) {}));

    A("actPlay_Mute")->trigger();  // toggled before the handler runs
    // Execute with no sender passes nullptr to the handler.
    EXPECT_TRUE(b.Execute(u"actPlay_Mute"));
    EXPECT_TRUE(b.Execute(u"actPlay_Mute", A("actPlay_Mute")));
    EXPECT_EQ(senders, (QList<QObject *>{A("actPlay_Mute"), nullptr, A("actPlay_Mute")}));
    // The menu trigger turned mute on, and neither Execute call changes it, so every call sees
    // true.
    EXPECT_EQ(checkedSeen, (QList<bool>{true, true, true}));  // Execute does not toggle

    // A disabled command does not run from a menu or key, but program code still runs it.
    int runs = 0;
    b.Attach(u"actZoom_Capture", [&](QObject *) { ++runs; });
    // actZoom_Capture is disabled in the catalogue, so a disabled QAction ignores trigger.
    A("actZoom_Capture")->trigger();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(b.Execute(u"actZoom_Capture"));
    EXPECT_EQ(runs, 1);

    // One handler for the rates tells them apart by the sender's tag.
    QList<int> tags;
    for (QAction *a : b.Group(4)->actions())
        b.Attach(a->objectName(), [&](QObject *sender) {
            // The triggered Rate_15 passes itself with tag 4, while Execute passes nullptr and
            // records -1.
            tags.append(sender ? qobject_cast<QAction *>(sender)->data().toInt() : -1);
        });
    A("actPlay_Rate_15")->trigger();
    b.Execute(u"actPlay_Rate_10");
    EXPECT_EQ(tags, (QList<int>{4, -1}));

    EXPECT_FALSE(b.Execute(u"actPlay_Next"));  // no handler yet
    EXPECT_FALSE(b.Execute(u"actNop"));

    const QStringList unhandled = b.Unhandled();
    // 118 commands, minus the separator, mute, capture and the 14 rates, leave 100 without a
    // handler.
    EXPECT_EQ(unhandled.size(), 113 + 5 - 1 - 1 - 1 - 14);
    EXPECT_EQ(unhandled.front(), QStringLiteral("Action_FileOpenFile"));
    EXPECT_EQ(unhandled.back(), QStringLiteral("Action_ListReadTagNewest"));
    EXPECT_FALSE(unhandled.contains(QStringLiteral("actSpc")));
    EXPECT_FALSE(unhandled.contains(QStringLiteral("actPlay_Mute")));
    EXPECT_FALSE(unhandled.contains(QStringLiteral("actPlay_Rate_01")));
    EXPECT_TRUE(unhandled.contains(QStringLiteral("actPlay_Next")));

    // Once every listed name has a handler, Unhandled is empty.
    for (const QString &name : unhandled)
        b.Attach(name, [](QObject *) {});
    EXPECT_TRUE(b.Unhandled().isEmpty());
}

// A handler may replace its own handler while it runs.
TEST_F(ActionBuilderTest, HandlerReplacingItself)
{
    int first = 0, second = 0;
    // The first trigger runs the first handler, which swaps in the second. The later trigger and
    // Execute each run the second, giving 1 and 2.
    b.Attach(u"actPlay_Next", [&](QObject *) {
        ++first;
        b.Attach(u"actPlay_Next", [&](QObject *) { ++second; });
    });
    A("actPlay_Next")->trigger();
    A("actPlay_Next")->trigger();
    EXPECT_TRUE(b.Execute(u"actPlay_Next"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

} // namespace
