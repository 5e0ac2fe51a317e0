/*
 * Reads and writes the key-binding table and the four gesture slots as the SHORTCUT and
 * MOUSEGESTURE sections of a TMyIniFile. Every name read from the file goes through the command
 * catalogue, so only ActionList_Main commands survive, spelled as the catalogue spells them.
 * SaveBindings writes the sections in the shape LoadBindings expects to read back.
 */
#include "custom/bindingsettings.h"

#include "custom/commandcatalogue.h"
#include "custom/keycodes.h"
#include "custom/myinifile.h"
#include "lists/lenientint.h"
#include "lists/mywstrings.h"

#include <QSet>

namespace {

const QString kShortCut = QStringLiteral("SHORTCUT");
const QString kMouseGesture = QStringLiteral("MOUSEGESTURE");

// The catalogue's spelling of a command name; empty when no command has it.
QString CommandName(const QString &name)
{
    // An empty name skips the lookup. FindCommand matches without regard to case, so
    // "ACTPLAY_MUTE" in the file comes back as "actPlay_Mute".
    const TMyCommandDef *command = name.isEmpty() ? nullptr : FindCommand(name);
    return command ? command->Name.toString() : QString();
}

} // namespace

void LoadBindings(TMyIniFile &ini, TMyKeyBindingList &bindings, TMyGestureSlots &gestures)
{
    // Only this check separates the two cases: a missing section leaves the current table as it
    // is, while a present but empty section clears it.
    if (ini.SectionExists(kShortCut)) {
        bindings.clear();
        TMyWStrings keys;
        ini.ReadSection(kShortCut, keys);
        for (int i = 0; i < keys.Count(); ++i) {
            const qint64 n = LenientStrToInt(keys[i]);
            // The range check comes before the cast because a value such as 65536 would otherwise
            // wrap to 0 as a quint16.
            if (n < 1 || n > 65535)
                continue;
            const quint16 code = KeyCode::Plain(quint16(n));
            const QString name = CommandName(ini.ReadString(kShortCut, keys[i], QString()));
            // Duplicate key lines are all appended; FindBinding later returns the first of them.
            if (code != 0 && !name.isEmpty())
                bindings.append({code, name});
        }
    }
    if (ini.SectionExists(kMouseGesture)) {
        TMyWStrings keys;
        ini.ReadSection(kMouseGesture, keys);
        for (int i = 0; i < keys.Count(); ++i) {
            const qint64 slot = LenientStrToInt(keys[i]);
            // The slots are not cleared first, so only slots named in the file change. A named
            // slot whose command is unknown ends up empty, because CommandName returns an empty
            // string then.
            if (slot < 0 || slot >= kGestureSlotCount)
                continue;
            // A slot written empty was emptied by the user: it stays so.
            gestures[size_t(slot)] = CommandName(ini.ReadString(kMouseGesture, keys[i], QString()));
        }
    }
}

void SaveBindings(TMyIniFile &ini, const TMyKeyBindingList &bindings, const TMyGestureSlots &gestures)
{
    ini.EraseSection(kShortCut);
    // Only the first binding of each key is written, the one FindBinding returns, so a hand-edited
    // duplicate is dropped on save.
    QSet<quint16> written;
    for (const T_ShortCutAction &b : bindings) {
        if (!written.contains(b.KeyCode)) {
            written.insert(b.KeyCode);
            ini.WriteString(kShortCut, QString::number(b.KeyCode), b.Command);
        }
    }
    // This runs after the writes so that an empty table still leaves the section behind, which
    // LoadBindings reads as "no bindings" instead of keeping the defaults.
    ini.EnsureSection(kShortCut);
    ini.EraseSection(kMouseGesture);
    // Every slot is written, empty ones too, so a slot the user emptied is emptied again on reload
    // instead of keeping its earlier command.
    for (int slot = 0; slot < kGestureSlotCount; ++slot)
        ini.WriteString(kMouseGesture, QString::number(slot), gestures[size_t(slot)]);
}

void LoadBindings(TMyIniFile &ini) { LoadBindings(ini, KeyBindings(), GestureBindings()); }

void SaveBindings(TMyIniFile &ini) { SaveBindings(ini, KeyBindings(), GestureBindings()); }
