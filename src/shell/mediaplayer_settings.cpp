// The player window's pass over the settings file: read once after creation, written once when
// the window closes.
#include "shell/mediaplayer.h"

#include "custom/bindingsettings.h"
#include "custom/myinifile.h"
#include "engine/dsplayer.h"
#include "lists/mywstrings.h"
#include "playlist/mediaplaylist.h"
#include "shell/infopanel.h"
#include "shell/mediaopening.h"
#include "shell/opener.h"
#include "shell/playlisthost.h"
#include "shell/transport.h"
#include "shell/videozoom.h"
#include "shellint/fileoperations.h"
#include "shellint/myfiledialogs.h"
#include "shellint/mysearchlist.h"
#include "shellint/mysendto.h"
#include "shellint/searchsettings.h"
#include "widgets/heldmodifiers.h"
#include "widgets/menuvisibles.h"
#include "widgets/mytrackbar.h"
#include "widgets/toolbarlayouts.h"

#include <QAction>
#include <QFileInfo>

#include <algorithm>

namespace {

// Check commands kept as booleans: section, key, command, default.
struct CheckSetting {
    const char16_t *section;
    const char16_t *key;
    const char16_t *command;
    bool defaultValue;
};

// Read and written section by section: a section written again after another one moves to the
// end of the file, so each section's keys go out together, in the file's order.
constexpr CheckSetting kZoomChecks[] = {
    {u"ZOOM", u"Wallvideo", u"Action_ZoomWallvideo", false},
};
constexpr CheckSetting kOptionChecks[] = {
    {u"OPTION", u"OriginalSize", u"actOpt_OpenOriginalSize", false},
    {u"OPTION", u"ScreenSaver", u"actOpt_AllowScreenSaver", false},
    {u"OPTION", u"RandomPlay", u"actOpt_Random", false},
    {u"OPTION", u"OpenFit", u"actOpt_OpenFit", true},
    {u"OPTION", u"KeepAspect", u"actOpt_KeepAspect", true},
    {u"OPTION", u"ReadTag", u"actList_ReadTag", false},
    {u"OPTION", u"Use_ffdshow", u"Action_Opt_Use_ffdshow", false},
    {u"OPTION", u"AllowExt", u"actOpt_AllowExt", true},
};
constexpr CheckSetting kResumeChecks[] = {
    {u"RESUME", u"Resume", u"actOpt_Resume", false},
    {u"RESUME", u"EachFile", u"actOpt_ResumeEachFile", false},
};
constexpr CheckSetting kViewChecks[] = {
    {u"VIEW", u"InfoPanel", u"actDisp_InfoPanel", true},
    {u"VIEW", u"TimeVerbose", u"actDisp_TimeVerbose", true},
};

QString S(const char16_t *text) { return QString::fromUtf16(text); }

bool BothShiftAndCtrl() { return ShiftHeld() && CtrlHeld(); }

// The information panel's bounds live beside the windows' ones; only its height is taken, kept
// inside the panel's own limits.
void LoadPanelHeight(TMyIniFile &ini, QWidget *panel)
{
    const QRect bounds = ini.ReadControlBounds(QStringLiteral("BOUNDS"), panel);
    panel->setFixedHeight(std::clamp(bounds.height(), panel->minimumHeight(), panel->maximumHeight()));
}

} // namespace

