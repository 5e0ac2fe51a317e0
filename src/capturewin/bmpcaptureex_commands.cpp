// The capture window's commands: the table they are made from, the transport and seek bar, the
// capture commands and the menus and tool bars that carry them.
#include "capturewin/bmpcaptureex.h"

#include "capture/capturetexts.h"
#include "capturewin/pictureview.h"
#include "engine/timetexts.h"
#include "widgets/glyphicons.h"
#include "widgets/heldmodifiers.h"
#include "widgets/mytrackbar.h"
#include "widgets/versioninfo.h"
#include "widgets/windowcommand.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// One row of kCommands. The name becomes the QAction's objectName, and its lower-cased form is the
// key into both m_commands and m_handlers. A null shortcut means the command has none. The checked
// value is only the starting state; for a command that is not checkable, setChecked leaves it
// unchecked.
struct TCaptureCommand {
    const char16_t *name;
    const char16_t *caption;
    const char16_t *hint;
    const char *shortcut;
    bool checkable;
    bool checked;
};

// The window's command list. Shortcuts are the window's own accelerators.
constexpr TCaptureCommand kCommands[] = {
    {u"Action_FileOpen", u"開く(&O)...", u"ファイルを開く", "Ctrl+O", false, false},
    {u"Action_FileSaveAs", u"画像を保存(&S)...", u"画像を保存", "Ctrl+S", false, false},
    {u"Action_FileSaveBmp", u"BMPで保存(&B)", u"BMPで保存", nullptr, false, false},
    {u"Action_FileSaveGif", u"GIFで保存(&G)", u"GIFで保存", nullptr, false, false},
    {u"Action_FileSaveJpeg", u"JPEGで保存(&J)", u"JPEGで保存", nullptr, false, false},
    {u"Action_FileClose", u"メディアを閉じる(&C)", u"メディアを閉じる", nullptr, false, false},
    {u"Action_FileExit", u"終了(&X)", u"終了", "Alt+F4", false, false},
    {u"Action_EditCopy", u"画像をコピー(&C)", u"画像をコピー", "Ctrl+C", false, false},
    {u"Action_CaptureNow", u"ビデオ映像をキャプチャ(&V)", u"ビデオ映像をキャプチャ", nullptr, false, false},
    {u"Action_CaptureBack", u"前の5フレームをキャプチャ(&B)", u"", nullptr, false, false},
    {u"Action_CaptureNext", u"次の5フレームをキャプチャ(&N)", u"", nullptr, false, false},
    {u"Action_CaptureSampleGrabber", u"サンプルグラバを使う(&G)", u"サンプルグラバを使う", nullptr, true, true},
    {u"Action_PlayPlayPause", u"再生/一時停止(&P)", u"再生/一時停止", nullptr, false, false},
    {u"Action_PlayReplay", u"リプレイ(&R)", u"リプレイ", nullptr, false, false},
    {u"Action_PlayStop", u"停止", u"停止", nullptr, false, false},
    {u"Action_PlayHome", u"先頭へ(&H)", u"先頭へ", nullptr, false, false},
    {u"Action_PlayEnd", u"末尾へ(&E)", u"末尾へ", nullptr, false, false},
    {u"Action_PlaySkipBack", u"30秒戻る", u"30秒戻る (Shift併用で10秒)", nullptr, false, false},
    {u"Action_PlaySkipNext", u"30秒進む", u"30秒進む (Shift併用で10秒)", nullptr, false, false},
    {u"Action_PlaySkip1minBack", u"1秒前のフレーム", u"1秒前のフレーム (Shift併用で0.5秒前のフレーム)", nullptr, false, false},
    {u"Action_PlaySkip1minNext", u"1秒後のフレーム", u"1秒後のフレーム (Shift併用で0.5秒後のフレーム)", nullptr, false, false},
    {u"Action_PlayFrameBack", u"前のフレーム", u"前のフレーム (Shift併用で5フレーム前)", nullptr, false, false},
    {u"Action_PlayFrameNext", u"次のフレーム", u"次のフレーム (Shift併用で5フレーム後)", nullptr, false, false},
    {u"Action_PlayRate_10", u"1.0", u"1.0", nullptr, true, true},
    {u"Action_PlayRate_09", u"0.9", u"0.9", nullptr, true, false},
    {u"Action_PlayRate_07", u"0.7", u"0.7", nullptr, true, false},
    {u"Action_PlayRate_05", u"0.5", u"0.5", nullptr, true, false},
    {u"Action_PlayMute", u"ミュート(&M)", u"ミュート", nullptr, true, false},
    {u"Action_FrameBack", u"前のキャプチャフレーム", u"前のキャプチャフレーム", nullptr, false, false},
    {u"Action_FrameNext", u"次のキャプチャフレーム", u"次のキャプチャフレーム", nullptr, false, false},
    {u"Action_ZoomUp", u"拡大(&U)", u"拡大", nullptr, false, false},
    {u"Action_ZoomDown", u"縮小(&D)", u"縮小", nullptr, false, false},
    {u"Action_Zoom100", u"実寸表示(&1)", u"実寸表示", nullptr, false, false},
    {u"Action_ZoomAlwaysFit", u"オートサイズ(&A)", u"オートサイズ", nullptr, true, true},
    {u"Action_Program", u"プログラム(&P)", u"プログラム", nullptr, false, false},
    {u"Action_ProgramRun", u"プログラム実行(&R)", u"プログラム実行", nullptr, false, false},
    {u"Action_ProgramAdd", u"リストに追加(&A)", u"リストに追加", nullptr, false, false},
    {u"Action_ProgramDel", u"リストから削除(&D)", u"リストから削除", nullptr, false, false},
    {u"Action_ProgramForeground", u"前面に移動のみ(&F)", u"起動済みなら前面に移動のみ", nullptr, true, false},
    {u"Action_ShowToolBar", u"ツールバー(&B)", u"ツールバー", nullptr, true, true},
    {u"Action_ShowStatusBar", u"ステータスバー(&S)", u"ステータスバー", nullptr, true, true},
    {u"Action_ShowHintPopup", u"ヒントをポップアップ表示(&H)", u"ヒントをポップアップ表示", nullptr, true, true},
    {u"Action_ShowTimeVerbose", u"時間を詳細表示(&T)", u"時間を詳細表示", nullptr, true, false},
    {u"Action_HelpVersionInfo", u"バージョン情報(&A)", u"バージョン情報", "F1", false, false},
};

