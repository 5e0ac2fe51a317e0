#pragma once
// Plain-key bindings and mouse gestures of the player window: the process-wide tables
// KeyBindings (the live one) and DefaultKeyBindings (the target of "reset"), and the four
// gesture slots GestureBindings with their defaults.
//
// A binding ties one plain key code (no modifier bits) to a command of ActionList_Main, held by
// name so that the tables need no window. Dispatch takes the first binding of a key. The
// defaults come from the plain keys that ActionList_Main's commands carry (their
// SecondaryShortCuts): for each command in list order, each of its keys that differs from the
// command's previous key gives one binding. Those keys are no shortcuts of the commands
// themselves (TMyActionBuilder leaves them out).
//
// Qt Core only. The tables belong to the user-interface thread.

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

struct T_ShortCutAction {
    quint16 KeyCode = 0;  // a plain key code (keycodes.h)
    QString Command;      // the command's name in ActionList_Main

    bool operator==(const T_ShortCutAction &) const = default;
};

using TMyKeyBindingList = QList<T_ShortCutAction>;

// The live table; on first use a copy of the defaults.
TMyKeyBindingList &KeyBindings();
// The defaults, built once from the catalogue and never changed.
const TMyKeyBindingList &DefaultKeyBindings();

// The command name of the first binding of that key in the list; empty when none.
QString BoundCommand(const TMyKeyBindingList &bindings, quint16 keyCode);

// The first binding of that key in the list; nullptr when none.
const T_ShortCutAction *FindBinding(const TMyKeyBindingList &bindings, quint16 keyCode);
// Gives the key the command: every binding of the key goes, one (key, command) is appended.
// False (nothing changed) when the key's first binding has that command already.
bool SetKeyBinding(TMyKeyBindingList &bindings, quint16 keyCode, const QString &command);
// Removes every binding of the key; false when it had none.
bool RemoveKeyBindings(TMyKeyBindingList &bindings, quint16 keyCode);

// The gesture slots: 0 up, 1 down, 2 left, 3 right, each a command name or empty for none.
inline constexpr int kGestureSlotCount = 4;
using TMyGestureSlots = std::array<QString, kGestureSlotCount>;

// The live slots; on first use the defaults.
TMyGestureSlots &GestureBindings();
// Up play/pause, down replay, left back, right next.
const TMyGestureSlots &DefaultGestureBindings();
// "ｼﾞｪｽﾁｬ ↑", "ｼﾞｪｽﾁｬ ↓", "ｼﾞｪｽﾁｬ ←", "ｼﾞｪｽﾁｬ →"; empty for any other number.
QString GestureSlotName(int slot);
// The slot of a stroke's direction word ("上" 0, "下" 1, "左" 2, "右" 3); -1 for anything else.
int GestureSlotOfDirection(QStringView direction);

// Removes every key binding of the command (whatever its key, listed or not) and empties every
// slot that holds it; names compare without regard to case. False when there was none.
bool RemoveCommandBindings(TMyKeyBindingList &bindings, TMyGestureSlots &gestures, QStringView command);
