#pragma once
// What a tool bar's section stores: one line per item on the bar, left to right. An item made
// from one of the bar's own entries is stored by the entry's identifier (its command's name, or
// the component name of an entry without command); a separator the bar's definition holds by
// "actSpc", the separator command; a separator of its own by "-".
//
// Qt Core only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The line of a separator that belongs to no entry.
inline constexpr QStringView kToolSeparatorLine = u"-";
// The identifier of the separator template: the separator command's name.
inline constexpr QStringView kToolSeparatorCommand = u"actSpc";

// The layout a stored section gives, as indexes into identifiers (the bar's entries): each line
// places the first entry whose identifier equals it without regard to case; "-" and a line that
// names no entry place a separator of its own (-1). Blank lines place nothing.
QList<int> ToolLayoutFromLines(const QStringList &identifiers, const QStringList &lines);

// The lines of a layout: each entry's identifier, "-" for -1 (and for an index out of range).
QStringList ToolLayoutLines(const QStringList &identifiers, const QList<int> &layout);
