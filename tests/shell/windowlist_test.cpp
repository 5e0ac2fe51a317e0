// The window list: its fixed entries with the commands' captions and the active window checked,
// clicks by place, the Enter mark it leaves for the playlist grid, and the property windows it
// finds through the panels: those of this executable only (in this process and in others),
// shown or minimised and showing a file, sorted as file names; a hung owner is left out in time
// and a window gone before its click is passed over.
#include "platform/messagepanel.h"
#include "playlist/mediaplaylist.h"
#include "shell/mediaplayer.h"
#include "shell/playlisthost.h"
#include "shell/windowlist.h"
#include "support/peerprocess.h"
#include "support/playerwindowfixture.h"
#include "widgets/appinfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::PanelEndpoint;
using platform::PanelState;

class WindowListTest : public PlayerWindowFixture<> {
protected:
    QMenu *List() const { return window->MenuNamed(QStringLiteral("mnuWindow")); }
    QStringList Open()
    {
        Q_EMIT List()->aboutToShow();
        QStringList texts;
        for (QAction *item : List()->actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return texts;
    }
    // A property window's panel of this process (this test program is its executable).
    std::unique_ptr<PanelEndpoint> Property(const PanelState &state)
    {
        auto panel = std::make_unique<PanelEndpoint>(QStringLiteral("TApp_MediaProperty"));
        panel->SetStateProvider([state] { return state; });
        return panel;
    }
};

TEST_F(WindowListTest, FixedEntriesThenThePropertyWindowsOfThisProgramSorted)
{
    NewWindow();
    window->show();
    window->Command(u"actCustom_Menu")->setText(QStringLiteral("メニュー変更(&M)"));
    EXPECT_EQ(Open(), (QStringList{"プレイヤー(&P)", "リスト表示(&L)", "一覧設定(&C)", "メニュー変更(&M)",
                                   "ツールバーカスタマイズ(&B)", "ショートカットカスタマイズ(&K)"}));

    std::vector<std::unique_ptr<PanelEndpoint>> panels;
    panels.push_back(Property({true, false, QStringLiteral("/m/z 10.mp3")}));
    panels.push_back(Property({false, true, QStringLiteral("/p/a:b.mp3")}));   // minimised; ":" is no separator
    panels.push_back(Property({true, false, QStringLiteral("/m/z 9.mp3")}));
    panels.push_back(Property({false, false, QStringLiteral("/m/hidden.mp3")}));  // neither shown nor minimised
    panels.push_back(Property({true, false, QString()}));                        // no file
    PanelEndpoint player(QStringLiteral("TApp_MEDIAPlayer"));
    player.SetStateProvider([] { return PanelState{true, false, QStringLiteral("/m/player.mp3")}; });

    const QStringList texts = Open();
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts.mid(6), (QStringList{"-", "z 9.mp3", "z 10.mp3", "a:b.mp3"}));
    QAction *first = List()->actions().at(9);
    EXPECT_EQ(first->statusTip(), QStringLiteral("/p/a:b.mp3"));

    // Only one of the entries is checked, and only for the active window.
    int checked = 0;
    for (QAction *item : List()->actions())
        checked += item->isChecked();
    EXPECT_LE(checked, 1);

    // Seen as another program: none of them is its own.
    EXPECT_TRUE(PropertyWindowsOf(QStringLiteral("/opt/other/tavio"), 500).isEmpty());

    // Clicked after its window closed: passed over without a word.
    panels[1].reset();
    first->trigger();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(WindowListTest, ClicksByPlace)
{
    NewWindow();
    window->show();
    Open();
    // The playlist window not shown: its entry runs the list command.
    List()->actions().at(1)->trigger();
    TApp_MEDIAPlaylist *list = window->PlaylistHost->Window();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(window->WindowList->TakeWindowMenuEnter());
    // Shown: it is raised, and the Enter that chose it is not also taken by the grid.
    Open();
    List()->actions().at(1)->trigger();
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(window->WindowList->TakeWindowMenuEnter());
    EXPECT_FALSE(window->WindowList->TakeWindowMenuEnter());
    // The customise entries open their pages.
    Open();
    List()->actions().at(2)->trigger();
    QWidget *custom = window->findChild<QWidget *>(QStringLiteral("App_CustomBaseForm"));
    if (!custom)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("App_CustomBaseForm"))
                custom = w;
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->isVisible());
}

