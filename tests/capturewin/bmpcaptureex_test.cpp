// The capture window on the fake engine, offscreen: the strip and its captions as the window
// widens, choosing a slot (preview and clipboard), keys, zoom, the history, the settings skipped
// with Shift and Ctrl, embedded mode and the overwrite question of saving.

#include "capture/capturetexts.h"
#include "capture/fakecaptureengine.h"
#include "capturewin/bmpcaptureex.h"
#include "capturewin/capturezoom.h"
#include "capturewin/openhistorylist.h"
#include "capturewin/pictureview.h"
#include "custom/myinifile.h"
#include "shellint/myfiledialogs.h"
#include "widgets/appinfo.h"
#include "widgets/heldmodifiers.h"

#include "support/tempdir.h"
#include "support/testapp.h"
#include "support/waits.h"

#include <QAction>
#include <QClipboard>
#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The window with its program starts recorded instead of made.
class RecordingCaptureWindow : public TApp_TOOLBmpCaptureEx {
public:
    using TApp_TOOLBmpCaptureEx::TApp_TOOLBmpCaptureEx;
    // Paths passed to RunProgramFile, in call order.
    QStringList started;

protected:
    // Records the path and reports success without starting anything, so the program menu can be
    // tested with no process.
    bool RunProgramFile(const QString &path) override
    {
        started << path;
        return true;
    }
};

// Each test gets its own home directory, set as TAVIO_HOME and XDG_CONFIG_HOME, so the settings
// file is written there. Every message box is recorded as "caption|text" and answered with
// `answer`. The clipboard is cleared so that ClipboardFrame gives -1 until the window puts a
// picture on it.
class CaptureWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        env.SetPath("TAVIO_HOME", home.Root());
        env.SetPath("XDG_CONFIG_HOME", home.Root());
        SetMsgBoxAnswerer([this](const QString &text, const QString &caption, int) {
            boxes << caption + QLatin1Char('|') + text;
            return answer;
        });
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The window goes first, because destroying it writes the settings. Only then are the
        // dialog and box hooks and the held modifiers removed, so they cannot leak into later
        // tests.
        win.reset();
        SetFileDialogHook(nullptr);
        SetMsgBoxAnswerer({});
        ClearHeldModifiers();
    }

    // The window owns the engine. `fake` stays valid only while `win` lives, and a second Make
    // replaces both.
    void Make(TFakeClip clip = {})
    {
        auto engine = std::make_unique<TFakeCaptureEngine>(clip);
        fake = engine.get();
        win = std::make_unique<RecordingCaptureWindow>(std::move(engine));
        win->show();
    }

    // Waits until the strip holds a finished run (the commands are enabled again).
    bool WaitRun()
    {
        // The time handler is driven by hand on each poll. The run counts as done when nothing is
        // capturing and slot 0 has a time (not negative).
        return Settled([&] {
            win->Capture()->Timer_TimeTimer();
            return !win->Capture()->Capturing() && win->Capture()->SlotTime(0) >= 0;
        });
    }

    // The frame number each slot's picture carries.
    std::vector<int> StripFrames() const
    {
        std::vector<int> frames;
        for (int i = 0; i < win->SlotCount(); ++i)
            frames.push_back(TFakeCaptureEngine::FrameNumber(win->Capture()->Slot(i).Picture));
        return frames;
    }

    static int ClipboardFrame()
    {
        const QImage picture = QGuiApplication::clipboard()->image();
        if (picture.isNull())
            return -1;
        // RGB32 on the clipboard: the frame number's low byte is the blue channel.
        const QRgb p = picture.pixel(0, 0);
        // The green channel carries the next byte: frame 300 = 0x012C reads as blue 44 and green
        // 1.
        return qBlue(p) | (qGreen(p) << 8);
    }

    // `home` holds the settings, and `media` holds the files the tests open, save and register.
    TestDir home, media;
    ScopedEnvironment env;
    std::unique_ptr<RecordingCaptureWindow> win;
    TFakeCaptureEngine *fake = nullptr;
    QStringList boxes;
    // The answer every message box gets; tests set IDNO to refuse.
    int answer = IDYES;
};

} // namespace

