/*
 * Connects the player window to the playlist window. The port forwards the playlist window's
 * requests to the player, busy count, transport, opener, tag binding and message panel, and asks
 * the player window for everything else. The host makes the playlist window on first need, wires
 * its tag work to the binding, and applies settings either at once or from a copy kept until the
 * window exists; it also pauses the tag work before a list change and refreshes the caption and
 * the window after loading.
 */
#include "shell/playlisthost.h"

#include "custom/myinifile.h"
#include "engine/dsplayer.h"
#include "lists/mywstrings.h"
#include "platform/process.h"
#include "playlist/mediaplaylist.h"
#include "playlist/playerport.h"
#include "shell/inputrouter.h"
#include "shell/mediaplayer.h"
#include "shell/opener.h"
#include "shell/playerbinding.h"
#include "shell/transport.h"
#include "shell/windowlist.h"
#include "widgets/appinfo.h"
#include "widgets/busycount.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"

#include <QMenu>

namespace {

// The player's side of the port: the list and its entries through the playback component and
// the transport, input through the busy count, drops through the opener; the rest asks the
// window.
class TMyMediaPlayerPort : public TMyPlayerPort {
public:
    using Parts = TMyPlaylistHost::Parts;
    TMyMediaPlayerPort(TApp_MEDIAPlayer *window, Parts parts) : TMyPlayerPort(window), w(window), m(std::move(parts))
    {
    }

    TMyDSPlaylist *Playlist() const override { return m.player->Playlist(); }
    int ItemIndex() const override { return m.player->ItemIndex; }
    void SetItemIndex(int index) override { m.player->ItemIndex = index; }
    int PlayState() const override { return m.player->GetPlayState(); }
    void PlayIndex(int index) override { m.player->PlayIndex(index); }
    void Close() override { m.player->Close(); }
    void OpenAndPlay(const QString &fileName) override { m.player->OpenAndPlay(fileName); }
    int NextIndex(int step) const override { return m.player->NextIndex(step); }
    void EnterBusy() override { m.busy->Enter(); }
    bool LeaveBusy() override { return m.busy->Leave(); }
    bool IsBusy() const override { return m.busy->IsBusy(); }
    void DropFiles(const QStringList &paths) override { m.opener->DropFiles(paths); }
    bool TargetsPlayingMedia() const override { return w->TargetsPlayingMedia(); }
    TMyPlayingTags PlayingTags() const override
    {
        const TMyDSPlayer *p = m.player;
        return {p->TitleOrName, p->Artist, p->Album, p->Writer, p->Composer, p->Conductor};
    }
    bool ReadTagEnabled() const override { return m.binding->ReadTag(); }
    int SavedIndex() const override { return m.transport->SavedIndex; }
    double SavedPosition() const override { return m.transport->SavedPosition; }
    void SetResumePoint(int index, double seconds) override
    {
        m.transport->SavedIndex = index;
        m.transport->SavedPosition = seconds;
    }
    void RefreshPlayerState() override { w->mnuPopupPopup(); }
    // Key presses and releases both go to the same input handler.
    bool PlayerKeyDown(QKeyEvent *event) override { return w->Input->HandlePlaylistKey(event); }
    bool PlayerKeyUp(QKeyEvent *event) override { return w->Input->HandlePlaylistKey(event); }
    void PopupPlayerMenu(const QPoint &globalPos) override
    {
        if (QMenu *menu = w->MenuNamed(QStringLiteral("mnuPopup"))) {
            // The popup is marked for the playlist before it is shown; a missing menu shows
            // nothing.
            w->MarkPopupForPlaylist();
            menu->popup(globalPos);
        }
    }
    void PopupWindowMenu(const QPoint &globalPos) override
    {
        if (QMenu *menu = w->MenuNamed(QStringLiteral("mnuWindow")))
            menu->popup(globalPos);
    }
    // False when the player window has no window list.
    bool TakeWindowMenuEnter() override { return w->WindowList && w->WindowList->TakeWindowMenuEnter(); }
    void ShowPlayer() override
    {
        // A minimised window is restored first, since raising and activating alone would leave it
        // minimised.
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    }
    void ShowProperty(const QString &fileName) override
    {
        const QString program = TApp_MEDIAPlayer::PropertyProgram();
        // With no property program named, nothing starts.
        if (!program.isEmpty())
            platform::StartProgram(program, PropertyArguments(fileName));
    }
    platform::PanelHandle MessagePanelHandle() const override
    {
        // Zero stands for no panel.
        return m.panel ? m.panel->Handle() : 0;
    }
    // Called each time, because the file operations are made after the host.
    TMyFileOperations *FileOperations() const override { return m.fileOperations(); }
    QAction *PlayerCommand(QStringView name) const override { return w->Command(name); }

private:
    TApp_MEDIAPlayer *w;
    Parts m;
};

} // namespace

