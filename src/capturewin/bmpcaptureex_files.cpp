// Opening, dropping, the open history, saving the selected frame, the settings, embedded mode.
#include "capturewin/bmpcaptureex.h"

#include "capturewin/openhistorylist.h"
#include "custom/myinifile.h"
#include "image/imagewriters.h"
#include "platform/files.h"
#include "shellint/myfiledialogs.h"
#include "widgets/appinfo.h"
#include "widgets/heldmodifiers.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

namespace {

// The filter is pairs of description and patterns, separated by '|': one pair for video files and
// one for all files.
const QString kOpenFilter = QStringLiteral(
    "ビデオ (*.avi;*.divx;*.flv;*.fll;*.mkv;*.mov;*.mp4;*.mpeg;*.mpg;*.wmv)|"
    "*.avi;*.divx;*.flv;*.fll;*.mkv;*.mov;*.mp4;*.mpeg;*.mpg;*.wmv|すべて (*.*)|*.*");

// Folder numbers of the dialogs' default folders: videos, pictures, programs.
constexpr int kVideosFolder = 14;
constexpr int kPicturesFolder = 39;
constexpr int kProgramsFolder = 38;

// Reads both keys as they are held at the moment of the call. Load and save each check separately.
bool ShiftAndCtrlHeld()
{
    return ShiftHeld() && CtrlHeld();
}

// The absolute folder of the chosen file. It becomes the dialog's next starting folder.
QString FolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The options kept as checks of commands: section, key, command, default.
struct TCheckSetting {
    // One table serves both LoadSettings and SaveSettings, so the two stay symmetric. The default
    // applies when the key is missing from the file.
    const char *section;
    const char *key;
    const char16_t *command;
    bool defaultValue;
};
constexpr TCheckSetting kCheckSettings[] = {
    {"CAPTURE_Program", "Foreground", u"Action_ProgramForeground", false},
    {"CAPTURE_Option", "TimeVerbose", u"Action_ShowTimeVerbose", false},
    {"CAPTURE_Option", "ToolBar", u"Action_ShowToolBar", true},
    {"CAPTURE_Option", "StatusBar", u"Action_ShowStatusBar", true},
    {"CAPTURE_Option", "HintPopup", u"Action_ShowHintPopup", true},
    {"CAPTURE_Option", "SampleGrabber", u"Action_CaptureSampleGrabber", true},
};

} // namespace

bool TApp_TOOLBmpCaptureEx::OpenCaptureMedia(const QString &path)
{
    return m_capture->OpenCaptureMedia(path);
}

void TApp_TOOLBmpCaptureEx::OpenAndCapture(const QString &path, double position)
{
    m_capture->OpenAndCapture(path, position);
}

// The mute check is set and the capture is muted separately, because setChecked emits toggled, not
// triggered, and so does not run the mute handler. An empty key sequence removes the F1 shortcut.
// UpdateCaption refreshes the title for embedded mode.
void TApp_TOOLBmpCaptureEx::SetEmbedded()
{
    m_embedded = true;
    Menu_Help->menuAction()->setVisible(false);
    Command(u"Action_PlayMute")->setChecked(true);
    m_capture->SetMute(true);
    QAction *exit = Command(u"Action_FileExit");
    exit->setText(QStringLiteral("閉じる(&C)"));
    exit->setToolTip(QStringLiteral("閉じる"));
    exit->setStatusTip(QStringLiteral("閉じる"));
    Command(u"Action_HelpVersionInfo")->setShortcut(QKeySequence());
    UpdateCaption();
}

// The dialog is created here if LoadDefaultSettings has not made it yet. Shift starts in the
// videos folder with no file name. Cancel changes nothing. After OK, the next opening starts in
// the chosen file's folder.
void TApp_TOOLBmpCaptureEx::OpenDialog()
{
    if (!Dialog_Open) {
        Dialog_Open = std::make_unique<TMyOpenFileDialog>(this);
        Dialog_Open->Title = QStringLiteral("ファイルを開く");
        Dialog_Open->Filter = kOpenFilter;
        Dialog_Open->Options |= ofFileMustExist;
    }
    if (ShiftHeld()) {
        Dialog_Open->InitialDir = platform::StandardFolder(kVideosFolder);
        Dialog_Open->FileName.clear();
    }
    if (!Dialog_Open->Execute())
        return;
    Dialog_Open->InitialDir = FolderOf(Dialog_Open->FileName);
    OpenCaptureMedia(Dialog_Open->FileName);
}

// With nothing selected, nothing is saved. Shift starts in the pictures folder but keeps the last
// file name without its folder.
void TApp_TOOLBmpCaptureEx::SaveDialog()
{
    if (m_selected.isNull())
        return;
    if (ShiftHeld()) {
        Dialog_SaveAs->InitialDir = platform::StandardFolder(kPicturesFolder);
        Dialog_SaveAs->FileName = QFileInfo(Dialog_SaveAs->FileName).fileName();
    }
    if (!Dialog_SaveAs->Execute())
        return;
    Dialog_SaveAs->InitialDir = FolderOf(Dialog_SaveAs->FileName);
    SaveSelectedAs(Dialog_SaveAs->FileName, Dialog_SaveAs->FilterIndex);
}

