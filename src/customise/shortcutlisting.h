#pragma once
// The texts of the key bindings and gestures as the shortcut page and the command list show
// them, made from the tables alone (no window).
//
// Widths are counted in display columns of a fixed-pitch font: one column for U+0000..U+007F and
// for the half-width forms U+FF61..U+FF9F, two for every other character.
//
// User-interface thread (the tables are the process's); Qt Gui for the names of unlisted keys.

#include "custom/keybindings.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Display columns of the text.
int DisplayColumns(QStringView text);
// The text padded with blanks to the width, on the left (right-aligned) or on the right.
QString PadColumns(const QString &text, int width, bool alignRight);

// The name of a key in listings: the display name of the 62 assignable keys, otherwise the key's
// text ("Ctrl+F13"), or its number when it has no text.
QString BindingKeyName(quint16 code);

// A command's keys and gestures: " [name]" per key binding of the command in table order, then
// per slot holding it; empty when it has none. Names compare without regard to case.
QString CommandBindingText(QStringView command, const TMyKeyBindingList &bindings, const TMyGestureSlots &gestures);

// The key column of the widest bracketed key or gesture name: 11 with the program's tables.
int ListingKeyWidth();

// The command list's rows: a heading starts with a tab, "-" is the divider, the rest entries.
//   \t現在のショートカットキー一覧      one row per assignable key with a binding (its first)
//   \t現在のマウスジェスチャ設定        one row per slot holding a command
//   -
//   \t現在のコマンド設定一覧            one row per command with keys or gestures
QStringList ShortCutListing(const TMyKeyBindingList &bindings, const TMyGestureSlots &gestures);
