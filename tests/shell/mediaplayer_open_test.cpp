// Opening media in the player window: drops, the open dialog, a second opening during a long
// collection, adding that finds nothing, saving the list and the resume point of a replaced list.
#include "custom/myinifile.h"
#include "engine/dsplayer.h"
#include "platform/appstate.h"
#include "platform/uihooks.h"
#include "playlist/mediaplaylist.h"
#include "shell/appguard.h"
#include "shell/mediaplayer.h"
#include "shell/opener.h"
#include "shell/transport.h"
#include "shell/videoowner.h"
#include "shellint/myfiledialogs.h"
#include "support/mediafixtures.h"
#include "support/playerwindowfixture.h"
#include "support/tempdir.h"
#include "widgets/appinfo.h"
#include "widgets/busycount.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Returns the player's playlist as strings, in list order, so each test can compare it with a
// whole expected list at once.
QStringList Entries(TApp_MEDIAPlayer &window) { return window.plyMedia()->Playlist()->ToStringList(); }

// Each test gets a fresh window from NewWindow() in SetUp, and beeps from the platform are counted
// in m_beeps.
class OpenTest : public PlayerWindowFixture<> {
protected:
    void SetUp() override
    {
        PlayerWindowFixture::SetUp();
        // A file that cannot play stays in the list and nothing further opens (the other boxes
        // only inform).
        answer = IDCANCEL;
        // The handler captures this, so TearDown resets it to nullptr before the fixture goes
        // away.
        platform::SetBeepHandler([this] { ++m_beeps; });
        NewWindow();
    }
    void TearDown() override
    {
        PlayerWindowFixture::TearDown();
        // Dialog hooks set by the tests capture their locals by reference, so the hook is cleared
        // once the test ends.
        SetFileDialogHook(nullptr);
        platform::SetBeepHandler(nullptr);
    }
    // Makes a real, playable WAV of 20 buffers, creating parent folders first; an existing file is
    // reused, so the same name can be asked for twice.
    QString Clip(const QString &name)
    {
        const QString path = m_files.Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFileInfo::exists(path))
            MakeMediaFile(path, Words(QStringLiteral("audiotestsrc num-buffers=20 ! audio/x-raw,rate=44100 ! wavenc")));
        return path;
    }
    // Writes the single byte "x" under a media name: the file exists and is listed by name, but
    // holds no playable media.
    QString Touch(const QString &name)
    {
        QDir().mkpath(QFileInfo(m_files.Path(name)).absolutePath());
        return m_files.Write(name, "x");
    }

    int m_beeps = 0;
};

// Touched files are enough here because the drop is checked only by the names it collects, not by
// playback.
TEST_F(OpenTest, ADroppedFolderExecutableAndFileGiveTheFoldersMediaAndTheFile)
{
    const QString folder = m_files.Path(QStringLiteral("show"));
    for (const char *name : {"show/第十話.wav", "show/第2話.wav", "show/第1話.wav", "show/sub/１２.wav",
                             "show/notes.txt", "show/cover.jpg.exe"})
        Touch(QString::fromUtf8(name));
    const QString exe = Touch(QStringLiteral("setup.exe"));
    const QString file = Touch(QStringLiteral("single.wav"));
    // A dropped name whose bytes are no text names neither of these files.
    Touch(QStringLiteral("\uFFFD\uFFFD.wav"));
    // A file named with literal percent signs, so that a naive decoding of the URL below would
    // find it.
    Touch(QStringLiteral("%82%A0.wav"));
    // The root is percent-encoded but keeps its slashes, and raw escapes are appended; fromEncoded
    // keeps them as bytes, so the resulting path matches neither the replacement-character file
    // nor the literal one.
    const QUrl noText = QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(m_files.Root(), "/") + "/%82%A0.wav");

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(exe), QUrl::fromLocalFile(file),
                  QUrl(QStringLiteral("https://example.invalid/a.wav")), noText});
    // A drop is delivered to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter event goes first, because the drop is only delivered once the entry was accepted.
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    // The drop's collection finishes later, so this waits up to 5 s for the first entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->plyMedia()->EntryCount() > 0; }, 5000));
    // The folder's own files come in number-aware order, then its sub-folder; the .txt, the .exe
    // files, the URL and the undecodable name are left out; the single file follows in drop order.
    EXPECT_EQ(Entries(*window), (QStringList{folder + QStringLiteral("/第1話.wav"), folder + QStringLiteral("/第2話.wav"),
                                             folder + QStringLiteral("/第十話.wav"), folder + QStringLiteral("/sub/１２.wav"),
                                             file}));
    // Each history records only its own kind: the folder in the folder history, the playable
    // single file in the file history.
    EXPECT_EQ(window->Opener->HistoryOpenFolder.Items(), QStringList{folder});
    EXPECT_EQ(window->Opener->HistoryOpenFile.Items(), QStringList{file});
}

