/*
 * Decides which menu items the user's hide-list governs, and converts between the nodes' hidden
 * flags and saved lines. Nodes arrive as a flat pre-order list with their depth in Level. A node
 * with an empty name, or a name starting with "__", is unmanaged, and so is everything nested
 * under it.
 */
#include "custom/menuvisibility.h"

QString CustomSectionName(QStringView kind, QStringView formName, QStringView componentName)
{
    // For example, "Menu", "Form1" and "Popup1" give "Menu_Form1.Popup1".
    return QStringLiteral("%1_%2.%3").arg(kind, formName, componentName);
}

bool IsManagedItemName(QStringView name) { return !name.isEmpty() && !name.startsWith(u"__"); }

QList<bool> ManagedNodes(const QList<TMyMenuNode> &nodes)
{
    QList<bool> managed;
    managed.reserve(nodes.size());
    int unmanagedLevel = -1;  // the level of the unmanaged node whose sub-menu is being walked
    for (const TMyMenuNode &node : nodes) {
        // For example, nodes at levels and names [0 "a", 1 "__x", 2 "b", 1 "c"] give [true, false,
        // false, true]. "b" sits deeper than "__x", while "c" does not, which ends the unmanaged
        // walk.
        if (unmanagedLevel >= 0 && node.Level > unmanagedLevel) {
            managed.append(false);
            continue;
        }
        unmanagedLevel = -1;
        const bool own = IsManagedItemName(node.Name);
        if (!own)
            unmanagedLevel = node.Level;
        managed.append(own);
    }
    return managed;
}

QStringList HiddenItemLines(const QList<TMyMenuNode> &nodes)
{
    const QList<bool> managed = ManagedNodes(nodes);
    QStringList lines;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (managed[i] && nodes[i].Hidden)
            lines.append(nodes[i].Name);
    }
    return lines;
}

QList<bool> HiddenFromLines(const QList<TMyMenuNode> &nodes, const QStringList &lines)
{
    const QList<bool> managed = ManagedNodes(nodes);
    QList<bool> hidden;
    hidden.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i)
        hidden.append(managed[i] ? false : nodes[i].Hidden);
    for (const QString &line : lines) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            // Only the first node with that name is hidden. The search does not check managed, so
            // a line naming an unmanaged node hides that node too. A line that names no node is
            // ignored.
            if (nodes[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
                hidden[i] = true;
                break;
            }
        }
    }
    return hidden;
}
