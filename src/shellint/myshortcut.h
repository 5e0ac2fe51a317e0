#pragma once
// A shortcut of the send-to folder: a desktop entry (".desktop" file) in memory. Target and
// Arguments come from its Exec line (the field codes left out), WorkingDirectory is its Path,
// Description its Comment. Plain text in and out: Qt Core only.

#include <QString>
#include <QStringList>

class TMyShortCut {
public:
    TMyShortCut() = default;
    // Reads the entry of the file (fields stay empty when it cannot be read).
    explicit TMyShortCut(const QString &fileName);

    QString FileName;
    QString Target;
    QString Arguments;  // the rest of the Exec line, in its quoted form
    QString Description;
    QString WorkingDirectory;
    QString IconLocation;

    bool Load(const QString &fileName);
    // Writes the entry under FileName (".desktop" added when it does not end so, any case)
    // through a temporary file renamed over an existing one. Exec is the quoted Target, the
    // Arguments and " %F", so the files handed over follow as arguments of their own.
    bool Save();
};

// The program of a desktop entry (the first word of its Exec); any other path as it is.
QString ShortcutTarget(const QString &path);

// Exec lines of desktop entries: one argument quoted when it needs to be (backslash escapes
// inside the quotes, "%" doubled), and a line split back into its arguments (field codes such as
// "%F" left out, "%%" made "%"). An unterminated quote ends the line.
QString QuoteExecArgument(const QString &argument);
QStringList SplitExecLine(const QString &line);