// Any answer other than Yes writes nothing. The wait cursor is restored before the failure
// message, so the message box does not show a busy cursor.
void TApp_TOOLBmpCaptureEx::SaveSelectedAs(const QString &chosenName, int filterIndex)
{
    // The question names the file that will be written, extension and all.
    const QString name = image::ImageSaveName(chosenName, filterIndex);
    if (QFileInfo::exists(name)
        && MsgBox(QStringLiteral("%1\rは既に存在します。上書きしますか?").arg(name), QStringLiteral("名前を付けて保存"),
                  MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = image::WriteImage(m_selected, name);
    QApplication::restoreOverrideCursor();
    if (!written)
        MsgBoxInfo(image::SaveFailedMessage(name));
}

QStringList TApp_TOOLBmpCaptureEx::OpenHistory() const
{
    return m_history;
}

// The list is changed first and the whole menu is rebuilt from it afterwards.
void TApp_TOOLBmpCaptureEx::AddOpenHistory(const QString &path)
{
    capturewin::AddToOpenHistory(m_history, path);
    RebuildHistoryMenu();
}

// The newest entry is History_0. Each item shows the file name and carries the full path as its
// tips. The path is captured by value for the item's open. An empty history disables the submenu.
void TApp_TOOLBmpCaptureEx::RebuildHistoryMenu()
{
    Menu_OpenHistory->clear();
    int number = 0;
    for (const QString &path : m_history) {
        QAction *item = Menu_OpenHistory->addAction(QFileInfo(path).fileName());
        item->setObjectName(QStringLiteral("History_%1").arg(number++));
        item->setStatusTip(path);
        item->setToolTip(path);
        connect(item, &QAction::triggered, this, [this, path] { OpenCaptureMedia(path); });
    }
    Menu_OpenHistory->menuAction()->setEnabled(!m_history.isEmpty());
}

// Any drag that carries URLs is accepted. The drop itself filters for local files.
void TApp_TOOLBmpCaptureEx::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Only the first local file is opened. If no URL is a local file, the drop is not accepted.
void TApp_TOOLBmpCaptureEx::dropEvent(QDropEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            OpenCaptureMedia(url.toLocalFile());
            return;
        }
    }
}

// The three dialogs must already exist, because their folders and filter indexes are read into
// them. Shift skips restoring the window bounds. Mute defaults to its current check.
void TApp_TOOLBmpCaptureEx::LoadSettings(TMyIniFile &ini)
{
    const QString dialog = QStringLiteral("CAPTURE_Dialog");
    if (!ShiftHeld())
        ini.RestoreFormBounds(QStringLiteral("CAPTURE_Bounds"), this);
    const bool mute = ini.ReadBool(QStringLiteral("CAPTURE_Play"), QStringLiteral("Mute"),
                                   Command(u"Action_PlayMute")->isChecked());
    Command(u"Action_PlayMute")->setChecked(mute);
    m_capture->SetMute(mute);
    for (const auto &s : kCheckSettings)
        Command(s.command)->setChecked(ini.ReadBool(QLatin1String(s.section), QLatin1String(s.key), s.defaultValue));
    Dialog_Open->InitialDir = ini.ReadString(dialog, QStringLiteral("OpenPath"), Dialog_Open->InitialDir);
    Dialog_SaveAs->InitialDir = ini.ReadString(dialog, QStringLiteral("SavePath"), Dialog_SaveAs->InitialDir);
    Dialog_Program->InitialDir = ini.ReadString(dialog, QStringLiteral("SelProgramPath"), Dialog_Program->InitialDir);
    Dialog_Open->FilterIndex = ini.ReadInteger(dialog, QStringLiteral("OpenFilterIndex"), 1);
    Dialog_SaveAs->FilterIndex = ini.ReadInteger(dialog, QStringLiteral("SaveFilterIndex"), 1);
    // Pushed to the capture directly, because setChecked does not run the option's handler.
    m_capture->SetSampleGrabberOption(Command(u"Action_CaptureSampleGrabber")->isChecked());

    TMyWStrings lines;
    ini.ReadSectionLines(QStringLiteral("CAPTURE_ProgramList"), lines);
    m_programs.clear();
    // Empty lines and repeated lines are dropped. The first occurrence keeps its place.
    for (int i = 0; i < lines.Count(); ++i) {
        if (!lines[i].isEmpty() && !m_programs.contains(lines[i]))
            m_programs << lines[i];
    }
    RebuildProgramMenus();
    // Through Execute, each handler applies the check that was just loaded, without toggling it.
    for (const char16_t *show : {u"Action_ShowToolBar", u"Action_ShowStatusBar", u"Action_ShowHintPopup"})
        Execute(show);

    TMyWStrings history;
    ini.ReadSectionLines(QStringLiteral("CAPTURE_OpenHistory"), history);
    m_history.clear();
    // Lines are passed to AddToOpenHistory from last to first, the reverse of the newest-first
    // order SaveSettings writes. Empty lines are skipped.
    for (int i = history.Count() - 1; i >= 0; --i) {
        if (!history[i].isEmpty())
            capturewin::AddToOpenHistory(m_history, history[i]);
    }
    RebuildHistoryMenu();
}

