// The playlist window over the real player, offscreen, on generated clips with a silent audio
// sink: playing a row by double click, deleting the playing row, moving rows while a file plays,
// and the find box's keys while the player window lives beside it.
#include "custom/actionbuilder.h"
#include "engine/dsplayer.h"
#include "playlist/mediaplaylist.h"
#include "playlist/playlistgrid.h"
#include "shell/appguard.h"
#include "shell/mediaplayer.h"
#include "shell/playerbinding.h"
#include "shell/playlisthost.h"
#include "shell/videoowner.h"
#include "shellint/mysendto.h"
#include "support/argrecorder.h"
#include "support/mediafixtures.h"
#include "support/playerwindowfixture.h"
#include "support/tempdir.h"
#include "support/waits.h"
#include "tags/id3fixtures.h"
#include "tags/mytag.h"
#include "widgets/appinfo.h"
#include "widgets/commanditem.h"
#include "widgets/heldmodifiers.h"
#include "widgets/paneltexts.h"
#include "widgets/wraptoolbar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class PlaylistWindowTest : public PlayerWindowFixture<> {
protected:
    void SetUp() override
    {
        PlayerWindowFixture::SetUp();
        answer = IDOK;
        NewWindow().resize(640, 400);
    }

    TMyDSPlayer *Player() const { return window->plyMedia(); }

    // Quiet mono clips of half a minute each (they outlast the test), named so they sort a, b, ...
    QStringList Clips(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = m_files.Path(QStringLiteral("%1.wav").arg(QChar(u'a' + i)));
            if (!QFileInfo::exists(path)) {
                EXPECT_TRUE(MakeMediaFile(path, Words(QStringLiteral("audiotestsrc num-buffers=60 samplesperbuffer=4000 "
                                                                     "volume=0.05 ! audio/x-raw,rate=8000,channels=1 ! "
                                                                     "wavenc"))))
                    << path.toStdString();
            }
            paths << path;
        }
        return paths;
    }

    // The clips opened as a command line brings them (the first plays), then the list shown.
    QStringList OpenAndShowList(int count)
    {
        const QStringList paths = Clips(count);
        QString text;
        for (const QString &p : paths)
            text += QStringLiteral("\"%1\" ").arg(p);
        window->show();
        window->MyMessagePanel1TextChange(nullptr, text);
        EXPECT_TRUE(WaitPlaying(paths.value(0)));
        ShowList();
        return paths;
    }

    // "リスト表示(&L)": the playlist window shown and active.
    void ShowList()
    {
        window->Execute(u"actList_Disp");
        list = window->PlaylistHost->Window();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    }

    // The player runs this file.
    bool WaitPlaying(const QString &path)
    {
        return QTest::qWaitFor(
            [&] {
                return Player()->IsOpen() && Player()->FileName() == path && Player()->GetPlayState() == psRunning &&
                       Player()->Started();
            },
            kLoadedWaitMs);
    }
    // The row the grid marks as playing.
    int PlayingRow() const { return list->PlaylistDelegate->PlayingRow(); }
    QString RowFile(int row) const { return Player()->Playlist()->Get(row); }

    TApp_MEDIAPlaylist *list = nullptr;
};

