/*
 * Moves the web search sites between the settings file and a TMySearchList: loading rebuilds the
 * list from tab-separated section lines and then restores the current index, and saving writes
 * both back.
 */
#include "shellint/searchsettings.h"

#include "custom/myinifile.h"
#include "shellint/mysearchlist.h"

#include <algorithm>

namespace {

const QString kListSection = QStringLiteral("SEARCHLIST");
const QString kValueSection = QStringLiteral("SEARCH");
const QString kIndexKey = QStringLiteral("Index");

} // namespace

void LoadSearchSites(TMyIniFile &ini, TMySearchList &list)
{
    if (!ini.SectionExists(kListSection))
        return;
    TMyWStrings lines;
    ini.ReadSectionLines(kListSection, lines);
    // Changing and BeginUpdate are opened before Clear and closed by EndUpdate and Changed only
    // after the index is set, so the whole rebuild is bracketed as one change.
    list.Changing();
    list.BeginUpdate();
    list.Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        // A missing field reads as empty, so "Web\tx?q=" loads with an empty suffix.
        const QStringList fields = lines.Get(i).split(u'\t');
        const QString title = fields.value(0).trimmed();
        const QString prefix = fields.value(1).trimmed();
        if (!title.isEmpty() && !prefix.isEmpty())
            list.Add(title, prefix, fields.value(2));
    }
    if (list.Count() > 0)
        list.SetCurrentIndex(std::clamp(ini.ReadInteger(kValueSection, kIndexKey, list.CurrentIndex()), 0, list.Count() - 1));
    list.EndUpdate();
    list.Changed();
}

void SaveSearchSites(TMyIniFile &ini, const TMySearchList &list)
{
    ini.EraseSection(kListSection);
    TMyWStrings lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.Add(list.Title(i) + u'\t' + list.Prefix(i) + u'\t' + list.Suffix(i));
    ini.WriteSectionLines(kListSection, lines);
    ini.EnsureSection(kListSection);
    ini.WriteInteger(kValueSection, kIndexKey, list.CurrentIndex());
}
