#pragma once
// TMyMprisBinding: the player window offered to the desktop's media controls (user-interface
// thread). It keeps the media control service (platform/mpris.h) showing the window's state and
// turns the desktop's requests into the commands a key or a menu would run, so the window's
// rules (repeat, rate menu, play order) hold whoever asks.
//
// Only a player process makes one (not property windows, not the sub-player). The state is
// gathered again after anything that may change it (the player's events, a command's check or
// availability, the volume bar, the caption) and the service announces only what differs.

#include <QObject>
#include <QString>
#include <QStringList>

class TApp_MEDIAPlayer;
namespace platform { class MprisService; struct MprisState; }

// The media types of a desktop entry's "MimeType=" line, in order.
QStringList DesktopEntryMimeTypes(const QString &entryText);
// The object path naming a list entry for the desktop.
QString MprisTrackId(quint64 serial);

class TMyMprisBinding : public QObject {
    Q_OBJECT
public:
    // The binding is the window's child. busAddress: a D-Bus address (tests); empty = the
    // session bus of the environment. Without a bus the player runs on and a line says why.
    explicit TMyMprisBinding(TApp_MEDIAPlayer *window, const QString &busAddress = QString());
    ~TMyMprisBinding() override;

    platform::MprisService *Service() const { return m_service; }
    // The state the window is in now.
    platform::MprisState CurrentState() const;

private:
    void CreateService(const QString &busAddress);
    void WatchWindow();
    // Gathers the state on the next turn of the event loop (several changes give one).
    void SchedulePublish();
    void Publish();
    void FindCoverArt();

    TApp_MEDIAPlayer *m_window;
    platform::MprisService *m_service = nullptr;
    bool m_publishPending = false;
    QString m_artUrl;
};
