/*
 * Reads and writes desktop entries as plain key files and converts Exec lines between argument
 * lists and their quoted text. Load keeps only the "[Desktop Entry]" group, unescapes each value
 * and splits Exec into Target and re-quoted Arguments. Save goes the other way: it quotes Target,
 * adds Arguments and " %F", and escapes every value. The env prefix that Save writes for a Target
 * holding "%" is the one Load strips again, so an entry can be loaded and saved repeatedly without
 * change.
 */
#include "shellint/myshortcut.h"

#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");
const QString kExtension = QStringLiteral(".desktop");
const QString kEnv = QStringLiteral("env");

// Characters that make an argument need quotes in an Exec line.
bool IsReserved(QChar c)
{
    // Anything at or below the space character also counts, so spaces, tabs and control characters
    // force quotes.
    return c.unicode() <= 0x20 || QStringView(u"\"'\\><~|&;$*?#()`").contains(c);
}

// The escapes of a string value in a key file.
QString EscapeValue(const QString &value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    // Load trims every value before unescaping it, so a leading space would be lost; "\s" keeps it
    // through the round trip.
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QString UnescapeValue(QStringView value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        // Any other escaped character stands for itself, so "\\\\" gives one backslash.
        default: out += next;
        }
    }
    return out;
}

} // namespace

QString QuoteExecArgument(const QString &argument)
{
    QString text = argument;
    // "%" is doubled first, so even an unquoted argument keeps it literal: "50%" becomes "50%%".
    text.replace(u'%', QStringLiteral("%%"));
    // An empty argument is still quoted and becomes a pair of quotes, so it survives as an
    // argument of its own.
    if (!text.isEmpty() && std::none_of(text.cbegin(), text.cend(), IsReserved))
        return text;
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

QStringList SplitExecLine(const QString &line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    bool fieldCode = false;  // the word is a field code (or holds one) and is left out
    // A word counts once any character or quote has started it, so a pair of quotes alone gives an
    // empty argument.
    const auto endWord = [&] {
        if (inWord && !fieldCode)
            words.append(word);
        word.clear();
        inWord = fieldCode = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (c == u'%' && i + 1 < line.size() && line[i + 1] == u'%') {
                word += u'%';
                ++i;
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t') {
            endWord();
        } else if (c == u'"') {
            // A quote does not end the word, so text before and after it joins it: a"b c" gives
            // one word, "ab c".
            quoted = inWord = true;
        } else if (c == u'%' && i + 1 < line.size()) {
            inWord = true;
            if (line[++i] == u'%')
                word += u'%';
            else
                fieldCode = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Inside an unterminated quote the word is dropped. For example, "/a b/c" --x %F splits into
    // "/a b/c" and "--x".
    if (!quoted)
        endWord();
    return words;
}

TMyShortCut::TMyShortCut(const QString &fileName) { Load(fileName); }

bool TMyShortCut::Load(const QString &fileName)
{
    // The fields are cleared before the open, so an unreadable file leaves everything empty apart
    // from FileName.
    FileName = fileName;
    Target.clear();
    Arguments.clear();
    Description.clear();
    WorkingDirectory.clear();
    IconLocation.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(64 * 1024)).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == kGroup;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines outside the group, and lines with no key before "=", are skipped; a key given
        // twice keeps its last value.
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Values are unescaped before Exec is split, which undoes the EscapeValue that Save
        // applied over the quoting.
        const QString value = UnescapeValue(QStringView(line).mid(eq + 1).trimmed());
        if (key == u"Exec") {
            QStringList words = SplitExecLine(value);
            if (words.size() > 1 && words.first() == kEnv && words.at(1).startsWith(u'/'))
                words.removeFirst();  // written so by Save
            Target = words.isEmpty() ? QString() : words.takeFirst();
            QStringList quoted;
            // The remaining words are quoted again so that Save can write Arguments back as they
            // are.
            for (const QString &w : words)
                quoted.append(QuoteExecArgument(w));
            Arguments = quoted.join(u' ');
        } else if (key == u"Path") {
            WorkingDirectory = value;
        } else if (key == u"Comment") {
            Description = value;
        } else if (key == u"Icon") {
            IconLocation = value;
        }
    }
    return true;
}

bool TMyShortCut::Save()
{
    if (!FileName.endsWith(kExtension, Qt::CaseInsensitive))
        FileName += kExtension;
    // GIO looks for the program under its name with "%%" still doubled: a program whose path
    // holds "%" is started through env, which GIO finds.
    QString exec = Target.contains(u'%') ? kEnv + u' ' + QuoteExecArgument(Target) : QuoteExecArgument(Target);
    if (!Arguments.isEmpty())
        exec += u' ' + Arguments;
    exec += QStringLiteral(" %F");
    // The entry's Name is the file name without its last extension: "a.b.desktop" gives "a.b".
    QString name = QFileInfo(FileName).completeBaseName();
    QString text = kGroup + QStringLiteral("\nType=Application\nName=") + EscapeValue(name) +
                   QStringLiteral("\nExec=") + EscapeValue(exec) + u'\n';
    // Optional keys are written only when they are non-empty; Load leaves the matching fields
    // empty when a key is absent.
    if (!WorkingDirectory.isEmpty())
        text += QStringLiteral("Path=") + EscapeValue(WorkingDirectory) + u'\n';
    if (!Description.isEmpty())
        text += QStringLiteral("Comment=") + EscapeValue(Description) + u'\n';
    if (!IconLocation.isEmpty())
        text += QStringLiteral("Icon=") + EscapeValue(IconLocation) + u'\n';
    return platform::WriteFileAtomically(FileName, text.toUtf8());
}

QString ShortcutTarget(const QString &path)
{
    // Only a path ending in ".desktop" is read; a missing file or an empty Exec also gives back
    // the path itself.
    if (!path.endsWith(kExtension, Qt::CaseInsensitive))
        return path;
    TMyShortCut shortcut;
    if (!shortcut.Load(path) || shortcut.Target.isEmpty())
        return path;
    return shortcut.Target;
}
