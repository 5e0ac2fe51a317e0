#pragma once
// The web search sites in the settings file: section "SEARCHLIST", one line per site (title,
// prefix and suffix separated by tabs, as they are), and "SEARCH" "Index", the current site.

class TMyIniFile;
class TMySearchList;

// When the file has the section, the list becomes its sites; a line without a title or a prefix
// is passed over. An emptied list has no current site; otherwise the stored index (clamped into
// the list) is current.
void LoadSearchSites(TMyIniFile &ini, TMySearchList &list);
// Replaces the section with the list (an empty list leaves an empty section, so it stays empty
// at the next start) and writes the current index.
void SaveSearchSites(TMyIniFile &ini, const TMySearchList &list);
