// The task bar entry's copy of the player's popup menu: its shape, the commands it shares with
// the popup (checks, captions and enabled states in step both ways), what the user hid left out
// after a customisation, send-to entries shown by their file names, and the list item's command.
#include "playlist/mediaplaylist.h"
#include "shell/mediaplayer.h"
#include "shell/playlisthost.h"
#include "shell/taskbarmenu.h"
#include "support/playerwindowfixture.h"
#include "widgets/appinfo.h"
#include "widgets/menubuilder.h"
#include "widgets/menuvisibles.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

class TaskBarMenuTest : public PlayerWindowFixture<> {
protected:
    QMenu *Mirror() const { return window->TaskBarMenu->Mirror(); }
    QAction *Copy(const char16_t *name) const { return FindMenuItem(Mirror(), QString::fromUtf16(name)); }
    static QStringList ShownNames(const QMenu *menu)
    {
        QStringList names;
        for (QAction *item : menu->actions())
            if (item->isVisible())
                names << item->objectName();
        return names;
    }
};

TEST_F(TaskBarMenuTest, TheTitleEntryHoldsTheCopyAndHiddenItemsStayOut)
{
    NewWindow();
    const QList<QAction *> entries = window->TaskBarMenu->Menu()->actions();
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0]->text(), AppTitle());
    EXPECT_EQ(entries[0]->menu(), Mirror());
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2]->text(), QStringLiteral("元のサイズに戻す(&R)"));
    EXPECT_EQ(entries[4]->text(), QStringLiteral("閉じる(&C)"));
    // The same items as the popup's, under the same names.
    EXPECT_EQ(ShownNames(Mirror()), ShownNames(window->mnuPopup));

    // Hidden in the customisation: gone from the copy; shown again: back.
    QAction *mute = window->MenuItem(u"mniPPlay_Mute");
    window->MenuVisibles->SetItemVisible(mute, false);
    EXPECT_EQ(Copy(u"mniPPlay_Mute"), nullptr);
    EXPECT_NE(Copy(u"mniPPlay_Volume"), nullptr);
    window->MenuVisibles->SetItemVisible(mute, true);
    ASSERT_NE(Copy(u"mniPPlay_Mute"), nullptr);
    EXPECT_TRUE(Copy(u"mniPPlay_Mute")->isVisible());
}

TEST_F(TaskBarMenuTest, TheCopyRunsTheSameCommandsAsThePopup)
{
    NewWindow();
    // A toggle chosen in the copy flips before its handler and shows in both menus.
    ASSERT_FALSE(window->IsChecked(u"actPlay_Mute"));
    Copy(u"mniPPlay_Mute")->trigger();
    EXPECT_TRUE(window->IsChecked(u"actPlay_Mute"));
    EXPECT_TRUE(window->MenuItem(u"mniPPlay_Mute")->isChecked());
    EXPECT_TRUE(Copy(u"mniPPlay_Mute")->isChecked());
    window->MenuItem(u"mniPPlay_Mute")->trigger();
    EXPECT_FALSE(Copy(u"mniPPlay_Mute")->isChecked());

    // Captions and enabled states of the commands follow.
    QAction *volume = window->Command(u"actPlay_Volume");
    volume->setText(QStringLiteral("音量を変えた"));
    EXPECT_TRUE(Copy(u"mniPPlay_Volume")->text().startsWith(QStringLiteral("音量を変えた")));
    volume->setEnabled(false);
    EXPECT_FALSE(Copy(u"mniPPlay_Volume")->isEnabled());

    // The list item shows the playlist window.
    Copy(u"mniPList_Disp")->trigger();
    ASSERT_NE(window->PlaylistHost->Window(), nullptr);
    EXPECT_TRUE(window->PlaylistHost->Window()->isVisible());
}

TEST_F(TaskBarMenuTest, EntriesFilledWhileRunningAreCopiedWhenTheirMenuOpens)
{
    NewWindow();
    QMenu *sendTo = window->MenuItem(u"mniPSendTo")->menu();
    ASSERT_NE(sendTo, nullptr);
    auto *entry = new QAction(QStringLiteral("long caption"), sendTo);
    entry->setObjectName(QStringLiteral("__mniPSendTo_1"));
    entry->setStatusTip(QStringLiteral("/home/u/SendTo/a:b.desktop"));
    int runs = 0;
    QObject::connect(entry, &QAction::triggered, [&runs] { ++runs; });
    sendTo->addAction(entry);

    QMenu *copy = Copy(u"mniPSendTo")->menu();
    ASSERT_NE(copy, nullptr);
    for (int opening = 0; opening < 2; ++opening) {  // opened twice, the entry is there once
        Q_EMIT copy->aboutToShow();
        QList<QAction *> copied;
        for (QAction *a : copy->actions())
            if (a->objectName() == entry->objectName())
                copied << a;
        ASSERT_EQ(copied.size(), 1);
        EXPECT_EQ(copied[0]->text(), QStringLiteral("a:b.desktop"));
        copied[0]->trigger();
    }
    EXPECT_EQ(runs, 2);

    // The caption filter alone: other items pass unchanged.
    QAction other(QStringLiteral("その他(&O)"));
    other.setObjectName(QStringLiteral("mniPPlay_Mute"));
    other.setStatusTip(QStringLiteral("/x/y"));
    EXPECT_EQ(TMyTaskBarMenu::PlayerCaption(&other, other.text()), other.text());
}

} // namespace
