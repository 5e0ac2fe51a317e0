/*
 * Splits command lines into arguments and sorts them into switches and plain arguments for
 * TMyParam. NextArgument is the one scanner: SplitCommandLine and RestOfCommandLine both walk text
 * with it, and JoinCommandLine quotes arguments so that it gives them back unchanged. The TMyParam
 * constructor splits, rejoins "/NAME:" with the argument after it, then fills each option once,
 * upper-case forms included, so later lookups only compare strings. The process's arguments come
 * from the SetProcessArguments record, else /proc/self/cmdline, else the application object;
 * ProcessParams builds one TMyParam from them on its first call.
 */
#include "lists/myparam.h"

#include "platform/files.h"
#include "platform/locale.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>

namespace {

inline bool IsBlank(QChar c)
{
    // Only these four count as blanks; any other white space is ordinary argument text.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

QStringView TrimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// Reads the next argument from pos on. Returns false when none is left. On return pos is just
// after the argument: at the blank or opening quote that ended it, after its closing quote, or
// at the end of the text. inQuoteAtEnd tells whether the text ran out inside quotes.
bool NextArgument(QStringView text, qsizetype &pos, QString &arg, bool *inQuoteAtEnd = nullptr)
{
    arg.clear();
    bool inQuote = false;
    // Inside quotes a quote followed by another sets this flag, and the second quote then adds one
    // quote: "a""b" scans as a, flag set, one quote added, b, closing quote, giving a"b.
    bool pendingQuote = false;
    const qsizetype n = text.size();
    const qsizetype start = pos;
    for (qsizetype i = pos; i < n; ++i) {
        const QChar c = text[i];
        if (IsBlank(c)) {
            if (inQuote) {
                arg += c;
                continue;
            }
            if (!arg.isEmpty()) {
                pos = i;
                return true;
            }
            continue;
        }
        if (c == u'"') {
            if (!inQuote) {
                if (!arg.isEmpty()) {  // text directly before a quote is an argument of its own
                    pos = i;
                    return true;
                }
                inQuote = true;
                continue;
            }
            if (pendingQuote) {
                arg += u'"';
                pendingQuote = false;
                continue;
            }
            if (i + 1 < n && text[i + 1] == u'"') {
                pendingQuote = true;
                continue;
            }
            // Scanning resumes just after the closing quote, so text glued to it starts a new
            // argument: "a"b gives a and b.
            pos = i + 1;  // the closing quote: the argument counts even when empty
            return true;
        }
        arg += c;
    }
    pos = n;
    // This is written only when the scan had text left to read, so a final call made at the end
    // leaves the caller's flag as the last real scan set it.
    if (inQuoteAtEnd && start < n)
        *inQuoteAtEnd = inQuote;
    // An opening quote with nothing after it gives no argument at all, unlike a closed "" which
    // gives an empty one.
    return !arg.isEmpty();
}

// Trims surrounding blanks, drops one leading and one trailing quote, trims again and turns
// every doubled quote into one.
QString ValueTextOf(QStringView value)
{
    // Example: ` "a ""b"" " ` loses its blanks, then its outer quotes, then the blank before the
    // closing quote, giving `a ""b""`, and then `a "b"`.
    QStringView v = TrimBlanks(value);
    if (v.startsWith(u'"'))
        v = v.sliced(1);
    if (v.endsWith(u'"'))
        v.chop(1);
    QString out = TrimBlanks(v).toString();
    out.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return out;
}

bool PathExists(QStringView argument)
{
    // No POSIX path holds a NUL, so such an argument is taken as naming nothing without asking the
    // system.
    if (argument.contains(QChar(u'\0')))
        return false;
    const platform::FileStatus st = platform::GetFileStatus(argument.toString());
    // A symbolic link counts as present whatever the status reports for its target.
    return st.exists || st.isLink;
}

bool NeedsQuotes(QStringView argument)
{
    // An empty argument must be written as "" or splitting would drop it.
    if (argument.isEmpty())
        return true;
    for (QChar c : argument)
        if (IsBlank(c) || c == u'"')
            return true;
    return false;
}

const TMyParamOption &EmptyOption()
{
    // Default-constructed, so out-of-range lookups see a non-switch with NonSwitchIndex -1 and
    // empty texts.
    static const TMyParamOption empty;
    return empty;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QStringList SplitCommandLine(QStringView text)
{
    QStringList out;
    qsizetype pos = 0;
    QString arg;
    while (NextArgument(text, pos, arg))
        out.append(arg);
    return out;
}

QString JoinCommandLine(const QStringList &arguments)
{
    QString out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            out += u' ';
        const QString &a = arguments[i];
        if (NeedsQuotes(a)) {
            out += u'"';
            for (QChar c : a) {
                out += c;
                // Doubling each quote is what lets NextArgument read it back: a"b is written
                // "a""b".
                if (c == u'"')
                    out += u'"';
            }
            out += u'"';
        } else {
            out += a;
        }
    }
    return out;
}

QString RestOfCommandLine(QStringView commandLine)
{
    qsizetype pos = 0;
    QString first;
    if (!NextArgument(commandLine, pos, first))
        return QString();
    // pos at the end means the first argument ran to the end of the text, or into an unclosed
    // quote, so nothing follows it.
    if (pos >= commandLine.size())
        return QString();  // the first argument never ended
    const QStringView rest = commandLine.sliced(pos);
    // Blanks at the end belong to the last argument when it is still inside quotes.
    qsizetype p = 0;
    QString arg;
    bool inQuote = false;
    // The loop reads the rest only to learn whether it ends inside an open quote.
    while (NextArgument(rest, p, arg, &inQuote)) {
    }
    // In an open quote the trailing blanks are part of the last argument, so only leading blanks
    // go: `prog "a b ` gives `"a b ` with its final blank.
    if (inQuote) {
        qsizetype b = 0;
        while (b < rest.size() && IsBlank(rest[b]))
            ++b;
        return rest.sliced(b).toString();
    }
    return TrimBlanks(rest).toString();
}

bool IsSwitchArgument(QStringView argument)
{
    if (argument.size() < 2 || argument[0] != u'/')
        return false;
    const qsizetype colon = argument.indexOf(u':');
    // The name stops at the first ":", so a value may hold "/": "/OUT:/tmp/x" is a switch named
    // OUT.
    const QStringView name = colon < 0 ? argument.sliced(1) : argument.sliced(1, colon - 1);
    if (name.contains(u'/'))
        return false;
    // The file-system test comes last, after the cheap tests have ruled an argument out.
    return !PathExists(argument);
}

// ---------------------------------------------------------------------------------------------

bool TMyParamOption::NameIs(QStringView name) const
{
    return IsSwitch && NameUpper == platform::UpperUnits(name);
}

qint64 TMyParamOption::ValueInt64() const
{
    bool ok = false;
    // Decimal only; text that fails to parse or overflows the type reads as 0.
    const qint64 v = TrimBlanks(Value).toLongLong(&ok);
    return ok ? v : 0;
}

int TMyParamOption::ValueInt() const
{
    bool ok = false;
    const int v = TrimBlanks(Value).toInt(&ok);
    return ok ? v : 0;
}

double TMyParamOption::ValueFloat() const
{
    bool ok = false;
    const double v = TrimBlanks(Value).toDouble(&ok);
    return ok ? v : 0.0;
}

TMyParam::TMyParam(const QString &commandLine) : CommandLine(commandLine)
{
    QStringList args = SplitCommandLine(commandLine);
    // "/NAME:" followed by an argument is one switch whose value was written in quotes.
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.isEmpty() && a.startsWith(u'/') && a.endsWith(u':') && IsSwitchArgument(a)) {
            args[i] += args[i + 1];
            args.removeAt(i + 1);
        }
    }
    Arguments = args;
    Options.reserve(size_t(args.size()));
    for (qsizetype i = 0; i < args.size(); ++i) {
        TMyParamOption o;
        o.Index = int(i);
        o.Text = args[i];
        o.IsSwitch = IsSwitchArgument(o.Text);
        if (o.IsSwitch) {
            const qsizetype colon = o.Text.indexOf(u':');
            o.HasValue = colon >= 0;
            // "/X:" gives HasValue true with an empty Value, while "/X" gives HasValue false.
            o.Name = colon < 0 ? o.Text.mid(1) : o.Text.mid(1, colon - 1);
            o.Value = colon < 0 ? QString() : o.Text.mid(colon + 1);
            o.NameUpper = platform::UpperUnits(o.Name);
            o.ValueUpper = platform::UpperUnits(o.Value);
            o.ValueText = ValueTextOf(o.Value);
            o.ValueTextUpper = platform::UpperUnits(o.ValueText);
            ++SwitchCount;
        } else {
            o.NonSwitchIndex = NonSwitchCount++;
            NonSwitchArguments.append(o.Text);
        }
        Options.push_back(std::move(o));
    }
    if (!Arguments.isEmpty()) {
        FirstArgument = Arguments.first();
        ArgumentsWithoutFirst = Arguments.mid(1);
    }
}

