/*
 * Lists the property-window panels whose owner answers the identity query in time, runs exePath,
 * shows a file, and is visible or minimised, then orders them by file name.
 */
#include "property/propertywindows.h"

#include "lists/naturalcompare.h"

#include <algorithm>

QList<TMyPropertyWindowEntry> PropertyWindowsOf(const QString &exePath, int timeoutMs)
{
    QList<TMyPropertyWindowEntry> found;
    for (const platform::PanelEntry &entry : platform::ListPanels(QStringLiteral("TApp_MediaProperty"))) {
        const std::optional<platform::PanelIdentity> id = platform::QueryPanel(entry.handle, timeoutMs);
        if (!id || id->executablePath != exePath || id->state.shownFile.isEmpty() ||
            !(id->state.visible || id->state.minimized))
            continue;
        found.append({id->state.shownFile, entry.handle});
    }
    // A stable sort keeps windows showing the same file in the panel list's order.
    std::stable_sort(found.begin(), found.end(), [](const TMyPropertyWindowEntry &a, const TMyPropertyWindowEntry &b) {
        return CompareFileNames(a.path, b.path) < 0;
    });
    return found;
}