// Writes the same keys LoadSettings reads. Shift leaves the stored window bounds as they were.
void TApp_TOOLBmpCaptureEx::SaveSettings(TMyIniFile &ini)
{
    const QString dialog = QStringLiteral("CAPTURE_Dialog");
    ini.WriteBool(QStringLiteral("CAPTURE_Play"), QStringLiteral("Mute"), Command(u"Action_PlayMute")->isChecked());
    for (const auto &s : kCheckSettings)
        ini.WriteBool(QLatin1String(s.section), QLatin1String(s.key), Command(s.command)->isChecked());
    TMyWStrings programs;
    for (const QString &p : m_programs)
        programs.Add(p);
    ini.WriteSectionLines(QStringLiteral("CAPTURE_ProgramList"), programs);
    ini.WriteString(dialog, QStringLiteral("OpenPath"), Dialog_Open->InitialDir);
    ini.WriteString(dialog, QStringLiteral("SavePath"), Dialog_SaveAs->InitialDir);
    ini.WriteString(dialog, QStringLiteral("SelProgramPath"), Dialog_Program->InitialDir);
    ini.WriteInteger(dialog, QStringLiteral("OpenFilterIndex"), Dialog_Open->FilterIndex);
    ini.WriteInteger(dialog, QStringLiteral("SaveFilterIndex"), Dialog_SaveAs->FilterIndex);
    if (!ShiftHeld())
        ini.WriteControlBounds(QStringLiteral("CAPTURE_Bounds"), this);
    TMyWStrings history;
    for (const QString &p : m_history)
        history.Add(p);
    ini.WriteSectionLines(QStringLiteral("CAPTURE_OpenHistory"), history);
}

// Must run after CreateCommands, because it uses Command. It creates the three dialogs with their
// default folders, then registers the file handlers under lower-case keys that match m_commands.
// Holding Shift and Ctrl skips the settings file entirely and builds the program menus from the
// empty list.
void TApp_TOOLBmpCaptureEx::LoadDefaultSettings()
{
    Dialog_Open = std::make_unique<TMyOpenFileDialog>(this);
    Dialog_Open->Title = QStringLiteral("ファイルを開く");
    Dialog_Open->Filter = kOpenFilter;
    Dialog_Open->Options |= ofFileMustExist;
    Dialog_Open->InitialDir = platform::StandardFolder(kVideosFolder);
    Dialog_SaveAs = std::make_unique<TMySaveFileDialog>(this);
    Dialog_SaveAs->Filter = image::ImageSaveFilter();
    Dialog_SaveAs->InitialDir = platform::StandardFolder(kPicturesFolder);
    Dialog_Program = std::make_unique<TMyOpenFileDialog>(this);
    Dialog_Program->Title = QStringLiteral("プログラムを追加...");
    // Programs on Linux carry no extension: the first filter lists what AddProgram accepts.
    Dialog_Program->Filter = QStringLiteral("プログラム (*)|*|すべてのファイル (*.*)|*.*");
    Dialog_Program->Options |= ofFileMustExist | ofNoDereferenceLinks;
    Dialog_Program->InitialDir = platform::StandardFolder(kProgramsFolder);
    m_handlers.insert(QStringLiteral("action_fileopen"), [this](QObject *) { OpenDialog(); });
    m_handlers.insert(QStringLiteral("action_filesaveas"), [this](QObject *) { SaveDialog(); });
    const struct {
        const char *name;
        int index;
    } formats[] = {{"action_filesavebmp", 1}, {"action_filesavegif", 2}, {"action_filesavejpeg", 3}};
    // Each format command first sets the save dialog's filter index (1, 2 or 3) and then runs the
    // normal save dialog.
    for (const auto &f : formats) {
        m_handlers.insert(QLatin1String(f.name), [this, index = f.index](QObject *) {
            Dialog_SaveAs->FilterIndex = index;
            SaveDialog();
        });
    }
    m_handlers.insert(QStringLiteral("action_fileclose"), [this](QObject *) { m_capture->CloseMedia(); });

    if (ShiftAndCtrlHeld()) {
        m_settingsSkipped = true;
        Command(u"Action_ProgramDel")->setEnabled(false);
        RebuildProgramMenus();
        return;
    }
    TMyIniFile ini;
    LoadSettings(ini);
}

// Holding Shift and Ctrl writes nothing. Otherwise the settings are collected and then written out
// by UpdateFile.
void TApp_TOOLBmpCaptureEx::SaveDefaultSettings()
{
    if (ShiftAndCtrlHeld())
        return;
    TMyIniFile ini;
    SaveSettings(ini);
    ini.UpdateFile(); // a failure leaves the old file; nothing else to do at this point
}