TEST_F(CaptureWindowTest, EmbeddedModeOpensOnThePlayersFrameAndCapturesAtOnce)
{
    Make();
    // Embedded mode hides the help menu, checks mute, renames the exit command and removes the
    // version-info shortcut.
    win->SetEmbedded();
    EXPECT_FALSE(win->Menu_Help->menuAction()->isVisible());
    EXPECT_TRUE(win->Command(u"Action_PlayMute")->isChecked());
    EXPECT_EQ(win->Command(u"Action_FileExit")->text(), QStringLiteral("閉じる(&C)"));
    EXPECT_TRUE(win->Command(u"Action_HelpVersionInfo")->shortcut().isEmpty());
    EXPECT_EQ(win->windowTitle(), AppTitle() + QStringLiteral(" - 静止画キャプチャ"));

    const QString file = media.Write(QStringLiteral("clip.mp4"), "frames");
    // 0.01 s into frame 40, so the run starts on it: 40..44.
    win->OpenAndCapture(file, fake->TimeOf(40) + 0.01);
    ASSERT_TRUE(WaitRun());
    EXPECT_EQ(StripFrames(), (std::vector<int>{40, 41, 42, 43, 44}));
    // The title becomes the file name while media is open, and goes back to the application title
    // on close.
    EXPECT_EQ(win->windowTitle(), QStringLiteral("clip.mp4"));
    // The run ends on slot 0: shaded, previewed and on the clipboard.
    EXPECT_EQ(win->SelectedSlot(), 0);
    EXPECT_EQ(TFakeCaptureEngine::FrameNumber(win->SelectedPicture()), 40);
    EXPECT_EQ(ClipboardFrame(), 40);
    // The slot captions are the slot times formatted by SlotTimeText.
    EXPECT_EQ(win->SlotLabel(2)->text(), capture::SlotTimeText(win->Capture()->SlotTime(2)));

    win->Capture()->CloseMedia();
    EXPECT_EQ(win->windowTitle(), AppTitle() + QStringLiteral(" - 静止画キャプチャ"));
}

TEST_F(CaptureWindowTest, LeftAndRightKeysMoveTheChoiceAndTheClipboardFollows)
{
    Make();
    win->OpenAndCapture(media.Write(QStringLiteral("a.mp4"), "x"), fake->TimeOf(10) + 0.01);
    ASSERT_TRUE(WaitRun());
    const struct {
        Qt::Key key;
        int slot;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 0}};
    for (const auto &s : steps) {
        QTest::keyClick(win->Panel_Video, s.key);
        EXPECT_EQ(win->SelectedSlot(), s.slot);
        // The strip starts at frame 10, so the clipboard holds frame 10 + slot.
        EXPECT_EQ(ClipboardFrame(), 10 + s.slot);
        EXPECT_EQ(win->SlotPanel(s.slot)->backgroundRole(), QPalette::Dark);
    }
    // A click on another slot's label chooses that slot.
    QTest::mouseClick(win->SlotLabel(4), Qt::LeftButton);
    EXPECT_EQ(win->SelectedSlot(), 4);
    EXPECT_EQ(ClipboardFrame(), 14);
    // The chosen slot is drawn with the Dark role, and the others go back to Button.
    EXPECT_EQ(win->SlotPanel(0)->backgroundRole(), QPalette::Button);
}

TEST_F(CaptureWindowTest, WideningTheWindowGrowsTheStripAndItsCaptions)
{
    Make();
    win->OpenAndCapture(media.Write(QStringLiteral("a.mp4"), "x"), fake->TimeOf(20) + 0.01);
    ASSERT_TRUE(WaitRun());
    ASSERT_EQ(win->SlotCount(), 5);
    // Room for the two strip buttons and exactly eight slots.
    win->resize(TApp_TOOLBmpCaptureEx::kStripButtonWidth * 2 + 8 * TApp_TOOLBmpCaptureEx::kSlotWidth, win->height());
    // The strip follows once resize events pause.
    ASSERT_TRUE(Settled([&] { return win->SlotCount() == 8; }));
    // The capture commands' texts carry the current slot count.
    EXPECT_EQ(win->Command(u"Action_CaptureBack")->text(), QStringLiteral("前の8フレームをキャプチャ(&B)"));
    EXPECT_EQ(win->Command(u"Action_CaptureNext")->text(), QStringLiteral("次の8フレームをキャプチャ(&N)"));
    for (int i = 5; i < 8; ++i) {
        ASSERT_NE(win->SlotImage(i), nullptr) << i;
        // New slots show the last old slot's frame and time until the next run.
        EXPECT_EQ(win->SlotLabel(i)->text(), win->SlotLabel(4)->text()) << i;
        EXPECT_FALSE(win->SlotImage(i)->pixmap().isNull()) << i;
    }
    // The eight-slot strip ends on 24, copied into the new slots, so Next gives 25..32. WaitRun
    // would not do here, because slot 0 already has a time. The wait instead looks for frame 25 in
    // slot 0.
    win->Execute(u"Action_CaptureNext");
    ASSERT_TRUE(Settled([&] {
        win->Capture()->Timer_TimeTimer();
        return !win->Capture()->Capturing() && TFakeCaptureEngine::FrameNumber(win->Capture()->Slot(0).Picture) == 25;
    }));
    EXPECT_EQ(StripFrames(), (std::vector<int>{25, 26, 27, 28, 29, 30, 31, 32}));

    // Narrower than five slots still keeps five.
    win->resize(200, win->height());
    ASSERT_TRUE(Settled([&] { return win->SlotCount() == 5; }));
    EXPECT_EQ(win->SlotPanel(5), nullptr);
}