void TApp_MEDIAPlayer::LoadSettings(TMyIniFile &ini, bool hasStartupArguments)
{
    // A check command that is set here also runs its handler, so what it stands for applies.
    auto setCheck = [this](const QString &name, bool on) {
        QAction *action = Command(name);
        if (!action || action->isChecked() == on)
            return;
        action->setChecked(on);
        Execute(name);
    };
    if (IsChecked(u"Action_OptNotLoadIni") || BothShiftAndCtrl()) {
        Opener->ApplyAllowExt();
        show();
        return;
    }
    // The customised menus, tool bars (the playlist window's once it is made) and keys first.
    MenuVisibles->LoadMenuVisibility(ini);
    ToolBarLayouts->LoadToolBars(ini);
    LoadBindings(ini);
    // The screen modes are only checked (an opening enters them); the renderer command runs.
    for (const CheckSetting &c : kZoomChecks)
        setCheck(S(c.command), ini.ReadBool(S(c.section), S(c.key), c.defaultValue));
    Command(u"actZoom_FullScreen")->setChecked(ini.ReadBool(QStringLiteral("ZOOM"), QStringLiteral("FullScreen"), false));
    Command(u"actZoom_MaxZoom")->setChecked(ini.ReadBool(QStringLiteral("ZOOM"), QStringLiteral("MaxScreen"), false));
    Execute(RendererCommandOfSetting(ini.ReadInteger(QStringLiteral("ZOOM"), QStringLiteral("Renderer"), 3),
                                     Command(u"Action_ZoomEVR")->isVisible()));
    ini.RestoreFormBounds(QString(), this);
    LoadPanelHeight(ini, pnlInfo);
    PlaylistHost->LoadSettings(ini);
    setCheck(QStringLiteral("actList_OpenAdd"), ini.ReadBool(QStringLiteral("LIST"), QStringLiteral("Add"), false));
    for (const CheckSetting &c : kOptionChecks)
        setCheck(S(c.command), ini.ReadBool(S(c.section), S(c.key), c.defaultValue));
    if (ini.SectionExists(QStringLiteral("ALLOWEXT"))) {
        TMyWStrings lines;
        ini.ReadSectionLines(QStringLiteral("ALLOWEXT"), lines);
        Opener->AllowedExtensions = MergeAllowedExtensions(lines.ToStringList());
    }
    Opener->ApplyAllowExt();
    setCheck(QStringLiteral("actPlay_Mute"), ini.ReadBool(QStringLiteral("PLAY"), QStringLiteral("Mute"), false));
    SetVolumePosition(std::clamp(ini.ReadInteger(QStringLiteral("PLAY"), QStringLiteral("Volume"), barVolume->value()), 0, 100));
    SetBalancePosition(
        std::clamp(ini.ReadInteger(QStringLiteral("PLAY"), QStringLiteral("Balance"), barBalance->value()), -100, 100));
    const QString documents = Opener->dlgOpenFile->InitialDir;
    Opener->dlgOpenFile->InitialDir = ini.ReadString(QStringLiteral("DIALOG"), QStringLiteral("OpenFile"), documents);
    Opener->dlgOpenFolder->InitialDir = ini.ReadString(QStringLiteral("DIALOG"), QStringLiteral("OpenFolder"), documents);
    Opener->dlgOpenThisFolder->InitialDir =
        ini.ReadString(QStringLiteral("DIALOG"), QStringLiteral("OpenThisFolder"), documents);
    Opener->dlgSaveList->InitialDir = ini.ReadString(QStringLiteral("DIALOG"), QStringLiteral("ListPath"), documents);
    if (dlgSelectGrfFile)
        dlgSelectGrfFile->InitialDir =
            ini.ReadString(QStringLiteral("DIALOG"), QStringLiteral("GraphEditorFile"), documents);
    FileOps->LoadDialogFolders(ini, documents);
    for (TMyOpenHistory *history : {&Opener->HistoryOpenFile, &Opener->HistoryOpenFolder, &Opener->HistoryOpenThisFolder})
        history->Load(ini);
    Q_EMIT Opener->historiesChanged();
    for (const CheckSetting &c : kViewChecks)
        setCheck(S(c.command), ini.ReadBool(S(c.section), S(c.key), c.defaultValue));
    // The site menus follow and the other windows are told (the list's change handler).
    LoadSearchSites(ini, SearchList());
    if (SendTo)
        SendTo->LoadSendToSettings(ini);

    show();

    for (const CheckSetting &c : kResumeChecks)
        setCheck(S(c.command), ini.ReadBool(S(c.section), S(c.key), c.defaultValue));
    if (IsChecked(u"actOpt_Resume") && !hasStartupArguments && QFileInfo::exists(ResumeListPath())) {
        Transport->SavedIndex = ini.ReadInteger(QStringLiteral("RESUME"), QStringLiteral("Index"), -1);
        Transport->SavedPosition = ini.ReadInteger(QStringLiteral("RESUME"), QStringLiteral("Time"), 0);
        Opener->OpenResumeList(ResumeListPath());
    } else {
        Transport->SavedIndex = -1;
        Transport->SavedPosition = 0;
    }
}

