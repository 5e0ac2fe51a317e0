/*
 * Turns a tool bar's stored lines into positions among the bar's entries, and positions back into
 * lines. Reading matches each non-blank line to an entry identifier. Writing maps each index back
 * to its identifier, and anything else to "-".
 */
#include "custom/toollayout.h"

QList<int> ToolLayoutFromLines(const QStringList &identifiers, const QStringList &lines)
{
    QList<int> layout;
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        int found = -1;
        // The test on the line keeps "-" at -1 without searching, so lines {"-", "unknown", "<an
        // identifier>"} give {-1, -1, its index}.
        for (qsizetype i = 0; i < identifiers.size() && text != kToolSeparatorLine; ++i) {
            if (identifiers[i].compare(text, Qt::CaseInsensitive) == 0) {
                found = int(i);
                break;
            }
        }
        layout.append(found);
    }
    return layout;
}

QStringList ToolLayoutLines(const QStringList &identifiers, const QList<int> &layout)
{
    QStringList lines;
    for (int index : layout)
        lines.append(index >= 0 && index < identifiers.size() ? identifiers[index] : kToolSeparatorLine.toString());
    return lines;
}
