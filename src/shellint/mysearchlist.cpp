/*
 * Keeps the search sites as three parallel string lists that always have the same length, plus a
 * current index and an update depth that holds back the change signals. Each change to the lists
 * goes through Changing and Changed, so listeners hear changing() before it and changed() after
 * it. A change made of several steps calls Changing itself, then opens a BeginUpdate bracket so
 * that its inner steps stay silent and only one pair of signals is raised. The text form and the
 * message value carry the list between processes; LoadFromText compares before it replaces, so an
 * unchanged list raises nothing.
 */
#include "shellint/mysearchlist.h"

#include "lists/myparam.h"
#include "platform/process.h"

#include <algorithm>

namespace {

// A default site as compile-time views; ResetToDefaults copies each one into the lists with an
// empty suffix.
struct TMyDefaultSite {
    QStringView Title;
    QStringView Prefix;
};

// Plain http addresses of each site's search page; the text follows the query key (or the path).
constexpr TMyDefaultSite kDefaultSites[] = {
    {u"&Google", u"http://web.example.com/search?q="},
    {u"&Yahoo!", u"http://search.example.jp/search?p="},
    {u"&Bing", u"http://find.example.net/search?q="},
    {u"Ama&zon", u"http://shop.example.jp/gp/search?field-keywords="},
    {u"&Wikipedia", u"http://ja.wiki.example.org/wiki/"},
    {u"&YouTube", u"http://video.example.com/results?search_query="},
};

// A field as one line of the settings file or the text form can carry it.
QString OneLine(const QString &text)
{
    // Each tab, CR and LF becomes one blank, so the length stays the same: "a\tb\r\nc" gives "a b
    // c". The setters and Insert pass every field through here, so no stored field can break a
    // line of the text form.
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return line;
}

// Doubles every quote for the text form, so a"b becomes a""b; LoadFromText undoes this over the
// whole text before it splits the lines.
QString DoubleQuotes(const QString &text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
}

// True for the bytes a message value carries unescaped. A byte above 0x7F is negative as a signed
// char and fails every test, so non-ASCII bytes are always escaped.
bool StaysInMessage(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!$'()*-.@_").contains(c);
}

// Gives 0 to 15 for a hexadecimal digit in either case, else -1; the decoder uses -1 to refuse a
// malformed escape.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

TMySearchList::TMySearchList(QObject *parent) : QObject(parent) { ResetToDefaults(); }

TMySearchList::~TMySearchList() = default;

QString TMySearchList::Title(int index) const { return index >= 0 && index < Count() ? Titles.Get(index) : QString(); }
QString TMySearchList::Prefix(int index) const { return index >= 0 && index < Count() ? Prefixes.Get(index) : QString(); }
QString TMySearchList::Suffix(int index) const { return index >= 0 && index < Count() ? Suffixes.Get(index) : QString(); }

// Shared body of the three setters. An index out of range returns before Changing, so a refused
// change raises no signals.
void TMySearchList::SetField(TMyWStrings &list, int index, const QString &text)
{
    if (index < 0 || index >= Count())
        return;
    Changing();
    list.Put(index, OneLine(text));
    Changed();
}

void TMySearchList::SetTitle(int index, const QString &title) { SetField(Titles, index, title); }
void TMySearchList::SetPrefix(int index, const QString &prefix) { SetField(Prefixes, index, prefix); }
void TMySearchList::SetSuffix(int index, const QString &suffix) { SetField(Suffixes, index, suffix); }

// Emits currentIndexChanged only when the index moves to a valid, different site; it never raises
// changing() or changed().
void TMySearchList::SetCurrentIndex(int index)
{
    if (index < 0 || index >= Count() || index == m_current)
        return;
    m_current = index;
    Q_EMIT currentIndexChanged(index);
}

void TMySearchList::Add(const QString &title, const QString &prefix, const QString &suffix)
{
    Insert(Count(), title, prefix, suffix);
}

// Inserts at the same position in all three lists so that they stay aligned. Clamping makes an
// index past the end append and a negative one prepend.
void TMySearchList::Insert(int index, const QString &title, const QString &prefix, const QString &suffix)
{
    index = std::clamp(index, 0, Count());
    Changing();
    Titles.Insert(index, OneLine(title));
    Prefixes.Insert(index, OneLine(prefix));
    Suffixes.Insert(index, OneLine(suffix));
    if (m_current < 0)
        m_current = 0;
    Changed();
}

// With current 0, moving site 0 to 2 leaves current at 0, which now names the site that was 1.
void TMySearchList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    Changing();
    Titles.Move(from, to);
    Prefixes.Move(from, to);
    Suffixes.Move(from, to);
    Changed();
}

void TMySearchList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    Changing();
    Titles.Delete(index);
    Prefixes.Delete(index);
    Suffixes.Delete(index);
    // With current 2: deleting site 2 makes 0 current, deleting site 1 makes it 1 (the same site),
    // and deleting site 3 leaves it at 2.
    if (Count() == 0)
        m_current = -1;
    else if (index == m_current)
        m_current = 0;
    else if (index < m_current)
        --m_current;
    Changed();
}

void TMySearchList::Clear()
{
    Changing();
    Titles.Clear();
    Prefixes.Clear();
    Suffixes.Clear();
    m_current = -1;
    Changed();
}

