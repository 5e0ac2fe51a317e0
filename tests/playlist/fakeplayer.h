/*
 * Stands in for the player port over a real TMyDSPlayer: playlist queries, the item index and
 * NextIndex go to that player, while play, close, open, drop and property requests are only
 * appended to log as text. The play state, busy count, tag fields and flags are plain members that
 * tests set and read directly. Fill and Names give a test a list in and out by short names under
 * "/m/". EnsureApplication makes the one offscreen QApplication before any window is built.
 */
#pragma once
// A player port over a real playlist that records what the playlist window asks of the player
// instead of playing anything.
#include "engine/dsplayer.h"
#include "platform/uihooks.h"
#include "playlist/playerport.h"

#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <memory>

class FakePlayer : public TMyPlayerPort {
public:
    FakePlayer() : player(std::make_unique<TMyDSPlayer>())
    {
        // Media the player deletes is announced as listChanged, so whatever listens to the port
        // refreshes as it would for the real player.
        player->OnMediaDeleted = [this](TMyDirectShowPlayer *) { Q_EMIT listChanged(); };
    }

    TMyDSPlaylist *Playlist() const override { return player->Playlist(); }
    int ItemIndex() const override { return player->ItemIndex; }
    void SetItemIndex(int index) override { player->ItemIndex = index; }
    int PlayState() const override { return state; }
    void PlayIndex(int index) override
    {
        log << QStringLiteral("PlayIndex:%1").arg(index);
        // The index is kept inside the list: 9 on four entries becomes 3, and on an empty list the
        // upper bound is max(-1, 0) = 0, so the index is 0 and Playing() returns empty.
        player->ItemIndex = std::clamp(index, 0, std::max(Playlist()->Count() - 1, 0));
        // PlayState reports 3 after a play and 1 after Close, which is also the starting value.
        state = 3;
    }
    void Close() override
    {
        log << QStringLiteral("Close");
        state = 1;
    }
    void OpenAndPlay(const QString &fileName) override { log << QStringLiteral("OpenAndPlay:") + fileName; }
    int NextIndex(int step) const override { return player->NextIndex(step); }
    void EnterBusy() override { ++busy; }
    // True while outer EnterBusy calls remain: after two enters, the first leave gives 1 and true,
    // the second gives 0 and false.
    bool LeaveBusy() override { return --busy > 0; }
    bool IsBusy() const override { return busy > 0; }
    // All paths go on one log line, e.g. "Drop:/tmp/a folder|/tmp/b.mp3".
    void DropFiles(const QStringList &paths) override { log << QStringLiteral("Drop:") + paths.join(QLatin1Char('|')); }
    bool TargetsPlayingMedia() const override { return targetsPlaying; }
    TMyPlayingTags PlayingTags() const override { return playingTags; }
    bool ReadTagEnabled() const override { return readTag; }
    void ShowProperty(const QString &fileName) override { log << QStringLiteral("Property:") + fileName; }

    // Entries named "/m/<name>" with a tag record each (as a folder search gives them).
    void Fill(const QStringList &names)
    {
        for (const QString &n : names) {
            const QString path = QStringLiteral("/m/") + n;
            // Each entry gets a tag record, which entries added from the clipboard lack.
            Playlist()->AddObject(path, Playlist()->CreateTagFor(path));
        }
    }
    // The entries' names in list order, joined by blanks.
    QString Names() const
    {
        QStringList names;
        for (int i = 0; i < Playlist()->Count(); ++i)
            names << Playlist()->Get(i).mid(3);
        return names.join(QLatin1Char(' '));
    }
    QString Playing() const
    {
        const int i = player->ItemIndex;
        // An index outside the list, such as -1 after the playing entry is cut, gives an empty
        // name.
        return i >= 0 && i < Playlist()->Count() ? Playlist()->Get(i).mid(3) : QString();
    }

    std::unique_ptr<TMyDSPlayer> player;
    QStringList log;
    int state = 1;
    int busy = 0;
    bool targetsPlaying = false;
    TMyPlayingTags playingTags;
    bool readTag = false;
};

// The offscreen application, made once per test program.
inline void EnsureApplication(const char *name)
{
    // Static because QApplication requires argc and argv to stay valid for its whole lifetime.
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    if (!QCoreApplication::instance()) {
        // An explicitly chosen platform in the environment is kept; only an unset one becomes
        // offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}
