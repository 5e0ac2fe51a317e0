/*
 * Holds the process-wide key-binding table and gesture slots, and the edits made to them. The
 * defaults are built once from the plain keys of ActionList_Main. The live tables are
 * function-local statics, copied from the defaults on first use. Every lookup or edit is a linear
 * pass over the list, and the first binding of a key is the one that counts.
 */
#include "custom/keybindings.h"

#include "custom/commandcatalogue.h"

namespace {

// For example, plain(Space) on actPlay_PlayPause gives SecondaryKeys [Space] and so the binding
// (Space, "actPlay_PlayPause"). Only a key equal to the same command's previous key is skipped; a
// key shared by two commands gives two bindings.
TMyKeyBindingList BuildDefaults()
{
    TMyKeyBindingList bindings;
    for (const TMyCommandDef &c : CommandList(TMyCommandList::ActionList_Main)) {
        quint16 previous = 0;
        for (quint16 key : c.SecondaryKeys()) {
            if (key != previous)
                bindings.append({key, c.Name.toString()});
            previous = key;
        }
    }
    return bindings;
}

} // namespace

const TMyKeyBindingList &DefaultKeyBindings()
{
    static const TMyKeyBindingList defaults = BuildDefaults();
    return defaults;
}

TMyKeyBindingList &KeyBindings()
{
    // Copied once from the defaults, so later edits here never reach DefaultKeyBindings.
    static TMyKeyBindingList live = DefaultKeyBindings();
    return live;
}

QString BoundCommand(const TMyKeyBindingList &bindings, quint16 keyCode)
{
    const T_ShortCutAction *b = FindBinding(bindings, keyCode);
    return b ? b->Command : QString();
}

const T_ShortCutAction *FindBinding(const TMyKeyBindingList &bindings, quint16 keyCode)
{
    for (const T_ShortCutAction &b : bindings) {
        if (b.KeyCode == keyCode)
            return &b;
    }
    return nullptr;
}

bool SetKeyBinding(TMyKeyBindingList &bindings, quint16 keyCode, const QString &command)
{
    // Compares without regard to case, so binding a key again to the same command spelled with
    // other case reports no change and keeps the stored spelling.
    const T_ShortCutAction *first = FindBinding(bindings, keyCode);
    if (first && first->Command.compare(command, Qt::CaseInsensitive) == 0)
        return false;
    // Removing every binding of the key before appending makes the new pair the key's only
    // binding, placed at the end of the list.
    RemoveKeyBindings(bindings, keyCode);
    bindings.append({keyCode, command});
    return true;
}

bool RemoveKeyBindings(TMyKeyBindingList &bindings, quint16 keyCode)
{
    // removeIf returns the number of entries it removed.
    return bindings.removeIf([keyCode](const T_ShortCutAction &b) { return b.KeyCode == keyCode; }) > 0;
}

const TMyGestureSlots &DefaultGestureBindings()
{
    static const TMyGestureSlots defaults = {QStringLiteral("actPlay_PlayPause"), QStringLiteral("actPlay_Replay"),
                                             QStringLiteral("actPlay_Back"), QStringLiteral("actPlay_Next")};
    return defaults;
}

TMyGestureSlots &GestureBindings()
{
    static TMyGestureSlots live = DefaultGestureBindings();
    return live;
}

namespace {

struct GestureSlotText {
    QStringView direction;
    QStringView name;
};
// Indexed by slot number: each entry holds the direction word that GestureSlotOfDirection matches
// and the name that GestureSlotName returns.
constexpr GestureSlotText kGestureSlots[kGestureSlotCount] = {
    {u"上", u"ｼﾞｪｽﾁｬ ↑"},
    {u"下", u"ｼﾞｪｽﾁｬ ↓"},
    {u"左", u"ｼﾞｪｽﾁｬ ←"},
    {u"右", u"ｼﾞｪｽﾁｬ →"},
};

} // namespace

QString GestureSlotName(int slot)
{
    return slot >= 0 && slot < kGestureSlotCount ? kGestureSlots[slot].name.toString() : QString();
}

int GestureSlotOfDirection(QStringView direction)
{
    if (direction.isEmpty())
        return -1;
    for (int slot = 0; slot < kGestureSlotCount; ++slot) {
        // The match is exact and case-sensitive.
        if (direction == kGestureSlots[slot].direction)
            return slot;
    }
    return -1;
}

bool RemoveCommandBindings(TMyKeyBindingList &bindings, TMyGestureSlots &gestures, QStringView command)
{
    auto same = [command](const QString &name) { return name.compare(command, Qt::CaseInsensitive) == 0; };
    bool removed = bindings.removeIf([&](const T_ShortCutAction &b) { return same(b.Command); }) > 0;
    for (QString &slot : gestures) {
        // Empty slots are skipped, so an empty command name neither clears them nor counts as a
        // removal.
        if (!slot.isEmpty() && same(slot)) {
            slot.clear();
            removed = true;
        }
    }
    return removed;
}