TMyPlaylistHost::TMyPlaylistHost(TApp_MEDIAPlayer *window, Parts parts)
    : QObject(window), m_binding(parts.binding), m_port(new TMyMediaPlayerPort(window, std::move(parts)))
{
}

TMyPlaylistHost::~TMyPlaylistHost() { DeleteWindow(); }

TApp_MEDIAPlaylist *TMyPlaylistHost::MakeWindow()
{
    // Later calls return the same window.
    if (m_list)
        return m_list;
    // Making the window takes a good part of a start, so the player window appears first.
    m_list = new TApp_MEDIAPlaylist(m_port);
    // Ctrl+W offers the window list when property windows of this program are open anywhere.
    m_list->PropertyWindowsShown = [] {
        return !PropertyWindowsOf(ExePath(), TMyWindowList::kIdentityTimeoutMs).isEmpty();
    };
    // The binding gets the window's tag work before anyone hears of the window, and the kept
    // settings apply only after windowMade, so listeners take over the window's commands and menus
    // first.
    m_binding->SetTagWork(m_list);
    Q_EMIT windowMade(m_list);
    if (m_pendingSettings) {
        // Moved into a local so the member is empty afterwards and the kept settings apply only
        // once, then freed on return.
        const std::unique_ptr<TMyIniFile> settings = std::move(m_pendingSettings);
        Q_EMIT keptSettingsApplying(*settings);
        settings->RestoreFormBounds(QString(), m_list);
        m_list->LoadSettings(*settings);
    }
    // The list may have been loaded before the window was there (a start with files).
    m_port->NotifyListLoaded();
    return m_list;
}

void TMyPlaylistHost::DeleteWindow()
{
    delete m_list;
    m_list = nullptr;
}

void TMyPlaylistHost::LoadSettings(TMyIniFile &ini)
{
    // Once the window exists, its part is read straight from the given file.
    if (m_list) {
        ini.RestoreFormBounds(QString(), m_list);
        m_list->LoadSettings(ini);
        return;
    }
    // The sections the playlist window reads (its bounds, columns, find target, font, find
    // history, its customised menus and tool bar), copied into a settings object that belongs
    // to no file. A section kept empty stays there, empty.
    auto kept = std::make_unique<TMyIniFile>(QString());
    // The fixed sections, plus every section whose name starts, in any case, with the playlist
    // window's menu or tool bar prefix.
    QStringList sections{QStringLiteral("Bounds"), QStringLiteral("LIST"), QStringLiteral("VIEW"),
                         QStringLiteral("HISTORY_FIIND")};
    TMyWStrings all;
    ini.ReadSections(all);
    for (const QString &section : all.ToStringList()) {
        if (section.startsWith(QLatin1String("MENU_App_MEDIAPlaylist."), Qt::CaseInsensitive) ||
            section.startsWith(QLatin1String("TOOLBAR_App_MEDIAPlaylist."), Qt::CaseInsensitive))
            sections << section;
    }
    for (const QString &section : sections) {
        // A section absent from the file is not created in the copy.
        if (!ini.SectionExists(section))
            continue;
        TMyWStrings lines;
        ini.ReadSectionLines(section, lines);
        kept->WriteSectionLines(section, lines);
    }
    // A second load before the window exists replaces the first copy.
    m_pendingSettings = std::move(kept);
}

void TMyPlaylistHost::SaveSettings(TMyIniFile &ini)
{
    // MakeWindow guarantees m_list is set for the next line, and applies any kept settings before
    // they are saved.
    ini.WriteFormBounds(MakeWindow());
    m_list->SaveSettings(ini);
}

void TMyPlaylistHost::ListReplacing()
{
    // Without a window there is no tag work to pause.
    if (m_list)
        m_list->StopTagRefresh();
}

void TMyPlaylistHost::ListLoaded()
{
    // The caption is refreshed before the port hears the list is loaded.
    m_binding->ShowCurrentMedia();
    m_port->NotifyListLoaded();
}