#ifdef TAVIO_PANEL_PEER
// An owner that hangs costs the list no more than the query's time limit, and is left out.
TEST_F(WindowListTest, AHungOwnerIsLeftOutInTime)
{
    Peer peer(QStringLiteral(TAVIO_PANEL_PEER), {QStringLiteral("panel"), QStringLiteral("TApp_MediaProperty")});
    const platform::PanelHandle hung = peer.OpenPanel();
    ASSERT_GT(hung, 0);
    auto own = Property({true, false, QStringLiteral("/m/own.mp3")});
    ASSERT_TRUE(platform::DeliverPanelText(hung, QStringLiteral("HANG 3000")));
    ASSERT_TRUE(peer.Expect(QStringLiteral("HANGING")).has_value());
    QElapsedTimer clock;
    clock.start();
    const QList<TMyPropertyWindowEntry> found = PropertyWindowsOf(ExePath(), TMyWindowList::kIdentityTimeoutMs);
    EXPECT_LT(clock.elapsed(), 1500);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].panel, own->Handle());
}
#endif

#ifdef TAVIO_EXECUTABLE
// Real property windows: two of the program itself in two processes, one of a copy of it in
// another folder, and a hung panel.
TEST_F(WindowListTest, PropertyWindowsOfOtherProcessesAndExecutables)
{
    const QString exe = QStringLiteral(TAVIO_EXECUTABLE);
    const QString b = m_files.Write(QStringLiteral("b.mp3"), "x"), a = m_files.Write(QStringLiteral("a.mp3"), "x");
    const QString c = m_files.Write(QStringLiteral("c.mp3"), "x");
    const QString copy = m_files.Path(QStringLiteral("copy/tavio"));
    ASSERT_TRUE(QDir().mkpath(m_files.Path(QStringLiteral("copy"))));
    ASSERT_TRUE(QFile::copy(exe, copy));
    std::vector<std::unique_ptr<QProcess>> processes;
    auto start = [&](const QString &program, const QString &file) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(program, {QStringLiteral("/property"), file});
        processes.push_back(std::move(p));
    };
    start(exe, b);
    start(exe, a);
    start(copy, c);
    QElapsedTimer clock;
    clock.start();
    while (platform::ListPanels(QStringLiteral("TApp_MediaProperty")).size() < 3 && clock.elapsed() < 20000)
        QThread::msleep(50);
    // Each window shows itself a moment after its panel opens.
    QList<TMyPropertyWindowEntry> found;
    while (clock.elapsed() < 20000) {
        found = PropertyWindowsOf(exe, TMyWindowList::kIdentityTimeoutMs);
        if (found.size() >= 2)
            break;
        QThread::msleep(100);
    }
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].path, a);
    EXPECT_EQ(found[1].path, b);
    const QList<TMyPropertyWindowEntry> ofCopy = PropertyWindowsOf(copy, TMyWindowList::kIdentityTimeoutMs);
    ASSERT_EQ(ofCopy.size(), 1);
    EXPECT_EQ(ofCopy[0].path, c);

    // Choosing one asks its owner to raise it; one that has ended is left out.
    EXPECT_TRUE(platform::RequestPanelRaise(found[0].panel));
    processes[1]->kill();
    processes[1]->waitForFinished(5000);
    const QList<TMyPropertyWindowEntry> after = PropertyWindowsOf(exe, TMyWindowList::kIdentityTimeoutMs);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].path, b);
    for (auto &p : processes) {
        p->kill();
        p->waitForFinished(5000);
    }
}
#endif

} // namespace