// A double click on a row plays that row's file; deleting the playing row plays the one after it.
TEST_F(PlaylistWindowTest, DoubleClickPlaysTheRowAndDeletingThePlayingRowPlaysTheNext)
{
    const QStringList clips = OpenAndShowList(4);
    QTableView *grid = list->celPlaylist;
    const QPoint cell = grid->visualRect(list->PlaylistModel->index(2, 1)).center();
    ASSERT_FALSE(cell.isNull());
    // A double click comes as a click, then the second press as the double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(WaitPlaying(clips[2]));
    EXPECT_EQ(Player()->ItemIndex, 2);
    EXPECT_EQ(PlayingRow(), 2);

    // The playing row selected and deleted: the row after it (now at its place) plays.
    list->SelectRows(2, 2, 2);
    list->Execute(u"actListEdit_Delete");
    EXPECT_EQ(Player()->Playlist()->ToStringList(), (QStringList{clips[0], clips[1], clips[3]}));
    ASSERT_TRUE(WaitPlaying(clips[3]));
    EXPECT_EQ(Player()->ItemIndex, 2);
    EXPECT_EQ(PlayingRow(), 2);
    EXPECT_EQ(list->CurrentRow(), 2);

    // The last row playing and deleted: the play order goes on from the new last entry (the
    // list repeats by default, so the first row plays).
    list->SelectRows(2, 2, 2);
    list->Execute(u"actListEdit_Delete");
    ASSERT_TRUE(WaitPlaying(clips[0]));
    EXPECT_EQ(Player()->ItemIndex, 0);
    EXPECT_EQ(PlayingRow(), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// The move commands carry the playing file's mark with it; the file plays on, never reopened.
TEST_F(PlaylistWindowTest, MovingRowsWhilePlayingKeepsTheMarkOnThePlayingFile)
{
    const QStringList clips = OpenAndShowList(5);
    Player()->PlayIndex(1);
    ASSERT_TRUE(WaitPlaying(clips[1]));
    // Far enough in that a reopening (which starts at 0) would show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Player()->Position() >= 0.5; }, kLoadedWaitMs));
    const double before = Player()->Position();
    struct Step {
        const char *command;
        int first, last;   // the rows selected
        int playingAfter;  // the playing file's row afterwards
    };
    const Step steps[] = {
        {"actListMove_Bottom", 1, 2, 3},  // the playing row inside the block: a d e b c
        {"actListMove_Top", 4, 4, 4},     // a row from below it to the top: c a d e b
        {"actListMove_Up", 4, 4, 3},      // c a d b e
        {"actListMove_10Down", 0, 2, 0},  // the block above it moved past it: b e c a d
        {"actListMove_Top", 4, 4, 1},     // d b e c a
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2..%3").arg(QLatin1String(s.command)).arg(s.first).arg(s.last).toStdString());
        list->SelectRows(s.first, s.last);
        list->Execute(QString::fromLatin1(s.command));
        EXPECT_EQ(Player()->ItemIndex, s.playingAfter);
        EXPECT_EQ(PlayingRow(), s.playingAfter);
        EXPECT_EQ(RowFile(s.playingAfter), clips[1]);
        EXPECT_EQ(Player()->FileName(), clips[1]);
        EXPECT_EQ(Player()->GetPlayState(), int(psRunning));
    }
    EXPECT_GE(Player()->Position(), before);
    // The play order follows the moved list: the row after the playing one comes next.
    window->Execute(u"actPlay_Next");
    EXPECT_EQ(RowFile(2), clips[4]);
    EXPECT_TRUE(WaitPlaying(clips[4]));
    EXPECT_EQ(PlayingRow(), 2);
}

// The find box's keys with the player window beside it: a key command takes the modifiers held
// when its key went down (Shift let go a moment before F3 still finds upwards), and the player's
// own keys (Up zooms the player) stay out of the playlist window.
TEST_F(PlaylistWindowTest, FindBoxKeysTakeTheModifiersOfTheirPressAndStayThePlaylists)
{
    OpenAndShowList(5);
    int zooms = 0;
    window->Commands->Attach(u"actZoom_Up", [&](QObject *) { ++zooms; });
    QLineEdit *box = list->edtToolFind_Find;
    box->setFocus();
    box->setText(QStringLiteral(".wav"));
    list->SelectRows(2, 2, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }, kLoadedWaitMs));
    constexpr auto S = Qt::ShiftModifier, C = Qt::ControlModifier, N = Qt::NoModifier;
    struct Key {
        bool down;
        int key;
        Qt::KeyboardModifiers mods;
    };
    struct Step {
        const char *what;
        std::vector<Key> keys;
        int row;
    };
    const Step steps[] = {
        {"Shift+F3, Shift let go first",
         {{true, Qt::Key_Shift, S}, {true, Qt::Key_F3, S}, {false, Qt::Key_Shift, N}, {false, Qt::Key_F3, N}}, 1},
        {"F3, Shift pressed while F3 is down",
         {{true, Qt::Key_F3, N}, {true, Qt::Key_Shift, S}, {false, Qt::Key_F3, S}, {false, Qt::Key_Shift, N}}, 2},
        {"Ctrl+Shift+F3 from the last entry, both let go first",
         {{true, Qt::Key_Control, C}, {true, Qt::Key_Shift, C | S}, {true, Qt::Key_F3, C | S},
          {false, Qt::Key_Control, S}, {false, Qt::Key_Shift, N}, {false, Qt::Key_F3, N}}, 4},
        {"Up, the player's zoom key", {{true, Qt::Key_Up, N}, {false, Qt::Key_Up, N}}, 3},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        for (const Key &k : s.keys) {
            QKeyEvent event(k.down ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.mods);
            QApplication::sendEvent(box, &event);
        }
        EXPECT_EQ(list->CurrentRow(), s.row);
        EXPECT_EQ(box->text(), QStringLiteral(".wav"));
    }
    EXPECT_EQ(zooms, 0);
    EXPECT_TRUE(list->isActiveWindow());
}