void TApp_MEDIAPlayer::SaveSettings(TMyIniFile &ini)
{
    if (BothShiftAndCtrl() || IsChecked(u"actOpt_NotSaveIni"))
        return;
    auto writeChecks = [this, &ini](const auto &table) {
        for (const CheckSetting &c : table)
            ini.WriteBool(S(c.section), S(c.key), IsChecked(c.command));
    };
    // The sections in the order the file keeps them: the bounds of both windows and the panel,
    // then the list, the find history, play, resume, zoom, options, extensions, view, dialogs,
    // send-to and the histories; the sites and the customisations after them.
    ini.WriteFormBounds(this);
    ini.WriteControlBounds(QStringLiteral("BOUNDS"), pnlInfo);
    // The list's own key first: the playlist window's part (made now when it was never shown)
    // writes its bounds, columns, font, find target and then the find history, so "LIST" ends
    // before "HISTORY_FIIND".
    ini.WriteBool(QStringLiteral("LIST"), QStringLiteral("Add"), IsChecked(u"actList_OpenAdd"));
    PlaylistHost->SaveSettings(ini);

    ini.WriteBool(QStringLiteral("PLAY"), QStringLiteral("Mute"), IsChecked(u"actPlay_Mute"));
    ini.WriteInteger(QStringLiteral("PLAY"), QStringLiteral("Volume"), barVolume->value());
    ini.WriteInteger(QStringLiteral("PLAY"), QStringLiteral("Balance"), barBalance->value());
    TMyDSPlayer *player = plyMedia();
    writeChecks(kResumeChecks);
    // A point still waiting for its file to reopen is where the list stands.
    const bool pending = Transport->SavedIndex >= 0;
    ini.WriteInteger(QStringLiteral("RESUME"), QStringLiteral("Index"), pending ? Transport->SavedIndex : player->ItemIndex);
    ini.WriteInteger(QStringLiteral("RESUME"), QStringLiteral("Time"),
                     int(pending ? Transport->SavedPosition : player->Position()));  // whole seconds, cut
    if (IsChecked(u"actOpt_Resume"))
        WriteResumeList(*player->Playlist());

    writeChecks(kZoomChecks);
    ini.WriteBool(QStringLiteral("ZOOM"), QStringLiteral("FullScreen"), IsChecked(u"actZoom_FullScreen"));
    ini.WriteBool(QStringLiteral("ZOOM"), QStringLiteral("MaxScreen"), IsChecked(u"actZoom_MaxZoom"));
    for (QStringView renderer : kRendererCommands) {
        if (IsChecked(renderer))
            ini.WriteInteger(QStringLiteral("ZOOM"), QStringLiteral("Renderer"),
                             RendererSettingOf(renderer, Command(u"Action_ZoomEVR")->isVisible()));
    }
    writeChecks(kOptionChecks);
    TMyWStrings extensions;
    for (const QString &ext : Opener->AllowedExtensions)
        extensions.Add(ext);
    ini.WriteSectionLines(QStringLiteral("ALLOWEXT"), extensions);
    writeChecks(kViewChecks);
    ini.WriteString(QStringLiteral("DIALOG"), QStringLiteral("OpenFile"), Opener->dlgOpenFile->InitialDir);
    ini.WriteString(QStringLiteral("DIALOG"), QStringLiteral("OpenFolder"), Opener->dlgOpenFolder->InitialDir);
    ini.WriteString(QStringLiteral("DIALOG"), QStringLiteral("OpenThisFolder"), Opener->dlgOpenThisFolder->InitialDir);
    ini.WriteString(QStringLiteral("DIALOG"), QStringLiteral("ListPath"), Opener->dlgSaveList->InitialDir);
    if (dlgSelectGrfFile)
        ini.WriteString(QStringLiteral("DIALOG"), QStringLiteral("GraphEditorFile"), dlgSelectGrfFile->InitialDir);
    FileOps->SaveDialogFolders(ini);
    if (SendTo)
        SendTo->SaveSendToSettings(ini);
    for (const TMyOpenHistory *history : {&Opener->HistoryOpenFile, &Opener->HistoryOpenFolder, &Opener->HistoryOpenThisFolder})
        history->Save(ini);
    SaveSearchSites(ini, SearchList());
    MenuVisibles->SaveMenuVisibility(ini);
    ToolBarLayouts->SaveToolBars(ini);
    SaveBindings(ini);
}