// The commands' images.
constexpr TMyCommandGlyph kGlyphs[] = {
    {u"Action_FileOpen", TMyGlyph::OpenFile},
    {u"Action_FileSaveAs", TMyGlyph::SaveList},
    {u"Action_FileClose", TMyGlyph::Stop},
    {u"Action_FileExit", TMyGlyph::Exit},
    {u"Action_EditCopy", TMyGlyph::Copy},
    {u"Action_CaptureNow", TMyGlyph::Capture},
    {u"Action_CaptureBack", TMyGlyph::Back},
    {u"Action_CaptureNext", TMyGlyph::Next},
    {u"Action_PlayPlayPause", TMyGlyph::PlayPause},
    {u"Action_PlayReplay", TMyGlyph::Replay},
    {u"Action_PlayStop", TMyGlyph::Stop},
    {u"Action_PlaySkipBack", TMyGlyph::SkipBack},
    {u"Action_PlaySkipNext", TMyGlyph::SkipNext},
    {u"Action_PlaySkip1minBack", TMyGlyph::SkipBack},
    {u"Action_PlaySkip1minNext", TMyGlyph::SkipNext},
    {u"Action_PlayFrameBack", TMyGlyph::FrameBack},
    {u"Action_PlayFrameNext", TMyGlyph::FrameNext},
    {u"Action_PlayMute", TMyGlyph::Volume, TMyGlyph::Mute},
    {u"Action_ZoomUp", TMyGlyph::ZoomUp},
    {u"Action_ZoomDown", TMyGlyph::ZoomDown},
    {u"Action_Zoom100", TMyGlyph::OriginalSize},
    {u"Action_ZoomAlwaysFit", TMyGlyph::Fit},
    {u"Action_ProgramRun", TMyGlyph::SendTo},
    {u"Action_ProgramAdd", TMyGlyph::AddOn},
    {u"Action_ProgramForeground", TMyGlyph::WindowList},
    {u"Action_ShowToolBar", TMyGlyph::ToolBarCustom},
    {u"Action_ShowStatusBar", TMyGlyph::InfoPanel},
    {u"Action_ShowHintPopup", TMyGlyph::MenuPopup},
    {u"Action_ShowTimeVerbose", TMyGlyph::TimeVerbose},
    {u"Action_HelpVersionInfo", TMyGlyph::Version},
};

