// The playlist window's web search: the six searches by tag field and the site menus.
#include "playlist/mediaplaylist.h"

#include "custom/actionbuilder.h"
#include "engine/dsplaylist.h"
#include "playlist/playerport.h"
#include "shellint/mysearchlist.h"
#include "shellint/searchmenus.h"
#include "tags/mytag.h"

#include <QAction>
#include <QMenu>

namespace {

// One row of the search table: the command it answers, the member read from the playing media's
// tags, and the member read from a list entry's tag texts.
struct TMySearchField {
    QStringView Command;
    QString TMyPlayingTags::*Playing;
    QString TMyTagTexts::*Tag;  // null: the title, or the file's name without one
};

// The Playing members must follow TMyPlayingTags' own member order, because SearchCommandStates
// fills that struct positionally and then reads it back through these pointers.
constexpr TMySearchField kSearchFields[] = {
    {u"Action_SearchTitle", &TMyPlayingTags::Title, nullptr},
    {u"Action_SearchArtist", &TMyPlayingTags::Artist, &TMyTagTexts::Artist},
    {u"Action_SearchAlbum", &TMyPlayingTags::Album, &TMyTagTexts::Album},
    {u"Action_SearchWriter", &TMyPlayingTags::Writer, &TMyTagTexts::Writer},
    {u"Action_SearchComposer", &TMyPlayingTags::Composer, &TMyTagTexts::Composer},
    {u"Action_SearchConductor", &TMyPlayingTags::Conductor, &TMyTagTexts::Conductor},
};

} // namespace

void TApp_MEDIAPlaylist::CreateSearchMenus()
{
    // The chosen site is reported with the player window's message panel as the sender.
    const auto select = [this](int index) { SelectSearchSite(m_player->MessagePanelHandle(), index); };
    // findChild searches nested children too, so a site submenu anywhere under either menu is
    // found by its object name; a holder without one is skipped.
    for (QMenu *holder : {mnuPlayList, mnuSearch}) {
        if (QMenu *sites = holder->findChild<QMenu *>(QStringLiteral("mniSearch_SelectSite")))
            RegisterSiteMenu(sites, select);
    }
    RegisterSiteMenu(mnuSearch_SelectSite, select);
    // Enabling is recomputed each time the search menu opens, so the six commands match the target
    // at that moment.
    connect(mnuSearch, &QMenu::aboutToShow, this, &TApp_MEDIAPlaylist::SearchCommandStates);
}

void TApp_MEDIAPlaylist::AttachSearchCommands()
{
    // The two submenu holders get a handler that does nothing when triggered.
    for (QStringView holder : {u"Action_Search", u"Action_SearchSelectSite"})
        Commands->Attach(holder, [](QObject *) {});
    for (const TMySearchField &field : kSearchFields) {
        // Only the command name is captured; the text is read when the command fires, so it
        // follows the target at that moment, and an empty text searches nothing.
        Commands->Attach(field.Command, [this, command = field.Command](QObject *) {
            const QString text = SearchText(command);
            if (!text.isEmpty())
                SearchList().SearchCurrent(text);
        });
    }
}

QString TApp_MEDIAPlaylist::SearchText(QStringView command) const
{
    const TMySearchField *field = nullptr;
    // The whole table is scanned without a break: with a repeated command name the last row wins,
    // and an unknown name leaves null and yields an empty text.
    for (const TMySearchField &f : kSearchFields)
        field = f.Command == command ? &f : field;
    if (!field)
        return QString();
    if (m_player->TargetsPlayingMedia())
        return m_player->PlayingTags().*field->Playing;
    const int row = CurrentRow();
    // No current row (-1) or a row past the end gives an empty text, so the command does nothing.
    if (row < 0 || row >= List()->Count())
        return QString();
    const TMyTag tag(List()->Get(row));
    return field->Tag ? tag.Texts().*field->Tag : tag.TitleOrName();
}

void TApp_MEDIAPlaylist::SearchCommandStates()
{
    // The file is read once for the six.
    TMyPlayingTags texts;
    if (m_player->TargetsPlayingMedia()) {
        texts = m_player->PlayingTags();
    } else if (const int row = CurrentRow(); row >= 0 && row < List()->Count()) {
        const TMyTag tag(List()->Get(row));
        const TMyTagTexts &t = tag.Texts();
        // Listed in TMyPlayingTags' member order; when neither branch runs, every text stays empty
        // and all six commands are disabled.
        texts = {tag.TitleOrName(), t.Artist, t.Album, t.Writer, t.Composer, t.Conductor};
    }
    for (const TMySearchField &field : kSearchFields)
        Command(field.Command)->setEnabled(!(texts.*field.Playing).isEmpty());
}
