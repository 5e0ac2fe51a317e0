/*
 * Turns the player's current entry into the texts shown for it: the application title, the window
 * caption and the tool-tip hint. TMyPlayerBinding connects the playlist window's tag updates to
 * this, refreshing only when the playing entry's tags change, and starts or stops that window's
 * background tag work by the read-tag switch; the video area's list-replacing hook stops it too.
 */
#include "shell/playerbinding.h"

#include "engine/dsplayer.h"
#include "lists/showntext.h"
#include "playlist/mediaplaylist.h"
#include "playlist/playerport.h"
#include "shell/apptitle.h"
#include "shell/videoarea.h"
#include "tags/mytag.h"
#include "tags/tagthreads.h"
#include "widgets/appinfo.h"

#include <QFileInfo>
#include <QMainWindow>

QString PlayerCaption(bool hasEntry, const TMyShownTags &tags)
{
    if (!hasEntry)
        return AppTitle();
    // Without an artist the caption is the title alone; "Song" with "Band" gives "Song / Band".
    if (tags.Artist.isEmpty())
        return tags.Title;
    return tags.Title + QStringLiteral(" / ") + tags.Artist;
}

QString PlayerHint(const TMyShownTags &tags)
{
    QString hint = tags.Title;
    // Only non-empty lines are added: title "A", no artist, album "B" gives "A\nB".
    for (const QString *line : {&tags.Artist, &tags.Album})
        if (!line->isEmpty())
            hint += QLatin1Char('\n') + *line;
    return hint;
}

TMyShownTags CurrentEntryTags(const TMyDSPlayer &player)
{
    const TMyDSPlaylist *list = player.Playlist();
    const int index = player.ItemIndex;
    // An index outside the list, such as -1, gives empty tags.
    if (index < 0 || index >= list->Count())
        return {};
    const QString fileName = list->Get(index);
    const auto *tag = dynamic_cast<const TMyCustomTag *>(list->GetObject(index));
    // A tag with a title of its own was read from the file or the library; one made from the
    // folder listing only knows the name.
    // The texts go to the caption, the hint and the labels: bounded, however long the file made them.
    if (tag && tag->FileName == fileName && !tag->Texts().Title.isEmpty())
        return {ShownText(tag->TitleOrName()), ShownText(tag->Texts().Artist), ShownText(tag->Texts().Album)};
    // Otherwise the open player's own tags are used, but only when it holds this same file.
    if (player.IsOpen() && player.FileName() == fileName)
        return {ShownText(player.TitleOrName), ShownText(player.Artist), ShownText(player.Album)};
    if (tag && tag->FileName == fileName)
        return {ShownText(tag->TitleOrName()), {}, {}};
    // Last resort: the file name without its last suffix, so "a.b.mp3" shows as "a.b".
    return {ShownText(QFileInfo(fileName).completeBaseName()), {}, {}};
}

TMyPlayerBinding::TMyPlayerBinding(QMainWindow *window, TMyVideoArea *area)
    : QObject(window), m_window(window), m_area(area)
{
    // The player and its list go with the area: the tag work over the list stops first.
    area->OnListReplacing = [this] { StopTagRefresh(); };
}

TMyPlayerBinding::~TMyPlayerBinding()
{
    // The tag work stops before the hook is removed, and nothing is removed when the area is
    // already gone.
    StopTagRefresh();
    if (!m_area)
        return;
    m_area->OnListReplacing = nullptr;
}

void TMyPlayerBinding::SetTagWork(TApp_MEDIAPlaylist *playlist)
{
    m_playlist = playlist;
    if (playlist)
        connect(playlist, &TApp_MEDIAPlaylist::entryTagsChanged, this, &TMyPlayerBinding::TagProgress);
}

TMyTagRefresh *TMyPlayerBinding::TagRefresh() const { return m_playlist ? m_playlist->TagRefresh() : nullptr; }

bool TMyPlayerBinding::TagsComplete() const { return m_playlist && m_playlist->TagsComplete; }

void TMyPlayerBinding::SetReadTag(bool on)
{
    // Setting the same value again starts or stops nothing.
    if (on == m_readTag)
        return;
    m_readTag = on;
    if (on)
        StartTagRefresh();
    else
        StopTagRefresh();
}

void TMyPlayerBinding::StopTagRefresh()
{
    if (m_playlist)
        m_playlist->StopTagRefresh();
}

void TMyPlayerBinding::StartTagRefresh()
{
    if (m_readTag && m_playlist)
        m_playlist->StartTagRefresh();
}

void TMyPlayerBinding::TagProgress(int index)
{
    // Tags read for any other entry leave the caption alone.
    if (m_area && m_area->Player() && index == m_area->Player()->ItemIndex)
        ShowCurrentMedia();
}

void TMyPlayerBinding::ShowCurrentMedia()
{
    if (!m_window || !m_area || !m_area->Player())
        return;
    const TMyDSPlayer &player = *m_area->Player();
    const bool hasEntry = player.ItemIndex >= 0 && player.ItemIndex < player.EntryCount();
    const TMyShownTags tags = CurrentEntryTags(player);
    // With no entry in range the title and caption fall back to the application's name and the
    // hint is cleared.
    SetApplicationTitle(hasEntry ? tags.Title : AppTitle());
    m_window->setWindowTitle(PlayerCaption(hasEntry, tags));
    m_window->setToolTip(hasEntry ? PlayerHint(tags) : QString());
    // The playlist window's grid marks the playing entry.
    if (m_playlist)
        m_playlist->Player()->NotifyPlayingChanged();
}