TMyParam TMyParam::FromArguments(const QStringList &arguments)
{
    // The joined text becomes CommandLine, so RestOfCommandLine works on parameters built from a
    // list too.
    return TMyParam(JoinCommandLine(arguments));
}

namespace {
std::optional<QStringList> &RecordedArguments()
{
    static std::optional<QStringList> arguments;
    return arguments;
}
} // namespace

void SetProcessArguments(const QStringList &arguments) { RecordedArguments() = arguments; }

QStringList ProcessArguments()
{
    // A recorded list wins even when it is empty.
    if (RecordedArguments())
        return *RecordedArguments();
    // The arguments as the kernel keeps them (the toolkit's options not taken out).
    QFile f(QStringLiteral("/proc/self/cmdline"));
    QStringList args;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        for (const QByteArray &a : all.split('\0'))
            args.append(QFile::decodeName(a));
        // Each argument in this record ends with a NUL, so splitting leaves one empty piece after
        // the last; an empty last argument still survives as the piece before it.
        if (!args.isEmpty() && all.endsWith('\0'))
            args.removeLast();  // the split after the final terminator
    }
    // The application object is asked only when the kernel's record could not be read or held
    // nothing.
    if (args.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::arguments();
    return args;
}

TMyParam TMyParam::FromProcess()
{
    return FromArguments(ProcessArguments());
}

