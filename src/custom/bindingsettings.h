#pragma once
// The key bindings and gesture slots in the settings file.
//
// "SHORTCUT" holds one line per binding, the key code in decimal = the command's name; a missing
// section keeps the tables as they are (the defaults at start), an empty one means no key
// bindings at all. "MOUSEGESTURE" holds the slots "0" to "3" = a command's name, empty for a
// slot without command; a slot the section does not name keeps its command.
//
// Qt Core only; user-interface thread (the tables are the process's).

#include "custom/keybindings.h"

class TMyIniFile;

// Reads both sections into the tables. Stored codes lose their modifier bits; a code that is 0
// then, a number outside 1..65535 and a name that is no command of ActionList_Main are skipped.
// Command names compare without regard to case and are kept as the catalogue spells them.
void LoadBindings(TMyIniFile &ini, TMyKeyBindingList &bindings, TMyGestureSlots &gestures);
// Writes both sections in place of what they held. A key with several bindings (a hand-edited
// file) is written with its first, the one that runs.
void SaveBindings(TMyIniFile &ini, const TMyKeyBindingList &bindings, const TMyGestureSlots &gestures);

// The same over KeyBindings() and GestureBindings().
void LoadBindings(TMyIniFile &ini);
void SaveBindings(TMyIniFile &ini);
