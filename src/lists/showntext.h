#pragma once
// Texts that come from files (names, titles, tags) bounded before a window shows them. A list
// entry may be megabytes long; put whole into a caption, label, grid cell or menu it would make
// one request larger than the X server takes, and the connection (with the program) would end.

#include <QString>
#include <QStringView>

// How many characters a shown text keeps at most.
constexpr qsizetype kShownTextLimit = 2000;

// The text as it is when it is short enough; else its beginning and its end (the end of a path
// is the file's name) joined by "…", kShownTextLimit characters in all. A surrogate pair is never
// cut in two.
QString ShownText(QStringView text);
