#include "engine/graphfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <glib.h>

#include <optional>

namespace engine {

namespace {

// One element of the pipeline description: its factory name and its properties in order.
struct TElementText {
    QString factory;
    QList<std::pair<QString, QString>> properties;
};

bool IsNameChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    return first ? letter : letter || (u >= '0' && u <= '9') || u == '-';
}

class TDescriptionReader {
public:
    explicit TDescriptionReader(const QString &text) : m_text(text) {}

    // The description as one element with properties ("name=value", a value bare or quoted,
    // "\" escaping the next character, an optional "(type)" before it); nothing when it is more
    // (a link, a bin, a second element) or not well formed.
    std::optional<TElementText> Element()
    {
        TElementText element;
        SkipSpace();
        element.factory = Name();
        if (element.factory.isEmpty())
            return std::nullopt;
        while (SkipSpace()) {
            if (AtEnd())
                break;
            QString name = Name();
            SkipSpace();
            if (name.isEmpty() || !Take(u'='))
                return std::nullopt;
            SkipSpace();
            std::optional<QString> value = Value();
            if (!value)
                return std::nullopt;
            element.properties.append({name, *value});
        }
        if (!AtEnd())
            return std::nullopt;
        return element;
    }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : m_text[m_pos]; }

    bool Take(QChar c)
    {
        if (AtEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    // Skips blanks; true when there were some or the text ended (so a next token may follow).
    bool SkipSpace()
    {
        const qsizetype from = m_pos;
        while (!AtEnd() && m_text[m_pos].isSpace())
            ++m_pos;
        return m_pos > from || AtEnd();
    }

    QString Name()
    {
        const qsizetype from = m_pos;
        while (!AtEnd() && IsNameChar(m_text[m_pos], m_pos == from))
            ++m_pos;
        return m_text.mid(from, m_pos - from);
    }

    // Adds a character of a value; a backslash takes the next one as it is. False when the text
    // ends after a backslash.
    bool Append(QString &value, QChar c)
    {
        if (c != u'\\') {
            value += c;
            return true;
        }
        if (AtEnd())
            return false;
        value += m_text[m_pos++];
        return true;
    }

    std::optional<QString> Value()
    {
        if (Take(u'(')) {
            if (Name().isEmpty() || !Take(u')'))
                return std::nullopt;
        }
        QString value;
        if (Take(u'"')) {
            for (;;) {
                if (AtEnd())
                    return std::nullopt;
                const QChar c = m_text[m_pos++];
                if (c == u'"')
                    break;
                if (!Append(value, c))
                    return std::nullopt;
            }
            return value;
        }
        // A bare value runs to the next blank; the signs of links and bins end the element.
        while (!AtEnd() && !m_text[m_pos].isSpace()) {
            const QChar c = m_text[m_pos++];
            if (c == u'!' || c == u'(' || c == u')' || c == u'"' || c == u'=')
                return std::nullopt;
            if (!Append(value, c))
                return std::nullopt;
        }
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

TGraphFile Refused(const QString &why)
{
    TGraphFile graph;
    graph.error = why;
    return graph;
}

} // namespace

TGraphFile ParseGraphFile(QByteArrayView bytes)
{
    if (bytes.size() > kGraphFileLimit)
        return Refused(QStringLiteral("graph file cannot be read"));
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.first().trimmed() != QLatin1String(kGraphFileHeader))
        return Refused(QStringLiteral("not a graph file of this program"));
    QStringList body;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            body << line;
    }
    const QString description = body.join(u' ');
    const std::optional<TElementText> element = TDescriptionReader(description).Element();
    if (!element || element->factory != QLatin1String("playbin"))
        return Refused(QStringLiteral("graph file does not describe a player"));
    TGraphFile graph;
    for (const auto &[name, value] : element->properties)
        if (name == QLatin1String("uri"))
            graph.uri = value.toUtf8();
    gchar *local = graph.uri.startsWith("file://") ? g_filename_from_uri(graph.uri.constData(), nullptr, nullptr)
                                                   : nullptr;
    graph.mediaPath = local ? QFile::decodeName(local) : QString();
    g_free(local);
    if (graph.mediaPath.isEmpty())
        return Refused(QStringLiteral("graph file names no local file"));
    return graph;
}

TGraphFile ReadGraphFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    QFile file(fileName);
    if (!info.isFile() || info.size() > kGraphFileLimit || !file.open(QIODevice::ReadOnly))
        return Refused(QStringLiteral("graph file cannot be read"));
    TGraphFile graph = ParseGraphFile(file.read(kGraphFileLimit + 1));
    if (graph.Ok() && !QFileInfo(graph.mediaPath).isFile())
        return Refused(QStringLiteral("graph file names no local file"));
    return graph;
}

QByteArray GraphFileText(const QString &mediaName, const QByteArray &uri)
{
    QByteArray text = kGraphFileHeader;
    text += "\n# ";
    text += mediaName.toUtf8().replace('\n', ' ');
    text += "\nplaybin uri=\"";
    for (const char c : uri) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    text += "\"\n";
    return text;
}

} // namespace engine
