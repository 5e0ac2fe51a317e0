/*
 * Keeps a title set at run time and falls back on AppTitle while it is unset or empty.
 */
#include "shell/apptitle.h"

#include "widgets/appinfo.h"

namespace {

QString &Title()
{
    static QString title;
    return title;
}

} // namespace

void SetApplicationTitle(const QString &title) { Title() = title; }

QString ApplicationTitle() { return Title().isEmpty() ? AppTitle() : Title(); }
