#pragma once
// TMyPlaylistHost: the player window's side of the playlist window (user-interface thread). It
// makes the port through which that window reaches the player, makes the window itself on first
// need, applies its part of the settings (kept aside when they are read before the window
// exists), and pauses and resumes the window's tag work around an opening.

#include <QObject>

#include <functional>
#include <memory>

class TApp_MEDIAPlayer;
class TApp_MEDIAPlaylist;
class TMyBusyCount;
class TMyDSPlayer;
class TMyFileOperations;
class TMyIniFile;
class TMyMessagePanel;
class TMyOpener;
class TMyPlayerBinding;
class TMyPlayerPort;
class TMyTransport;

class TMyPlaylistHost : public QObject {
    Q_OBJECT
public:
    // What the port serves the playlist window from; the rest it asks the player window.
    struct Parts {
        TMyDSPlayer *player = nullptr;
        TMyBusyCount *busy = nullptr;
        TMyTransport *transport = nullptr;
        TMyOpener *opener = nullptr;
        TMyPlayerBinding *binding = nullptr;
        TMyMessagePanel *panel = nullptr;
        std::function<TMyFileOperations *()> fileOperations;  // made after the host
    };
    TMyPlaylistHost(TApp_MEDIAPlayer *window, Parts parts);
    ~TMyPlaylistHost() override;

    TMyPlayerPort *Port() const { return m_port; }
    // The playlist window; null until it is made.
    TApp_MEDIAPlaylist *Window() const { return m_list; }
    // The playlist window, made now when it does not exist yet.
    TApp_MEDIAPlaylist *MakeWindow();
    // The window goes before the player it reaches (the player window's destruction).
    void DeleteWindow();

    // The playlist window's part of the settings: applied now, or kept until the window is made.
    void LoadSettings(TMyIniFile &ini);
    // Makes the window when a closing came before it, so its part is always written.
    void SaveSettings(TMyIniFile &ini);

    // Around an opening: the background tag work pauses before the list changes, and the window
    // shows the new list (sort state reset) and starts the work again once it is loaded.
    void ListReplacing();
    void ListLoaded();

Q_SIGNALS:
    // The playlist window has just been made, before its settings apply: items that stood in for
    // its commands and menus take its own now.
    void windowMade(TApp_MEDIAPlaylist *list);
    // The settings kept for the window (read before it was made) are about to apply to it; the
    // customisation of its menus and tool bar reads them now.
    void keptSettingsApplying(TMyIniFile &settings);

private:
    TMyPlayerBinding *m_binding;
    TMyPlayerPort *m_port;
    TApp_MEDIAPlaylist *m_list = nullptr;
    // Read before the window was made (a settings object of its own, no file behind it).
    std::unique_ptr<TMyIniFile> m_pendingSettings;
};