// 60 folders of 100 files each make a collection long enough for a queued timer to fire inside it.
TEST_F(OpenTest, ASecondOpeningDuringALongCollectionOnlyBeeps)
{
    for (int d = 0; d < 60; ++d)
        for (int f = 0; f < 100; ++f)
            Touch(QStringLiteral("tree/%1/%2.mp3").arg(d).arg(f));
    const QString other = Touch(QStringLiteral("other.mp3"));
    TApp_MEDIAPlaylist *playlist = window->PlaylistWindow();
    bool tried = false;
    QString captionWhileCollecting, listCaptionWhileCollecting;
    // A zero-delay timer only fires when events are processed; the first one to run is inside
    // OpenPaths below, so tried shows that the collection lets events run.
    QTimer::singleShot(0, window.get(), [&] {
        tried = true;
        // What the search reports reaches both captions at the progress timer's next tick.
        TMyDSPlaylist *list = window->plyMedia()->Playlist();
        ASSERT_TRUE(list->OnFileFound);
        // The found callback is called directly with the count 7 and a made-up path, and the timer
        // tick is forced so both captions update now instead of at the next real tick.
        list->OnFileFound(list, 7, QStringLiteral("/x/曲.mp3"));
        window->Opener->Timer_GetFileTimer();
        captionWhileCollecting = window->windowTitle();
        listCaptionWhileCollecting = playlist->windowTitle();
        // A second opening while the first one is still collecting.
        window->OpenPaths({other}, true);
    });
    window->OpenPaths({m_files.Path(QStringLiteral("tree"))}, true);
    ASSERT_TRUE(tried) << "the collection did not let events run";
    // Exactly one beep, from the turned-away second opening; the first collection still ends with
    // all 60 × 100 = 6000 entries.
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(window->plyMedia()->EntryCount(), 6000);
    EXPECT_FALSE(Entries(*window).contains(other));
    EXPECT_EQ(captionWhileCollecting, QStringLiteral("[7] /x/曲.mp3"));
    EXPECT_EQ(listCaptionWhileCollecting, QStringLiteral("[7] /x/曲.mp3"));
    // The playlist window's caption is back at rest once the list is loaded.
    EXPECT_EQ(playlist->windowTitle(), QStringLiteral("プレイリスト"));
    EXPECT_FALSE(window->Opener->Opening());
}

TEST_F(OpenTest, EscapeEndsALongCollectionWhileInputIsOff)
{
    // 30 × 100 = 3000 files; fewer than 3000 entries afterwards shows the escape cut the
    // collection short.
    for (int d = 0; d < 30; ++d)
        for (int f = 0; f < 100; ++f)
            Touch(QStringLiteral("tree/%1/%2.mp3").arg(d).arg(f));
    window->show();
    bool pressed = false;
    QTimer::singleShot(0, window.get(), [&] {
        // Input is off while the files are collected: the key is turned away from the window,
        // but the search still sees it held.
        ASSERT_TRUE(window->Busy->IsBusy());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &press);
        pressed = true;
    });
    // As a command line brings it: the dispatcher opens with input off.
    window->MyMessagePanel1TextChange(nullptr, QStringLiteral("\"%1\"").arg(m_files.Path(QStringLiteral("tree"))));
    // The release is sent after the opening returns, so the platform's held-key state is cleared;
    // EscapeKeyDown() is checked below.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &release);
    ASSERT_TRUE(pressed);
    EXPECT_LT(window->plyMedia()->EntryCount(), 3000);
    EXPECT_FALSE(window->plyMedia()->IsOpen());
    EXPECT_FALSE(window->Opener->Opening());
    EXPECT_FALSE(platform::EscapeKeyDown());
    // A cancelled collection shows no message box.
    EXPECT_TRUE(boxTexts.isEmpty()) << boxTexts.join(u'|').toStdString();
}