// Changing comes before BeginUpdate and Changed after EndUpdate, so Clear and each Add inside stay
// silent and one pair of signals surrounds the whole reset.
void TMySearchList::ResetToDefaults()
{
    Changing();
    BeginUpdate();
    Clear();
    for (const TMyDefaultSite &site : kDefaultSites)
        Add(site.Title.toString(), site.Prefix.toString(), QString());
    m_current = 0;
    EndUpdate();
    Changed();
}

void TMySearchList::BeginUpdate() { ++m_updates; }

// The depth never drops below 0, so an extra EndUpdate cannot throw a later bracket off balance.
void TMySearchList::EndUpdate() { m_updates = std::max(0, m_updates - 1); }

void TMySearchList::Changing()
{
    if (m_updates == 0)
        Q_EMIT changing();
}

void TMySearchList::Changed()
{
    if (m_updates == 0)
        Q_EMIT changed();
}

// An empty list gives an empty string; no CR LF follows the last line.
QString TMySearchList::SaveToText() const
{
    QStringList lines;
    lines.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        lines << DoubleQuotes(Title(i)) + u'\t' + DoubleQuotes(Prefix(i)) + u'\t' + DoubleQuotes(Suffix(i));
    return lines.join(QLatin1String("\r\n"));
}

void TMySearchList::LoadFromText(QStringView text)
{
    QString whole = text.toString();
    whole.replace(QLatin1String("\"\""), QLatin1String("\""));
    TMyWStrings lines;
    lines.SetTextStr(whole);
    QList<QStringList> sites;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines.Get(i);
        if (line.isEmpty())
            continue;
        // Title and prefix end at the first two tabs; the suffix is the rest.
        const qsizetype tab1 = line.indexOf(u'\t');
        // A line without tabs is a title alone, and with one tab the prefix runs to the end of the
        // line. From "T\tP\tS\tX" come title T, prefix P and suffix "S\tX", which Add stores as "S
        // X".
        const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf(u'\t', tab1 + 1);
        const QString title = tab1 < 0 ? line : line.left(tab1);
        const QString prefix = tab1 < 0 ? QString() : line.mid(tab1 + 1, tab2 < 0 ? -1 : tab2 - tab1 - 1);
        sites.append({title, prefix, tab2 < 0 ? QString() : line.mid(tab2 + 1)});
    }
    // Compares the parsed sites with the held ones field by field; equal lists return before
    // Changing, so nothing is signalled.
    bool same = sites.size() == Count();
    for (int i = 0; same && i < Count(); ++i)
        same = sites[i] == QStringList{Title(i), Prefix(i), Suffix(i)};
    if (same)
        return;
    // The index is saved because Clear resets it to -1 and the first Add sets it to 0; the saved
    // value is put back only if it is still in range.
    const int current = m_current;
    Changing();
    BeginUpdate();
    Clear();
    for (const QStringList &site : sites)
        Add(site[0], site[1], site[2]);
    if (current >= 0 && current < Count())
        m_current = current;
    EndUpdate();
    Changed();
}

QString TMySearchList::SearchAddress(const QString &text, int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return Prefix(index) + text + Suffix(index);
}

bool TMySearchList::Search(const QString &text, int index, bool keepCurrent)
{
    if (index < 0 || index >= Count())
        return false;
    if (!keepCurrent)
        SetCurrentIndex(index);
    // The text goes into the address unencoded; the result is whether the desktop accepted the
    // address.
    return platform::OpenWithDesktop(SearchAddress(text, index));
}

TMySearchList &SearchList()
{
    // A function-local static, built with the default sites on the first call and kept until the
    // process ends.
    static TMySearchList list;
    return list;
}

QString SearchListMessageValue(QStringView textForm)
{
    const QByteArray narrow = EncodeString(textForm);
    QString value;
    // Each byte gives at most three characters. A byte that is neither kept nor a blank becomes
    // "%" and two lower-case hex digits: a tab (0x09) gives "%09" and a quote gives "%22".
    value.reserve(narrow.size() * 3);
    for (char c : narrow) {
        if (StaysInMessage(c))
            value += QLatin1Char(c);
        else if (c == ' ')
            value += QLatin1Char('+');
        else
            value += QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return value;
}

QString SearchListFromMessageValue(QStringView value)
{
    QByteArray narrow;
    narrow.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'+') {
            narrow += ' ';
        } else if (c == u'%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
            narrow += char(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else if (c.unicode() < 0x80) {
            narrow += char(c.unicode());
        } else {
            narrow += EncodeString(value.mid(i, 1));  // not of the form; kept as the character
        }
    }
    // Reads the bytes back from the escaped narrow form, the reverse of the EncodeString step in
    // SearchListMessageValue.
    return DecodeString(narrow);
}

bool HandleSearchListWord(const TMyParamOption &option, TMySearchList &list)
{
    // Only switch options can be words of the list; anything else is left to the caller.
    if (!option.IsSwitch)
        return false;
    if (option.NameIs(u"SEARCHLIST_CHANGE")) {
        list.LoadFromText(SearchListFromMessageValue(option.Value));
        return true;
    }
    if (option.NameIs(u"SEARCHINDEX")) {
        bool isNumber = false;
        const int index = option.Value.trimmed().toInt(&isNumber);
        // A SEARCHINDEX value that is not a number is still consumed (true) but changes nothing;
        // SetCurrentIndex refuses a number out of range.
        if (isNumber)
            list.SetCurrentIndex(index);
        return true;
    }
    return false;
}