TEST_F(CaptureWindowTest, ZoomStepsKeepThePointUnderTheMouseAndFitReturns)
{
    // A 320 x 240 fake clip, so ImageRect and the zoom label can be checked against that size.
    Make({.width = 320, .height = 240});
    win->resize(900, 700);
    win->OpenAndCapture(media.Write(QStringLiteral("a.mp4"), "x"), 0);
    ASSERT_TRUE(WaitRun());
    ASSERT_TRUE(win->Command(u"Action_ZoomAlwaysFit")->isChecked());
    const QSize area = win->Grid_Bitmap->size();
    EXPECT_EQ(win->ImageRect().size(), capturewin::FittedSize({320, 240}, area));

    // Wheel up over the frame zooms in around the mouse; the label follows.
    const QPoint mouse(area.width() / 2 + 10, area.height() / 2 - 5);
    const QRect before = win->ImageRect();
    // Where the mouse sits across the picture, as a fraction of its width before the zoom.
    const double fx = double(mouse.x() - before.x()) / before.width();
    QWheelEvent up(QPointF(mouse), QPointF(win->Grid_Bitmap->mapToGlobal(mouse)), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(win->Grid_Bitmap, &up);
    const QRect after = win->ImageRect();
    EXPECT_FALSE(win->Command(u"Action_ZoomAlwaysFit")->isChecked());
    EXPECT_GT(after.width(), before.width());
    // The mouse-anchored position is only checked once the zoomed picture is wider than the area.
    if (after.width() > area.width()) {
        EXPECT_NEAR(double(mouse.x() - after.x()) / after.width(), fx, 0.01);
    }
    // The label is built from the shown width against the picture's 320 px.
    EXPECT_EQ(win->Label_Stretch->text(), capturewin::ZoomLabelText(after.width(), 320));

    // Actual size, then back to fit.
    win->Execute(u"Action_Zoom100");
    EXPECT_EQ(win->ImageRect().size(), QSize(320, 240));
    EXPECT_EQ(win->Label_Stretch->text(), QStringLiteral("[ 100% ]"));
    win->Execute(u"Action_ZoomAlwaysFit");
    EXPECT_EQ(win->ImageRect().size(), capturewin::FittedSize({320, 240}, area));
}

TEST(CaptureZoom, StepsFollowTheTableAndStayInTheirRange)
{
    const struct {
        double scale;
        bool up;
        double next;
    } cases[] = {
        {1.0, true, 1.1}, {1.0, false, 0.9}, {2.0, true, 3.0}, {3.0, false, 2.0},  {10.0, true, 10.0},
        {0.1, false, 0.09}, {0.09, true, 0.1}, {1.04, true, 1.1}, {1.06, true, 1.2}, {0.01, false, 0.01},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(capturewin::NextZoomScale(c.scale, c.up), c.next) << c.scale << (c.up ? " up" : " down");
    // Never below the fitted width, never above ten times the picture.
    const QSize picture(100, 50), area(400, 400);
    // 100 x 50 fitted into 400 x 400 is 400 wide, and ten times the picture is 1000. So 400 and
    // 1000 are the two bounds and come back unchanged.
    EXPECT_EQ(capturewin::ZoomedWidth(picture, area, 400, false, false), 400);
    EXPECT_EQ(capturewin::ZoomedWidth(picture, area, 1000, true, false), 1000);
    EXPECT_EQ(capturewin::ZoomedWidth(picture, area, 500, true, true), 501);
}

TEST(CaptureHistory, TheNewestIsOnTopAndTheEleventhPushesTheOldestOut)
{
    QStringList history;
    // Adds /v/0 .. /v/10. Only ten are kept, newest first, so /v/0 is dropped.
    for (int i = 0; i < 11; ++i)
        capturewin::AddToOpenHistory(history, QStringLiteral("/v/%1.mp4").arg(i));
    ASSERT_EQ(history.size(), 10);
    EXPECT_EQ(history.first(), QStringLiteral("/v/10.mp4"));
    EXPECT_EQ(history.last(), QStringLiteral("/v/1.mp4"));
    // Adding a path already listed moves it to the top rather than adding a second copy.
    capturewin::AddToOpenHistory(history, QStringLiteral("/v/5.mp4"));
    EXPECT_EQ(history.first(), QStringLiteral("/v/5.mp4"));
    EXPECT_EQ(history.count(QStringLiteral("/v/5.mp4")), 1);
    // Paths differing in case are different files.
    capturewin::AddToOpenHistory(history, QStringLiteral("/V/5.mp4"));
    EXPECT_EQ(history.count(QStringLiteral("/v/5.mp4")), 1);
    EXPECT_EQ(history.size(), 10);
}

TEST_F(CaptureWindowTest, TheHistoryIsKeptInTheSettingsFirstLineOnTop)
{
    Make();
    const QString a = media.Write(QStringLiteral("a.mp4"), "x");
    const QString b = media.Write(QStringLiteral("b.mp4"), "x");
    ASSERT_TRUE(win->OpenCaptureMedia(a));
    ASSERT_TRUE(win->OpenCaptureMedia(b));
    EXPECT_EQ(win->OpenHistory(), (QStringList{b, a}));
    EXPECT_EQ(win->Menu_OpenHistory->actions().first()->text(), QStringLiteral("b.mp4"));
    win->Command(u"Action_ShowTimeVerbose")->setChecked(true);
    // The new window below reads what this one wrote: the history in the same order, and the
    // verbose-time check.
    win.reset(); // writes the settings

    Make();
    EXPECT_EQ(win->OpenHistory(), (QStringList{b, a}));
    EXPECT_TRUE(win->Command(u"Action_ShowTimeVerbose")->isChecked());
    // A history item opens its path.
    win->Menu_OpenHistory->actions().last()->trigger();
    EXPECT_EQ(win->Capture()->MediaFile(), a);
}

TEST_F(CaptureWindowTest, ShiftAndCtrlSkipTheSettingsBothWays)
{
    {
        // Settings stored beforehand: toolbar off and one program. The block closes so the file is
        // written before its bytes are read.
        TMyIniFile ini;
        ini.WriteBool(QStringLiteral("CAPTURE_Option"), QStringLiteral("ToolBar"), false);
        TMyWStrings programs;
        programs.Add(QStringLiteral("/usr/bin/true"));
        ini.WriteSectionLines(QStringLiteral("CAPTURE_ProgramList"), programs);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const QByteArray before = [] {
        QFile f(TMyIniFile::DefaultFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Held while the window is made and while it is destroyed. Defaults are used (toolbar on, no
    // programs), and a change such as hiding the status bar is not written: the file keeps its
    // earlier bytes.
    SetHeldModifiers(Qt::ShiftModifier | Qt::ControlModifier);
    Make();
    EXPECT_TRUE(win->Command(u"Action_ShowToolBar")->isChecked());
    EXPECT_TRUE(win->ProgramList().isEmpty());
    EXPECT_FALSE(win->Command(u"Action_ProgramDel")->isEnabled());
    win->Command(u"Action_ShowStatusBar")->setChecked(false);
    win.reset();
    QFile f(TMyIniFile::DefaultFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Without them the stored settings are read.
    ClearHeldModifiers();
    Make();
    EXPECT_FALSE(win->Command(u"Action_ShowToolBar")->isChecked());
    EXPECT_EQ(win->ProgramList(), QStringList{QStringLiteral("/usr/bin/true")});
    EXPECT_TRUE(win->Command(u"Action_ProgramDel")->isEnabled());
}

TEST_F(CaptureWindowTest, NoToTheOverwriteQuestionLeavesTheFileAsItWas)
{
    Make();
    win->OpenAndCapture(media.Write(QStringLiteral("a.mp4"), "x"), 0);
    ASSERT_TRUE(WaitRun());
    // "x.jpg" with the JPEG filter writes "x.jpeg": the question names that file.
    const QString existing = media.Write(QStringLiteral("x.jpeg"), "old bytes");
    answer = IDNO;
    // Filter 3 is JPEG and changes the extension to .jpeg. The overwrite question therefore names
    // the existing x.jpeg, and refusing must neither change it nor write x.jpg.
    win->SaveSelectedAs(media.Path(QStringLiteral("x.jpg")), 3);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("名前を付けて保存|") + existing + QStringLiteral("\rは既に存在します。上書きしますか?"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old bytes"));
    EXPECT_FALSE(QFile::exists(media.Path(QStringLiteral("x.jpg"))));

    // Yes writes it.
    answer = IDYES;
    win->SaveSelectedAs(media.Path(QStringLiteral("x.jpg")), 3);
    // Reopened so the read sees the file as rewritten.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file now starts with the JPEG start-of-image marker.
    EXPECT_TRUE(f.readAll().startsWith("\xFF\xD8"));
}

TEST_F(CaptureWindowTest, SwitchingTheGrabberKeepsTheStripButClosingEmptiesIt)
{
    Make();
    win->OpenAndCapture(media.Write(QStringLiteral("a.mp4"), "x"), fake->TimeOf(12) + 0.01);
    ASSERT_TRUE(WaitRun());
    const QString label = win->SlotLabel(3)->text();
    ASSERT_FALSE(label.isEmpty());
    // Switching reopens the media in timer mode. The strip's captions and pictures and the chosen
    // picture must survive the reopen.
    win->Command(u"Action_CaptureSampleGrabber")->trigger(); // off: a reopen in timer mode
    EXPECT_FALSE(win->Capture()->GrabberActive());
    EXPECT_TRUE(win->Capture()->IsOpen());
    EXPECT_EQ(win->SlotLabel(3)->text(), label);
    EXPECT_FALSE(win->SlotImage(3)->pixmap().isNull());
    EXPECT_FALSE(win->SelectedPicture().isNull());

    // Closing clears the captions and the chosen picture and disables Copy.
    win->Execute(u"Action_FileClose");
    EXPECT_TRUE(win->SlotLabel(3)->text().isEmpty());
    EXPECT_TRUE(win->SelectedPicture().isNull());
    EXPECT_FALSE(win->Command(u"Action_EditCopy")->isEnabled());
}

TEST_F(CaptureWindowTest, TheProgramListRefusesAPathAlreadyThereThroughALink)
{
    Make();
    // An executable script, plus a symbolic link to it, to register under two names.
    const QString tool = media.Write(QStringLiteral("tool"), "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    const QString link = media.Path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(tool, link));
    // Makes the next file dialog return `path`: the list selection is cleared, the path is typed
    // into the name field and the dialog is accepted.
    auto choose = [](const QString &path) {
        SetFileDialogHook([path](QFileDialog *dlg) {
            dlg->findChild<QAbstractItemView *>(QStringLiteral("listView"))->clearSelection();
            dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog *>(dlg)->accept();
        });
    };
    choose(tool);
    win->Execute(u"Action_ProgramAdd");
    ASSERT_EQ(win->ProgramList(), QStringList{tool});
    EXPECT_TRUE(win->Command(u"Action_ProgramDel")->isEnabled());

    choose(link);
    // The link resolves to the registered script, so it is refused. The list is unchanged, and one
    // box names the link by file name only.
    win->Execute(u"Action_ProgramAdd");
    EXPECT_EQ(win->ProgramList(), QStringList{tool});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], AppTitle() + QStringLiteral("|link\rは登録済みです"));

    // Its run item starts it; its delete item asks, then removes it.
    QAction *run = win->Menu_Program->actions().last();
    // Run items are titled by file name.
    EXPECT_EQ(run->text(), QStringLiteral("tool"));
    run->trigger();
    EXPECT_EQ(win->started, QStringList{tool});
    answer = IDYES;
    // The delete item asks first, and the IDYES answer lets it remove the entry, which disables
    // the delete command.
    win->Menu_ProgramDel->actions().first()->trigger();
    EXPECT_TRUE(win->ProgramList().isEmpty());
    EXPECT_FALSE(win->Command(u"Action_ProgramDel")->isEnabled());
}

TEST_F(CaptureWindowTest, ADropOpensTheFirstFile)
{
    Make();
    const QString a = media.Write(QStringLiteral("a.mp4"), "x");
    const QString b = media.Write(QStringLiteral("b.mp4"), "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win.get(), &enter);
    // The drag must be accepted, or no drop would follow.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win.get(), &drop);
    // Only the first dropped file is opened, and only it enters the history.
    EXPECT_EQ(win->Capture()->MediaFile(), a);
    EXPECT_EQ(win->OpenHistory(), QStringList{a});
}
