/*
 * Builds the command-line texts and argument lists that windows and processes exchange through
 * message panels; every path or other free text goes through QuotePanelText so it arrives as one
 * argument.
 */
#include "widgets/paneltexts.h"

QString QuotePanelText(QStringView text)
{
    QString quoted;
    // The two extra characters are the enclosing quotes; each doubled quote makes the string grow
    // past this.
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (QChar c : text) {
        // Doubling keeps the quote inside the argument: a"b becomes "a""b".
        if (c == u'"')
            quoted += QLatin1Char('"');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QStringList SubPlayerArguments(platform::PanelHandle mainPanel)
{
    return {QStringLiteral("/SUBPLAYER"), QStringLiteral("/FROM:%1").arg(mainPanel)};
}

QString ToSubPlayerText(platform::PanelHandle subPlayerPanel)
{
    return QStringLiteral("/TO_SUBPLAYER:%1").arg(subPlayerPanel);
}

QStringList PropertyArguments(const QString &path) { return {QStringLiteral("/property"), path}; }

QString PropertyCommandText(const QString &path) { return QStringLiteral("/property ") + QuotePanelText(path); }

QString PropertyWriteNotice(const QString &word, const QString &path)
{
    // The quotes enclose the whole switch, name and path: word PROPERTY_ONSTARTWRITE with path
    // /m/a b.mp3 gives "/PROPERTY_ONSTARTWRITE:/m/a b.mp3".
    return QuotePanelText(QString(QLatin1Char('/') + word + QLatin1Char(':') + path));
}

QString RenameNoticeText(const QString &oldPath, const QString &newPath)
{
    return QStringLiteral("/rename ") + QuotePanelText(oldPath) + QLatin1Char(' ') + QuotePanelText(newPath);
}

QString SearchIndexText(platform::PanelHandle from, int index)
{
    return QStringLiteral("/FROM:%1 /SEARCHINDEX:%2").arg(from).arg(index);
}

QString SearchListChangeText(platform::PanelHandle from, const QString &text)
{
    // /FROM stays a bare argument; only the SEARCHLIST_CHANGE switch is quoted, with its text.
    return QStringLiteral("/FROM:%1 ").arg(from) + QuotePanelText(QString(QStringLiteral("/SEARCHLIST_CHANGE:") + text));
}
