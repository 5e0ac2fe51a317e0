/*
 * Creates a QAction owned by owner, named and captioned as given, using the hint as both status
 * and tool tip, with an optional shortcut parsed from portable key text.
 */
#include "widgets/windowcommand.h"

#include <QAction>
#include <QKeySequence>

QAction *NewWindowCommand(QObject *owner, QStringView name, QStringView caption, QStringView hint, const char *key,
                          bool checkable)
{
    auto *a = new QAction(caption.toString(), owner);
    a->setObjectName(name.toString());
    a->setStatusTip(hint.toString());
    a->setToolTip(hint.toString());
    a->setCheckable(checkable);
    if (key)
        a->setShortcut(QKeySequence(QString::fromLatin1(key)));
    return a;
}