// Bound keys act while the grid has the focus (Space pauses, Right skips), except the keys that
// move the grid's row and what is typed into the find box.
TEST_F(PlaylistWindowTest, BoundKeysActInTheGridButNotInTheFindBox)
{
    OpenAndShowList(3);
    int zooms = 0;
    window->Commands->Attach(u"actZoom_Down", [&](QObject *) { ++zooms; });
    QTableView *grid = list->celPlaylist;
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; }, kLoadedWaitMs));

    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Player()->GetPlayState() == psPaused; }, kLoadedWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Player()->SeekPending(); }, kLoadedWaitMs));
    const double before = Player()->Position();
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Player()->Position() > before + 5; }, kLoadedWaitMs))
        << before << " -> " << Player()->Position();

    list->SelectRows(0, 0, 0);
    QTest::keyClick(grid, Qt::Key_Down);  // the grid's, not the zoom's
    EXPECT_EQ(list->CurrentRow(), 1);
    EXPECT_EQ(zooms, 0);

    QLineEdit *box = list->edtToolFind_Find;
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }, kLoadedWaitMs));
    box->clear();
    QTest::keyClicks(box, QStringLiteral("a b"));
    EXPECT_EQ(box->text(), QStringLiteral("a b"));
    EXPECT_EQ(Player()->GetPlayState(), psPaused) << "Space typed into the find box is text";
}