TEST_F(OpenTest, AddingThatFindsNothingLeavesPlaybackAlone)
{
    const QString a = Clip(QStringLiteral("a.wav")), b = Clip(QStringLiteral("b.wav"));
    window->OpenPaths({a, b}, true);
    TMyDSPlayer *player = window->plyMedia();
    // The second entry, b, plays before anything is added.
    player->PlayIndex(1);
    ASSERT_EQ(player->ItemIndex, 1);
    window->Command(u"actList_OpenAdd")->setChecked(true);
    window->Command(u"actOpt_Random")->trigger();
    // With adding on and random play on, a folder that yields no file leaves the index at 1, the
    // file at b and the count at 2.
    window->OpenPaths({m_files.Path(QStringLiteral("nothing here"))}, true);
    EXPECT_EQ(player->ItemIndex, 1);
    EXPECT_EQ(player->FileName(), b);
    EXPECT_EQ(player->EntryCount(), 2);

    // Adding a file: it is appended and plays.
    const QString c = Clip(QStringLiteral("c.wav"));
    // An added file goes to the end of the list and becomes the playing entry, index 2, even with
    // random play on.
    window->OpenPaths({c}, true);
    EXPECT_EQ(Entries(*window), (QStringList{a, b, c}));
    EXPECT_EQ(player->ItemIndex, 2);
    EXPECT_TRUE(boxTexts.isEmpty()) << boxTexts.join(QLatin1Char('|')).toStdString();
}

TEST_F(OpenTest, TheOpenDialogOpensSeveralFilesAndCancelChangesNothing)
{
    const QString a = Clip(QStringLiteral("d/a.wav")), b = Clip(QStringLiteral("d/b.wav"));
    window->Opener->dlgOpenFile->InitialDir = m_files.Path(QStringLiteral("d"));
    bool panelInside = false;
    // The hook stands in for the user: it clears any list selection so only the typed names count,
    // types two quoted names and accepts.
    SetFileDialogHook([&](QFileDialog *dialog) {
        // The open panel is placed inside the dialog and visible only while the dialog runs; it is
        // hidden again afterwards.
        panelInside = dialog->isAncestorOf(window->Opener->pnlOpenFile) && window->Opener->pnlOpenFile->isVisible();
        dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"))->clearSelection();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"a.wav\" \"b.wav\""));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window->Command(u"Action_FileOpenFile")->trigger();
    EXPECT_TRUE(panelInside);
    EXPECT_FALSE(window->Opener->pnlOpenFile->isVisible());
    EXPECT_EQ(Entries(*window), (QStringList{a, b}));
    EXPECT_EQ(window->plyMedia()->ItemIndex, 0);
    // The file history lists the most recent first, so b comes before a.
    EXPECT_EQ(window->Opener->HistoryOpenFile.Items(), (QStringList{b, a}));

    // Both the file dialog and the folder dialog are rejected, and the list stays as it was.
    SetFileDialogHook([](QFileDialog *dialog) { dialog->reject(); });
    window->Command(u"Action_FileOpenFile")->trigger();
    window->Command(u"Action_FileOpenFolder")->trigger();
    EXPECT_EQ(Entries(*window), (QStringList{a, b}));
}