// Commands that need open media, and those a run disables.
constexpr const char16_t *kMediaCommands[] = {
    u"Action_FileClose", u"Action_FileSaveAs", u"Action_FileSaveBmp", u"Action_FileSaveGif", u"Action_FileSaveJpeg",
    u"Action_EditCopy", u"Action_PlayPlayPause", u"Action_PlayReplay", u"Action_PlayHome", u"Action_PlayEnd",
    u"Action_PlaySkipBack", u"Action_PlaySkipNext", u"Action_PlaySkip1minBack", u"Action_PlaySkip1minNext",
    u"Action_PlayFrameBack", u"Action_PlayFrameNext", u"Action_CaptureNow", u"Action_CaptureBack",
    u"Action_CaptureNext", u"Action_ZoomUp", u"Action_ZoomDown", u"Action_Zoom100", u"Action_ZoomAlwaysFit",
};
// These are the commands SetRunCommandsEnabled switches. It turns each one on only when it is
// asked to and media is open. Unlike kMediaCommands, this list leaves out FileClose and the four
// zoom commands, so a run never changes those.
constexpr const char16_t *kRunCommands[] = {
    u"Action_CaptureNow", u"Action_CaptureBack", u"Action_CaptureNext", u"Action_PlayPlayPause",
    u"Action_PlayReplay", u"Action_PlayHome", u"Action_PlayEnd", u"Action_PlaySkipBack", u"Action_PlaySkipNext",
    u"Action_PlaySkip1minBack", u"Action_PlaySkip1minNext", u"Action_PlayFrameBack", u"Action_PlayFrameNext",
    u"Action_FileSaveAs", u"Action_FileSaveBmp", u"Action_FileSaveGif", u"Action_FileSaveJpeg", u"Action_EditCopy",
};