// The player's context menu shown from the playlist window offers the way back to the player.
TEST_F(PlaylistWindowTest, ThePlayersMenuFromTheListNamesItsListItemForThatWindow)
{
    OpenAndShowList(2);
    auto *listItem = window->findChild<TMyCommandItem *>(QStringLiteral("mniPList_Disp"));
    ASSERT_NE(listItem, nullptr);
    list->Execute(u"actMenu_PopupPlayer");
    QMenu *menu = window->MenuNamed(QStringLiteral("mnuPopup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kLoadedWaitMs));
    EXPECT_EQ(listItem->text(), QStringLiteral("プレイヤーを表示(&P)"));
    menu->close();
    Q_EMIT menu->aboutToShow();  // shown for the player window itself
    EXPECT_EQ(listItem->text(), QStringLiteral("リストを表示(&L)"));
}

// Two buttons the list's tool bar keeps off its default layout are the player's commands: shown
// by the customisation, they run them and follow their state.
TEST_F(PlaylistWindowTest, TheListsHiddenPlayerButtonsServeThePlayersCommands)
{
    OpenAndShowList(1);
    const auto item = [&](const QString &name) {
        auto *button = list->ToolBar_PlayList->findChild<QToolButton *>(name);
        return button ? qobject_cast<TMyCommandItem *>(button->defaultAction()) : nullptr;
    };
    const struct {
        const char *button;
        const char16_t *command;
    } rows[] = {{"btnToolFile_OpenThisFolder", u"Action_FileOpenThisFolder"},
                {"btnToolList_SaveRelativePath", u"actList_SaveRelativePath"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        TMyCommandItem *button = item(QString::fromLatin1(row.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Command(), window->Command(row.command));
        EXPECT_TRUE(button->ProgramHidden());
    }
    const bool wasChecked = window->IsChecked(u"actList_SaveRelativePath");
    item(QStringLiteral("btnToolList_SaveRelativePath"))->trigger();
    EXPECT_NE(window->IsChecked(u"actList_SaveRelativePath"), wasChecked);
    EXPECT_NE(item(QStringLiteral("btnToolList_SaveRelativePath"))->isChecked(), wasChecked);
}

// A program registered into the send-to folder shows in the player's two "送る(&N)" menus and the
// list's; the list's entry gets the cursor row's file and the player's the playing one, each as
// one argument; the entry file removed leaves all three menus.
TEST_F(PlaylistWindowTest, SendToEntriesFollowTheFolderAndTakeTheirWindowsTarget)
{
    const QStringList clips = OpenAndShowList(3);
    const QString program = MakeArgRecorder(m_files.Path(QStringLiteral("bin")), QStringLiteral("viewer 1"));
    ASSERT_TRUE(list->SendTo->RegisterSendToProgram(program));
    const auto entry = [&](QStringView host) -> QAction * {
        QAction *holder = host == u"MenuItem_PSendTo" ? list->mnuPlayList->findChild<QAction *>(host.toString())
                                                      : window->MenuItem(host);
        for (QAction *a : holder->menu()->actions())
            if (a->objectName() == QStringLiteral("__") + host.toString() + QStringLiteral("_1"))
                return a;
        return nullptr;
    };
    const QStringList hosts = {QStringLiteral("mniSendTo"), QStringLiteral("mniPSendTo"), QStringLiteral("MenuItem_PSendTo")};
    const auto shown = [&] { return std::all_of(hosts.cbegin(), hosts.cend(), [&](const QString &h) { return entry(h); }); };
    ASSERT_TRUE(WaitUntil(shown, kLoadedWaitMs));
    EXPECT_EQ(entry(u"mniSendTo")->text(), QStringLiteral("viewer 1.desktop"));

    list->SelectRows(2, 2, 2);
    entry(u"MenuItem_PSendTo")->trigger();
    EXPECT_EQ(RecordedArgs(program), QStringList{clips[2]});
    entry(u"mniPSendTo")->trigger();
    EXPECT_EQ(RecordedArgs(program), QStringList{clips[0]});

    ASSERT_TRUE(QFile::remove(list->SendTo->SendToFolder + QStringLiteral("viewer 1.desktop")));
    EXPECT_TRUE(WaitUntil([&] { return !entry(u"mniSendTo") && !entry(u"mniPSendTo") && !entry(u"MenuItem_PSendTo"); },
                          kLoadedWaitMs));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace

namespace {

// An MP3 whose ID3v2.3 tag holds only the title.
QByteArray TitledMp3(const QString &title)
{
    static const QByteArray audio = TestDir::Read(MediaFixtures::Get().Path(QStringLiteral("a.mp3")));
    return id3::Tag(3, id3::Frame23("TIT2", id3::Text(1, QByteArray("\xFF\xFE", 2) + id3::Utf16Le(title)))) + audio;
}

QString EntryTitle(const TMyDSPlayer &player, int index)
{
    const auto *tag = dynamic_cast<const TMyCustomTag *>(player.Playlist()->GetObject(index));
    return tag ? tag->Texts().Title : QString();
}

} // namespace

// The end of a tag write: every entry naming the file, under its own name or another, takes the
// tags read anew; the playlist window's panel shows them for its current row, and the player
// for its playing entry. Other entries keep theirs.
TEST_F(PlaylistWindowTest, EntriesOfAWrittenFileShowItsNewTags)
{
    const QString song = m_files.Write(QStringLiteral("song.mp3"), TitledMp3(QStringLiteral("古い題")));
    const QString other = m_files.Write(QStringLiteral("other.mp3"), TitledMp3(QStringLiteral("別の曲")));
    const QString link = m_files.Path(QStringLiteral("link.mp3"));
    ASSERT_TRUE(QFile::link(song, link));
    window->show();
    window->MyMessagePanel1TextChange(nullptr, QuotePanelText(song) + u' ' + QuotePanelText(other) + u' ' + QuotePanelText(link));
    ASSERT_TRUE(WaitPlaying(song));
    ShowList();
    list->SelectRows(2, 2, 2);
    list->celPlaylistClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->InfoText(0) == QStringLiteral("古い題"); }, kLoadedWaitMs));

    // The writer's copy takes the file's place.
    const QString copy = m_files.Write(QStringLiteral(".song.new"), TitledMp3(QStringLiteral("新しい題")));
    ASSERT_TRUE(QFile::remove(song) && QFile::rename(copy, song));
    window->PropertyEndWrite(song, true);
    EXPECT_EQ(EntryTitle(*Player(), 0), QStringLiteral("新しい題"));
    EXPECT_EQ(EntryTitle(*Player(), 2), QStringLiteral("新しい題"));
    EXPECT_NE(EntryTitle(*Player(), 1), QStringLiteral("新しい題"));
    EXPECT_EQ(CurrentEntryTags(*Player()).Title, QStringLiteral("新しい題"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->InfoText(0) == QStringLiteral("新しい題"); }, kLoadedWaitMs));
    EXPECT_TRUE(Player()->IsOpen());  // this player let go of nothing: it played on
}