TEST_F(OpenTest, SavingWithoutDialogWritesTheListAndAFailureNamesTheFile)
{
    const QString a = Clip(QStringLiteral("a.wav"));
    window->OpenPaths({a}, true);
    // The name has no extension; with filter index 1 the file written is list.m3u8.
    window->Opener->dlgSaveList->FileName = m_files.Path(QStringLiteral("out/list"));
    window->Opener->dlgSaveList->FilterIndex = 1;
    // Execute saves under the preset name without showing the dialog.
    window->Execute(u"Action_FileSaveAs");
    // The "out" folder does not exist yet, so the save fails with one box whose text starts with
    // the path.
    ASSERT_EQ(boxTexts.size(), 1);  // the folder does not exist
    EXPECT_TRUE(boxTexts[0].startsWith(m_files.Path(QStringLiteral("out/list")))) << boxTexts[0].toStdString();

    QDir().mkpath(m_files.Path(QStringLiteral("out")));
    window->Command(u"actList_SaveRelativePath")->setChecked(true);
    window->Execute(u"Action_FileSaveAs");
    EXPECT_EQ(boxTexts.size(), 1);
    // With relative paths on, a list in out/ names the root's a.wav as "../a.wav", each line
    // ending in CRLF.
    EXPECT_EQ(TestDir::Read(m_files.Path(QStringLiteral("out/list.m3u8"))), QByteArray("../a.wav\r\n"));
}

TEST_F(OpenTest, AResumePointBelongsToItsList)
{
    const QString a = Clip(QStringLiteral("a.wav"));
    // A resume point for an earlier list: index 3 at 12 s.
    window->Transport->SavedIndex = 3;
    window->Transport->SavedPosition = 12;
    window->OpenPaths({a}, true);
    // Opening a new list drops the resume point (index −1) and starts at entry 0 instead of 3.
    EXPECT_EQ(window->Transport->SavedIndex, -1);
    EXPECT_EQ(window->plyMedia()->ItemIndex, 0);
}

TEST_F(OpenTest, ThisFolderOnlyOpensTheFilesDirectlyInsideAndRecordsItsOwnHistory)
{
    // a holds album/b.wav and b holds album/a.wav, so the expected {b, a} is the file names in
    // order.
    const QString a = Clip(QStringLiteral("album/b.wav"));
    const QString b = Clip(QStringLiteral("album/a.wav"));
    Clip(QStringLiteral("album/bonus/c.wav"));
    Touch(QStringLiteral("album/cover.txt"));
    const QString folder = m_files.Path(QStringLiteral("album"));
    window->OpenThisFolderOnly({folder});
    QStringList entries = Entries(*window);
    EXPECT_EQ(entries, (QStringList{b, a}));  // number-aware order, no sub-folder, no text file
    EXPECT_EQ(window->Opener->HistoryOpenThisFolder.Items(), QStringList{folder});
    EXPECT_TRUE(window->Opener->HistoryOpenFile.Items().isEmpty());
    EXPECT_TRUE(window->Opener->HistoryOpenFolder.Items().isEmpty());
    // The dialog's start folder becomes the parent of the opened folder, with a trailing slash.
    EXPECT_EQ(window->Opener->dlgOpenThisFolder->InitialDir, m_files.Root() + QLatin1Char('/'));
}

TEST_F(OpenTest, VolumeMuteAndBalanceComeBackWithTheSettings)
{
    // Muted before the volume is set, so the saved volume 30 must survive the mute.
    window->Command(u"actPlay_Mute")->trigger();
    window->SetVolumePosition(30);
    window->SetBalancePosition(-20);
    const QString ini = m_home.Path(QStringLiteral("play.ini"));
    {
        TMyIniFile file(ini);
        window->SaveSettings(file);
        // UpdateFile writes the file; the new window then reads it back.
        ASSERT_TRUE(file.UpdateFile());
    }
    auto next = std::make_unique<TApp_MEDIAPlayer>();
    {
        TMyIniFile file(ini);
        next->LoadSettings(file);
    }
    EXPECT_TRUE(next->IsChecked(u"actPlay_Mute"));
    EXPECT_EQ(next->plyMedia()->Volume(), 0);  // muted
    EXPECT_EQ(next->plyMedia()->Balance(), -20);
    // Unmuting restores the saved volume 30.
    next->Command(u"actPlay_Mute")->trigger();
    EXPECT_EQ(next->plyMedia()->Volume(), 30);
}

} // namespace
