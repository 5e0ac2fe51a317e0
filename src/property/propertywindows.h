#pragma once
// The property windows of one executable in every process (user-interface thread): a panel of
// class "TApp_MediaProperty" whose owner answers the identity query within its time limit, runs
// that executable, and shows its window (or keeps it minimised) with a file. A hung owner is left
// out; a window that closed in between is passed over without a word.

#include "platform/messagepanel.h"

#include <QList>
#include <QString>

struct TMyPropertyWindowEntry {
    QString path;  // the file the window shows
    platform::PanelHandle panel = 0;
};

// The property windows of the executable exePath, sorted as file names; timeoutMs: how long each
// owner may take to answer.
QList<TMyPropertyWindowEntry> PropertyWindowsOf(const QString &exePath, int timeoutMs);
