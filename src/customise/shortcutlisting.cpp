/*
 * Builds the texts for the key and gesture listing from the binding tables. Alignment uses
 * DisplayColumns, so full-width characters count twice. ShortCutListing writes three sections:
 * assignable keys that have a binding, gesture slots that hold a command, then every main-list
 * command that has a key or gesture. Each command row carries the " [name]" text from
 * CommandBindingText. Key rows share one width, computed once by ListingKeyWidth.
 */
#include "customise/shortcutlisting.h"

#include "custom/commandcatalogue.h"
#include "custom/keycodes.h"

#include <QKeySequence>

#include <algorithm>

int DisplayColumns(QStringView text)
{
    int columns = 0;
    // toUcs4 joins surrogate pairs, so a character outside the BMP counts once, as two columns;
    // for example "Aキー" gives 1+2+2=5.
    for (char32_t c : text.toUcs4()) {
        const bool half = c <= 0x7F || (c >= 0xFF61 && c <= 0xFF9F);
        columns += half ? 1 : 2;
    }
    return columns;
}

QString PadColumns(const QString &text, int width, bool alignRight)
{
    // Clamped at zero, so text wider than width is never cut; "[F1]" (4 columns) at width 11 gets
    // 7 blanks.
    const QString fill(std::max(0, width - DisplayColumns(text)), QLatin1Char(' '));
    return alignRight ? fill + text : text + fill;
}

QString BindingKeyName(quint16 code)
{
    // Lookup order: the catalogue's name, then Qt's portable key text, then the bare number.
    const QString listed = KeyDisplayName(code);
    if (!listed.isEmpty())
        return listed;
    if (const std::optional<QKeyCombination> key = QtKeyFromKeyCode(code)) {
        const QString text = QKeySequence(*key).toString(QKeySequence::PortableText);
        if (!text.isEmpty())
            return text;
    }
    return QString::number(code);
}

QString CommandBindingText(QStringView command, const TMyKeyBindingList &bindings, const TMyGestureSlots &gestures)
{
    auto same = [command](const QString &name) { return name.compare(command, Qt::CaseInsensitive) == 0; };
    QString text;
    for (const T_ShortCutAction &b : bindings) {
        if (same(b.Command))
            text += QStringLiteral(" [%1]").arg(BindingKeyName(b.KeyCode));
    }
    for (int slot = 0; slot < kGestureSlotCount; ++slot) {
        // Empty slots are skipped before the comparison.
        if (!gestures[size_t(slot)].isEmpty() && same(gestures[size_t(slot)]))
            text += QStringLiteral(" [%1]").arg(GestureSlotName(slot));
    }
    return text;
}

int ListingKeyWidth()
{
    // Starts at 1, and the +2 below leaves room for the brackets.
    int widest = 1;
    for (const TMyAssignableKey &k : AssignableKeys())
        widest = std::max(widest, DisplayColumns(k.DisplayName));
    for (int slot = 0; slot < kGestureSlotCount; ++slot)
        widest = std::max(widest, DisplayColumns(GestureSlotName(slot)));
    return widest + 2;
}

namespace {

// "%*s %s/%s": the bracketed name right-aligned in the key width, then the command.
QString KeyRow(const QString &name, const QString &command)
{
    // Static, so it is computed only on the first call and the width is kept for the rest of the
    // process.
    static const int width = ListingKeyWidth();
    return PadColumns(QLatin1Char('[') + name + QLatin1Char(']'), width, true) + QLatin1Char(' ') +
           CommandDisplayName(command);
}

} // namespace

QStringList ShortCutListing(const TMyKeyBindingList &bindings, const TMyGestureSlots &gestures)
{
    QStringList rows{QStringLiteral("\t現在のショートカットキー一覧")};
    for (const TMyAssignableKey &k : AssignableKeys()) {
        // Rows follow the order of AssignableKeys; keys without a binding get no row.
        if (const T_ShortCutAction *b = FindBinding(bindings, k.Code))
            rows << KeyRow(k.DisplayName.toString(), b->Command);
    }
    rows << QStringLiteral("\t現在のマウスジェスチャ設定");
    for (int slot = 0; slot < kGestureSlotCount; ++slot) {
        if (!gestures[size_t(slot)].isEmpty())
            rows << KeyRow(GestureSlotName(slot), gestures[size_t(slot)]);
    }
    rows << QStringLiteral("-") << QStringLiteral("\t現在のコマンド設定一覧");
    struct Entry {
        QString name;
        QString keys;
    };
    QList<Entry> entries;
    int width = 0;
    for (const TMyCommandDef &c : CommandList(TMyCommandList::ActionList_Main)) {
        const QString keys = CommandBindingText(c.Name, bindings, gestures);
        if (keys.isEmpty())
            continue;
        entries.append({CommandDisplayName(&c), keys});
        // Rows are written only after the loop, so every name is padded to the widest listed name.
        width = std::max(width, DisplayColumns(entries.last().name));
    }
    for (const Entry &e : entries)
        rows << PadColumns(e.name, width, false) + QLatin1Char(' ') + e.keys;
    return rows;
}