// Turns a table's UTF-16 literal into a QString. The handler registrations use it to build their
// lower-cased keys.
QString S(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// Both maps are keyed by lower-cased names, so the lookup ignores case. A name that is not in
// kCommands gives nullptr, which is QHash's default value. Callers such as SetMediaCommandsEnabled
// use the result without a check, so the names they pass must match the table.
QAction *TApp_TOOLBmpCaptureEx::Command(QStringView name) const
{
    return m_commands.value(name.toString().toLower());
}

// Runs the handler directly with a null sender. Triggering the action instead would pass the
// QAction. This path never looks at the action's enabled state and does not toggle its check.
// Handlers that read a check therefore apply the state it has now, and LoadSettings relies on
// that. An unknown name, or a name with no handler, does nothing.
void TApp_TOOLBmpCaptureEx::Execute(QStringView name)
{
    const auto handler = m_handlers.value(name.toString().toLower());
    if (handler)
        handler(nullptr);
}

// The order matters. The actions must exist before the Attach calls and SetMediaCommandsEnabled
// look them up by name. ToolBar_Main, StatusBar_Hint, TrackBar_Seek, Panel_Frame and m_capture
// must already be created, because the code below uses them at once. Because each trigger looks up
// its handler only when it fires, handlers added later (such as the file handlers in
// LoadDefaultSettings) still take effect.
void TApp_TOOLBmpCaptureEx::CreateCommands()
{
    // The group makes the four rate actions exclusive: checking one unchecks the other three.
    auto *rates = new QActionGroup(this);
    for (const auto &c : kCommands) {
        QAction *a = NewWindowCommand(this, c.name, c.caption, c.hint, c.shortcut, c.checkable);
        a->setChecked(c.checked);
        // Rate actions are recognised by their name prefix, so a new rate needs a name of the same
        // form to join the group.
        if (QStringView(a->objectName()).startsWith(u"Action_PlayRate_"))
            rates->addAction(a);
        // The key is lower-case, so it matches the lookups done by Command and Execute.
        m_commands.insert(a->objectName().toLower(), a);
        const QString key = a->objectName().toLower();
        // The handler is looked up each time the action fires, not when it is connected. A handler
        // registered or replaced later is used, and an action with no handler only gets Qt's own
        // check toggle. The action itself is passed to the handler as the sender.
        connect(a, &QAction::triggered, this, [this, key, a] {
            if (const auto handler = m_handlers.value(key))
                handler(a);
        });
    }
    // An icon is set only where its key matches an entry of m_commands. Glyph entries that match
    // no command are skipped.
    const QHash<QString, QIcon> icons = CommandGlyphIcons(kGlyphs);
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        if (QAction *a = m_commands.value(it.key()))
            a->setIcon(it.value());
    }
    // Adding every action to the window itself is what makes their shortcuts, such as Ctrl+O and
    // F1, work while any of its child widgets has focus.
    addActions(m_commands.values());
    // Registers a handler under the lower-cased name. Registering the same name again replaces the
    // earlier handler.
    auto on = [this](const char16_t *name, std::function<void(QObject *)> handler) {
        m_handlers.insert(S(name).toLower(), std::move(handler));
    };
    on(u"Action_FileExit", [this](QObject *) { close(); });
    // The version window is prepared, shown and released in that order on each call.
    on(u"Action_HelpVersionInfo", [](QObject *) {
        VersionInfoWindow();
        ShowVersionInfo();
        ReleaseVersionInfo();
    });
    // When the action is triggered, Qt has already toggled the check before this runs. Through
    // Execute the check is left as it is, so the tool bar simply follows the current check.
    on(u"Action_ShowToolBar", [this](QObject *) { ToolBar_Main->setVisible(Command(u"Action_ShowToolBar")->isChecked()); });
    on(u"Action_ShowStatusBar",
       [this](QObject *) { StatusBar_Hint->setVisible(Command(u"Action_ShowStatusBar")->isChecked()); });
    // The check alone counts: the window's event filter holds hint pop-ups back without it.
    on(u"Action_ShowHintPopup", [](QObject *) {});
    // Redraws the time label at once in the format that was just chosen.
    on(u"Action_ShowTimeVerbose", [this](QObject *) { ShowTime(); });
    AttachTransport();
    AttachCapture();
    AttachPrograms();
    // Every media command starts disabled, because no media is open when the window is built.
    SetMediaCommandsEnabled(false);
}