const TMyParamOption &TMyParam::OptionAt(int i) const
{
    if (i < 0 || i >= Count())
        return EmptyOption();
    return Options[size_t(i)];
}

const TMyParamOption *TMyParam::FindSwitch(QStringView name) const
{
    const QString upper = platform::UpperUnits(name);
    // With repeated switches the first one in argument order wins.
    for (const TMyParamOption &o : Options)
        if (o.IsSwitch && o.NameUpper == upper)
            return &o;
    return nullptr;
}

bool TMyParam::HasSwitch(QStringView name) const
{
    return FindSwitch(name) != nullptr;
}

QString TMyParam::SwitchValue(QStringView name) const
{
    const TMyParamOption *o = FindSwitch(name);
    // Value as written, quotes and blanks included; ValueText holds the cleaned form.
    return o ? o->Value : QString();
}

QString TMyParam::NonSwitchArg(int k) const
{
    if (k < 0 || k >= NonSwitchArguments.size())
        return QString();
    return NonSwitchArguments[k];
}

QString TMyParam::RestOfCommandLine() const
{
    // The global function is named explicitly because this member has the same name.
    return ::RestOfCommandLine(CommandLine);
}

const TMyParam &ProcessParams()
{
    // Built on the first call only; a later SetProcessArguments call does not change it.
    static const TMyParam params = TMyParam::FromProcess();
    return params;
}