// In each name list, a null entry adds a separator. CreateCommands must run first, because every
// entry is looked up through Command.
void TApp_TOOLBmpCaptureEx::CreateMenus()
{
    auto add = [this](QMenu *menu, std::initializer_list<const char16_t *> names) {
        for (const char16_t *n : names) {
            if (!n)
                menu->addSeparator();
            else
                menu->addAction(Command(n));
        }
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("Menu_File"));
    add(file, {u"Action_FileOpen"});
    // The history submenu sits between Open and the save commands. RebuildHistoryMenu fills it.
    Menu_OpenHistory = file->addMenu(QStringLiteral("履歴(&H)"));
    Menu_OpenHistory->setObjectName(QStringLiteral("Menu_OpenHistory"));
    add(file, {nullptr, u"Action_FileSaveAs", u"Action_FileSaveBmp", u"Action_FileSaveGif", u"Action_FileSaveJpeg",
               nullptr, u"Action_FileClose", nullptr, u"Action_FileExit"});
    QMenu *edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("Menu_Edit"));
    add(edit, {u"Action_EditCopy", nullptr, u"Action_ZoomUp", u"Action_ZoomDown", u"Action_Zoom100",
               u"Action_ZoomAlwaysFit"});
    QMenu *cap = menuBar()->addMenu(QStringLiteral("キャプチャ(&C)"));
    cap->setObjectName(QStringLiteral("Menu_Capture"));
    add(cap, {u"Action_CaptureNow", u"Action_CaptureBack", u"Action_CaptureNext", nullptr,
              u"Action_CaptureSampleGrabber"});
    QMenu *play = menuBar()->addMenu(QStringLiteral("再生(&P)"));
    play->setObjectName(QStringLiteral("Menu_Play"));
    add(play, {u"Action_PlayPlayPause", u"Action_PlayReplay", nullptr, u"Action_PlayHome", u"Action_PlayEnd",
               u"Action_PlaySkipBack", u"Action_PlaySkipNext", nullptr, u"Action_PlaySkip1minBack",
               u"Action_PlaySkip1minNext", u"Action_PlayFrameBack", u"Action_PlayFrameNext", nullptr,
               u"Action_FrameBack", u"Action_FrameNext", nullptr});
    Menu_Rate = play->addMenu(QStringLiteral("再生速度(&S)"));
    Menu_Rate->setObjectName(QStringLiteral("Menu_Rate"));
    add(Menu_Rate, {u"Action_PlayRate_10", u"Action_PlayRate_09", u"Action_PlayRate_07", u"Action_PlayRate_05"});
    add(play, {u"Action_PlayMute"});
    Menu_Program = menuBar()->addMenu(QStringLiteral("プログラム(&P)"));
    Menu_Program->setObjectName(QStringLiteral("Menu_Program"));
    add(Menu_Program, {u"Action_ProgramRun", nullptr, u"Action_ProgramAdd"});
    Menu_ProgramDel = Menu_Program->addMenu(QStringLiteral("リストから削除(&D)"));
    Menu_ProgramDel->setObjectName(QStringLiteral("Menu_ProgramDel"));
    // The program delete submenu starts disabled.
    Menu_ProgramDel->menuAction()->setEnabled(false);
    add(Menu_Program, {u"Action_ProgramForeground", nullptr});
    QMenu *view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->setObjectName(QStringLiteral("Menu_View"));
    add(view, {u"Action_ShowToolBar", u"Action_ShowStatusBar", u"Action_ShowHintPopup", nullptr,
               u"Action_ShowTimeVerbose"});
    Menu_Help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    Menu_Help->setObjectName(QStringLiteral("Menu_Help"));
    add(Menu_Help, {u"Action_HelpVersionInfo"});

    // Tool bars and context menus.
    ToolBar_Main->addAction(Command(u"Action_FileOpen"));
    // The Open button gets the history as its drop-down: clicking the button runs Open, and its
    // arrow opens the history menu.
    if (auto *b = qobject_cast<QToolButton *>(ToolBar_Main->widgetForAction(Command(u"Action_FileOpen")))) {
        b->setMenu(Menu_OpenHistory);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    for (const char16_t *n : {u"Action_FileSaveAs", u"Action_EditCopy", u"Action_ZoomUp", u"Action_ZoomDown",
                              u"Action_Zoom100", u"Action_ZoomAlwaysFit", u"Action_ProgramRun",
                              u"Action_ProgramAdd", u"Action_ProgramForeground", u"Action_ShowToolBar",
                              u"Action_ShowStatusBar", u"Action_ShowHintPopup"})
        ToolBar_Main->addAction(Command(n));
    for (const char16_t *n : {u"Action_PlayPlayPause", u"Action_PlaySkip1minBack", u"Action_PlayFrameBack",
                              u"Action_PlayFrameNext", u"Action_PlaySkip1minNext", u"Action_PlayMute",
                              u"Action_CaptureNow"})
        ToolBar_Control->addAction(Command(n));
    // In the same way, the play button's arrow opens the rate menu.
    if (auto *b = qobject_cast<QToolButton *>(ToolBar_Control->widgetForAction(Command(u"Action_PlayPlayPause")))) {
        b->setMenu(Menu_Rate);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // These are the same QAction objects the menus use. Enabling, disabling or checking one
    // therefore shows in every place it appears.
    for (const char16_t *n : {u"Action_PlayPlayPause", u"Action_PlaySkip1minBack", u"Action_PlaySkip1minNext",
                              u"Action_PlayFrameBack", u"Action_PlayFrameNext", u"Action_CaptureNow",
                              u"Action_CaptureBack", u"Action_CaptureNext"})
        Panel_Video->addAction(Command(n));
    for (const char16_t *n : {u"Action_EditCopy", u"Action_FileSaveAs", u"Action_FileSaveBmp", u"Action_FileSaveGif",
                              u"Action_FileSaveJpeg", u"Action_Zoom100", u"Action_ZoomAlwaysFit"})
        Grid_Bitmap->addAction(Command(n));
    // The strip's arrow buttons run the capture-back and capture-next commands and follow those
    // actions' enabled state. The arrow type is set after the default action.
    Panel_FBack->setDefaultAction(Command(u"Action_CaptureBack"));
    Panel_FNext->setDefaultAction(Command(u"Action_CaptureNext"));
    Panel_FBack->setArrowType(Qt::LeftArrow);
    Panel_FNext->setArrowType(Qt::RightArrow);
}

// Panel_Frame (the strip) follows the same switch as the commands.
void TApp_TOOLBmpCaptureEx::SetMediaCommandsEnabled(bool on)
{
    for (const char16_t *n : kMediaCommands)
        Command(n)->setEnabled(on);
    Panel_Frame->setEnabled(on);
}

// A command is re-enabled only when media is still open. So if a run ends with no media open, the
// commands and the seek bar stay disabled.
void TApp_TOOLBmpCaptureEx::SetRunCommandsEnabled(bool on)
{
    for (const char16_t *n : kRunCommands)
        Command(n)->setEnabled(on && m_capture->IsOpen());
    Panel_Frame->setEnabled(on);
    TrackBar_Seek->setEnabled(on && m_capture->IsOpen());
}

// The Stepping flag guards against re-entry. processEvents can deliver another seek, for example
// from a key repeat, and that call returns at the check above. While the flag is set, ShowTime
// also leaves the seek bar alone. Timer_TimeTimer is called at once so the time display updates
// without waiting for the timer. The target is passed to CaptureSeek unchanged: a shown time of
// 12.0 with a 30-second skip back gives -18.0.
void TApp_TOOLBmpCaptureEx::SeekCommand(double target, bool pauseFirst)
{
    if (!m_capture->IsOpen() || m_capture->Stepping())
        return;
    m_capture->SetStepping(true);
    if (pauseFirst)
        m_capture->Pause();
    m_capture->CaptureSeek(target);
    m_capture->Timer_TimeTimer();
    QApplication::processEvents();
    m_capture->SetStepping(false);
}

// Registers the transport handlers, wires the seek bar's hover hint and release, and installs the
// window as the bar's event filter.
void TApp_TOOLBmpCaptureEx::AttachTransport()
{
    auto on = [this](const char16_t *name, std::function<void(QObject *)> handler) {
        m_handlers.insert(S(name).toLower(), std::move(handler));
    };
    capture::TMyFrameCapture *c = m_capture;
    // The cases are tried in order. With no media open, the Open dialog runs. With Shift held,
    // playback replays from the start. If the capture is running, it pauses. Otherwise it plays.
    // With Ctrl held, play first seeks to the frame on screen when that frame is more than 0.1 s
    // from the stream: shown 5.00 and stream 5.40 differ by 0.40, so playback resumes from 5.00.
    on(u"Action_PlayPlayPause", [this, c](QObject *) {
        if (!c->IsOpen()) {
            Execute(u"Action_FileOpen");
        } else if (ShiftHeld()) {
            Execute(u"Action_PlayReplay");
        } else if (c->IsRunning()) {
            c->Pause();
        } else {
            if (CtrlHeld() && std::abs(c->ShownFrameTime() - c->StreamPosition()) > 0.1)
                c->CaptureSeek(c->ShownFrameTime());
            c->Play();
        }
    });
    // If a seek is already in progress, SeekCommand returns early, but Play is still called.
    on(u"Action_PlayReplay", [this, c](QObject *) {
        SeekCommand(0);
        c->Play();
    });
    // The bar is set back to 0 directly. ShowTime returns early when no media is open, so it may
    // not move the bar.
    on(u"Action_PlayStop", [this, c](QObject *) {
        c->Stop();
        TrackBar_Seek->setValue(0);
    });
    on(u"Action_PlayHome", [this](QObject *) { SeekCommand(0); });
    on(u"Action_PlayEnd", [this, c](QObject *) { SeekCommand(c->StreamDuration()); });
    // Each row gives the offset in seconds, the offset with Shift held, and whether to pause
    // before seeking. With a shown time of 100.0, SkipBack with Shift seeks to 90.0. Skip1minNext
    // pauses, then seeks to 101.0.
    const struct {
        const char16_t *name;
        double seconds, shiftSeconds;
        bool pause;
    } skips[] = {
        {u"Action_PlaySkipBack", -30, -10, false},
        {u"Action_PlaySkipNext", 30, 10, false},
        {u"Action_PlaySkip1minBack", -1, -0.5, true},
        {u"Action_PlaySkip1minNext", 1, 0.5, true},
    };
    for (const auto &s : skips) {
        // The row is captured by value because the skips array is local and goes away when
        // AttachTransport returns.
        on(s.name, [this, c, s](QObject *) {
            SeekCommand(c->ShownFrameTime() + (ShiftHeld() ? s.shiftSeconds : s.seconds), s.pause);
        });
    }
    // Shift is passed on to FrameStep. By the command hints, that makes the step five frames.
    on(u"Action_PlayFrameBack", [c](QObject *) { c->FrameStep(-1, ShiftHeld()); });
    on(u"Action_PlayFrameNext", [c](QObject *) { c->FrameStep(+1, ShiftHeld()); });
    for (const char16_t *rate : {u"Action_PlayRate_10", u"Action_PlayRate_09", u"Action_PlayRate_07", u"Action_PlayRate_05"}) {
        // The handler sets the check itself because Execute does not toggle it. The action group
        // then unchecks the other rates.
        on(rate, [this, rate](QObject *) {
            Command(rate)->setChecked(true);
            ApplyRate();
        });
    }
    // Reads the check after the trigger has toggled it, or as it stands when called through
    // Execute.
    on(u"Action_PlayMute", [this, c](QObject *) { c->SetMute(Command(u"Action_PlayMute")->isChecked()); });

    // The bar's value is in tenths of a second, so a position of 125 is shown as 12.5 seconds.
    TrackBar_Seek->SetHoverHint([this](int pos) {
        const TrackMetrics m = TrackBar_Seek->Metrics();
        Q_UNUSED(m);
        return FractionText(1, pos / 10.0) + QStringLiteral("秒");
    });
    connect(TrackBar_Seek, &TMyTrackBar::LeftReleased, this, &TApp_TOOLBmpCaptureEx::OnSeekBarReleased);
    // The left button down on the bar: see the window's event filter.
    TrackBar_Seek->installEventFilter(this);
}

// The dragging flag is cleared before any seek. If the thumb was held, the seek goes to wherever
// the thumb was left: a value of 600 means 60.0 s. Otherwise SeekBarClickAt classifies the click
// x. Skip regions run the skip commands, which read Shift themselves. A position click moves the
// bar first, then seeks to click.value / 10.
void TApp_TOOLBmpCaptureEx::OnSeekBarReleased(const QPoint &pos, bool wasThumbHold)
{
    m_capture->SetSeekBarDragging(false);
    if (wasThumbHold) {
        SeekCommand(TrackBar_Seek->value() / 10.0);
        return;
    }
    const SeekBarClick click = SeekBarClickAt(TrackBar_Seek->Metrics(), pos.x());
    switch (click.kind) {
    case SeekBarClick::SkipBack:
        Execute(u"Action_PlaySkipBack");
        break;
    case SeekBarClick::SkipNext:
        Execute(u"Action_PlaySkipNext");
        break;
    case SeekBarClick::Position:
        TrackBar_Seek->setValue(click.value);
        SeekCommand(click.value / 10.0);
        break;
    }
}

// The checked rate's caption is parsed as the rate, so "0.7" gives 0.7. With no rate checked, the
// rate is 1.0. The rate is applied only when media is open.
void TApp_TOOLBmpCaptureEx::ApplyRate()
{
    double rate = 1.0;
    for (QAction *a : Menu_Rate->actions()) {
        if (a->isChecked())
            rate = a->text().toDouble();
    }
    if (m_capture->IsOpen())
        m_capture->SetRate(rate);
}

// The bar is moved only when no seek is in progress and the user is not touching it, so it does
// not fight a drag. Its value is the shown time times 10, truncated: 12.34 s gives 123. The label
// gets both the shown frame's time and the stream position.
void TApp_TOOLBmpCaptureEx::ShowTime()
{
    const capture::TMyFrameCapture *c = m_capture;
    if (!c->IsOpen())
        return;
    if (!c->Stepping() && !TrackBar_Seek->Touched())
        TrackBar_Seek->setValue(int(c->ShownFrameTime() * 10));
    Label_Time->setText(capture::TimeLabelText(c->ShownFrameTime(), c->StreamPosition(),
                                               Command(u"Action_ShowTimeVerbose")->isChecked()));
}

// The capture commands pass Shift on to CaptureRange. The strip, copy and zoom commands go to this
// window's own methods.
void TApp_TOOLBmpCaptureEx::AttachCapture()
{
    auto on = [this](const char16_t *name, std::function<void(QObject *)> handler) {
        m_handlers.insert(S(name).toLower(), std::move(handler));
    };
    capture::TMyFrameCapture *c = m_capture;
    on(u"Action_CaptureNow", [c](QObject *) { c->CaptureRange(capture::TCaptureRange::Now, ShiftHeld()); });
    on(u"Action_CaptureBack", [c](QObject *) { c->CaptureRange(capture::TCaptureRange::Back, ShiftHeld()); });
    on(u"Action_CaptureNext", [c](QObject *) { c->CaptureRange(capture::TCaptureRange::Next, ShiftHeld()); });
    // The enabled states of Back and Next are recorded before the option changes and written back
    // afterwards. Each one is kept on only while media is open.
    on(u"Action_CaptureSampleGrabber", [this, c](QObject *) {
        const bool nextEnabled = Command(u"Action_CaptureNext")->isEnabled();
        const bool backEnabled = Command(u"Action_CaptureBack")->isEnabled();
        c->SetSampleGrabberOption(Command(u"Action_CaptureSampleGrabber")->isChecked());
        Command(u"Action_CaptureBack")->setEnabled(backEnabled && c->IsOpen());
        Command(u"Action_CaptureNext")->setEnabled(nextEnabled && c->IsOpen());
    });
    on(u"Action_FrameBack", [this](QObject *) { MoveSlot(-1); });
    on(u"Action_FrameNext", [this](QObject *) { MoveSlot(+1); });
    on(u"Action_EditCopy", [this](QObject *) { CopySelected(); });
    // The cursor is mapped into Grid_Bitmap. The zoom uses the mouse as its anchor only when the
    // cursor is inside that area. Shift asks for a fine step.
    on(u"Action_ZoomUp", [this](QObject *) {
        const QPoint mouse = Grid_Bitmap->mapFromGlobal(QCursor::pos());
        ZoomStep(true, ShiftHeld(), mouse, Grid_Bitmap->rect().contains(mouse));
    });
    on(u"Action_ZoomDown", [this](QObject *) {
        const QPoint mouse = Grid_Bitmap->mapFromGlobal(QCursor::pos());
        ZoomStep(false, ShiftHeld(), mouse, Grid_Bitmap->rect().contains(mouse));
    });
    on(u"Action_Zoom100", [this](QObject *) {
        const QPoint mouse = Grid_Bitmap->mapFromGlobal(QCursor::pos());
        Zoom100(mouse, Grid_Bitmap->rect().contains(mouse));
    });
    on(u"Action_ZoomAlwaysFit", [this](QObject *) { ZoomFit(); });
}
