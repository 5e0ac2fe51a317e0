#include "lists/numerals.h"

#include "lists/caseorder.h"
#include "lists/numberaware.h"

#include "lists/mywstrings.h"
#include "lists/naturalcompare.h"
#include "platform/codepage.h"
#include "platform/locale.h"

#include <QHash>
#include <QVarLengthArray>


#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// ---------------------------------------------------------------------------------------------
// Characters

enum class Kind : uint8_t {
    None,
    Digit,      // ASCII, full-width, kanji and financial digits (the coefficient digits)
    Counted,    // circled numbers and Roman numerals: a digit string of one or two digits
    Ten,
    Hundred,
    Thousand,
    TenThousand,
};

struct CharInfo {
    Kind kind = Kind::None;
    uint8_t value = 0;  // the digit, or the number of a circled or Roman numeral
};

// Units that may be numerals, one bit each: most units of a text are not, and are told so by
// one load from a table that stays in the first-level cache.
using UnitBits = std::array<uint64_t, 1024>;

constexpr UnitBits NumeralUnitBits()
{
    UnitBits bits{};
    auto set = [&bits](char16_t c) { bits[c >> 6] |= uint64_t(1) << (c & 63); };
    for (const auto &[first, last] : {std::pair<char16_t, char16_t>{u'0', u'9'},
                                      {0xFF10, 0xFF19},  // ０..９
                                      {0x2460, 0x2473},  // ①..⑳
                                      {0x2160, 0x2169}}) // Ⅰ..Ⅹ
        for (char16_t c = first; c <= last; ++c)
            set(c);
    for (char16_t c : std::u16string_view(u"〇零一壱壹二弐貮貳三参參四肆五伍六陸七柒漆質八捌九玖十拾百陌佰千阡仟万萬"))
        set(c);
    return bits;
}

constexpr UnitBits kNumeralUnits = NumeralUnitBits();

inline bool MayBeNumeral(char16_t c) { return (kNumeralUnits[c >> 6] >> (c & 63)) & 1; }

inline CharInfo Classify(char16_t c)
{
    if (!MayBeNumeral(c))
        return {};
    if (c < 0x80) {
        if (c >= u'0' && c <= u'9')
            return {Kind::Digit, uint8_t(c - u'0')};
        return {};
    }
    if (c >= 0xFF10 && c <= 0xFF19)  // ０..９
        return {Kind::Digit, uint8_t(c - 0xFF10)};
    if (c >= 0x2460 && c <= 0x2473)  // ①..⑳
        return {Kind::Counted, uint8_t(c - 0x2460 + 1)};
    if (c >= 0x2160 && c <= 0x2169)  // Ⅰ..Ⅹ
        return {Kind::Counted, uint8_t(c - 0x2160 + 1)};
    if (c < 0x3007)
        return {};
    switch (c) {
    case u'〇': case u'零':
        return {Kind::Digit, 0};
    case u'一': case u'壱': case u'壹':
        return {Kind::Digit, 1};
    case u'二': case u'弐': case u'貮': case u'貳':
        return {Kind::Digit, 2};
    case u'三': case u'参': case u'參':
        return {Kind::Digit, 3};
    case u'四': case u'肆':
        return {Kind::Digit, 4};
    case u'五': case u'伍':
        return {Kind::Digit, 5};
    case u'六': case u'陸':
        return {Kind::Digit, 6};
    case u'七': case u'柒': case u'漆': case u'質':
        return {Kind::Digit, 7};
    case u'八': case u'捌':
        return {Kind::Digit, 8};
    case u'九': case u'玖':
        return {Kind::Digit, 9};
    case u'十': case u'拾':
        return {Kind::Ten, 0};
    case u'百': case u'陌': case u'佰':
        return {Kind::Hundred, 0};
    case u'千': case u'阡': case u'仟':
        return {Kind::Thousand, 0};
    case u'万': case u'萬':
        return {Kind::TenThousand, 0};
    default:
        return {};
    }
}

inline qint64 SatAdd(qint64 a, qint64 b)
{
    qint64 r;
    return __builtin_add_overflow(a, b, &r) ? kMax : r;
}

inline qint64 SatMul(qint64 a, qint64 b)
{
    qint64 r;
    return __builtin_mul_overflow(a, b, &r) ? kMax : r;
}

// The pending digit string, kept as its value: a string too long for 64 bits reads as 0.
struct DigitString {
    qint64 value = 0;
    bool any = false;
    bool overflow = false;
    bool endsWithZero = false;

    void Append(int d)
    {
        any = true;
        endsWithZero = d == 0;
        if (overflow)
            return;
        if (value > (kMax - d) / 10)
            overflow = true;
        else
            value = value * 10 + d;
    }
    void AppendNumber(int n)
    {
        if (n >= 10)
            Append(n / 10);
        Append(n % 10);
    }
    qint64 Read() const { return overflow ? 0 : value; }
    void Clear() { *this = DigitString(); }
};

struct Parsed {
    qsizetype start = -1;  // first numeral character, -1 without a number
    qsizetype end = 0;     // first character after the number
    qint64 value = 0;
};

Parsed ParseNumeral(QStringView text)
{
    Parsed out;
    const qsizetype n = text.size();
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    qsizetype i = 0;
    while (i < n && Classify(s[i]).kind == Kind::None)
        ++i;
    if (i == n) {
        out.end = n;
        return out;
    }
    out.start = i;
    qint64 value = 0;
    DigitString d;
    bool ten = false, hundred = false, thousand = false, tenThousand = false;

    auto apply = [&](qsizetype p, qint64 m) {
        if (p == 0) {
            value = m;
            d.Clear();
            return;
        }
        const CharInfo before = Classify(s[p - 1]);
        const bool ownCoefficient = before.kind == Kind::Digit && before.value != 0 && d.any && !d.endsWithZero;
        const bool valueIsCoefficient = m == 10000 && !d.any && value != 0;
        if (!ownCoefficient && !valueIsCoefficient)
            d.Append(1);
        const qint64 k = d.Read();
        value = m < 10000 ? SatAdd(value, SatMul(k, m)) : SatMul(SatAdd(value, k), m);
        d.Clear();
    };

    for (; i < n; ++i) {
        const CharInfo ci = Classify(s[i]);
        bool ends = false;
        switch (ci.kind) {
        case Kind::None:
            ends = true;
            break;
        case Kind::TenThousand:
            if (tenThousand) {
                ends = true;
                break;
            }
            apply(i, 10000);
            tenThousand = true;
            ten = hundred = thousand = false;
            break;
        case Kind::Ten:
            if (ten) {
                ends = true;
                break;
            }
            apply(i, 10);
            ten = true;
            break;
        case Kind::Hundred:
            if (ten || hundred) {
                ends = true;
                break;
            }
            apply(i, 100);
            hundred = true;
            break;
        case Kind::Thousand:
            if (ten || hundred || thousand) {
                ends = true;
                break;
            }
            apply(i, 1000);
            thousand = true;
            break;
        case Kind::Digit:
            d.Append(ci.value);
            break;
        case Kind::Counted:
            d.AppendNumber(ci.value);
            break;
        }
        if (ends)
            break;
    }
    out.end = i;
    out.value = SatAdd(value, d.Read());
    return out;
}

// ---------------------------------------------------------------------------------------------
// The comparison, over either plain texts or keys. A side offers:
//   MayBeEqual  false only when the locale comparison is sure not to give 0 (it is then
//               computed only where its sign is needed)
//   Full        the locale comparison ignoring case
//   Upper       the tie rule on the upper-case forms
//   GetSplit    prefix, value and rest, with SamePrefix (the same units), Prefix (the locale
//               comparison ignoring case and marks) and PrefixUpper (the tie rule)

struct DirectSide {
    QStringView text;
    bool Empty() const { return text.isEmpty(); }
    bool Same(const DirectSide &o) const
    {
        return text.data() == o.text.data() && text.size() == o.text.size();
    }
    static bool MayBeEqual(const DirectSide &a, const DirectSide &b)
    {
        return UpperEqual(a.text, b.text) || !IsStableUpper(a.text) || !IsStableUpper(b.text);
    }
    static int Full(const DirectSide &a, const DirectSide &b)
    {
        if (UpperEqual(a.text, b.text))
            return 0;
        return platform::CompareLocale(a.text, b.text, platform::IgnoreCase);
    }
    static int Upper(const DirectSide &a, const DirectSide &b) { return UpperOrder(a.text, b.text, false); }

    struct Split {
        QStringView prefix, rest;
        qint64 value = 0;
        bool PrefixEmpty() const { return prefix.isEmpty(); }
        qint64 Value() const { return value; }
        DirectSide Rest() const { return DirectSide{rest}; }
        static bool SamePrefix(const Split &a, const Split &b) { return a.prefix == b.prefix; }
        static int Prefix(const Split &a, const Split &b) { return ComparePrefixes(a.prefix, b.prefix); }
        static int PrefixUpper(const Split &a, const Split &b) { return UpperOrder(a.prefix, b.prefix, false); }
    };
    Split GetSplit() const
    {
        Split s;
        SplitAtNumeral(text, s.prefix, s.value, s.rest);
        return s;
    }
};

} // namespace

struct NumeralKeySide {
    const NumeralKey *key;
    bool Empty() const { return key->m_text.isEmpty(); }
    bool Same(const NumeralKeySide &o) const { return key == o.key; }
    static bool MayBeEqual(const NumeralKeySide &a, const NumeralKeySide &b)
    {
        const NumeralKey &x = *a.key, &y = *b.key;
        if (&x == &y || !x.m_stableUpper || !y.m_stableUpper)
            return true;
        return x.m_upperHash == y.m_upperHash && x.m_upper == y.m_upper;
    }
    // Equal sort keys mean canonically equivalent upper-case texts.
    static int Full(const NumeralKeySide &a, const NumeralKeySide &b)
    {
        return platform::CompareSortKeys(a.key->FullKey(), b.key->FullKey());
    }
    static int Upper(const NumeralKeySide &a, const NumeralKeySide &b)
    {
        return UpperOrder(a.key->m_upper, b.key->m_upper, true);
    }
    struct Split {
        const NumeralKey *k;
        bool PrefixEmpty() const { return k->m_prefixLength == 0; }
        qint64 Value() const { return k->m_value; }
        NumeralKeySide Rest() const { return NumeralKeySide{&k->Rest()}; }
        QStringView PrefixText() const { return k->m_text.first(k->m_prefixLength); }
        QStringView PrefixUpperText() const { return k->m_upper.first(k->m_prefixLength); }
        static bool SamePrefix(const Split &a, const Split &b)
        {
            if (a.k->m_pool && a.k->m_pool == b.k->m_pool)
                return a.k->m_prefixId == b.k->m_prefixId;
            return a.k->m_prefixLength == b.k->m_prefixLength && a.k->m_prefixHash == b.k->m_prefixHash &&
                   a.PrefixText() == b.PrefixText();
        }
        static int Prefix(const Split &a, const Split &b)
        {
            return platform::CompareSortKeys(a.k->PrefixKey(), b.k->PrefixKey());
        }
        static int PrefixUpper(const Split &a, const Split &b)
        {
            return UpperOrder(a.PrefixUpperText(), b.PrefixUpperText(), true);
        }
    };
    Split GetSplit() const
    {
        key->EnsureSplit();
        return Split{key};
    }
};

namespace {

// Numerals by value (a text without one reads as 0 there).
struct NumeralValueRule {
    template <class Split>
    static NumberStep Step(const Split &sa, const Split &sb)
    {
        if (sa.Value() != sb.Value())
            return {NumberStep::Result, sa.Value() < sb.Value() ? -1 : 1};
        return {NumberStep::Next};
    }
};

using UpperBuffer = QVarLengthArray<char16_t, 256>;

QStringView UpperInto(QStringView text, UpperBuffer &buf)
{
    buf.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        buf[i] = platform::UpperUnit(text[i].unicode());
    return QStringView(buf.constData(), buf.size());
}

} // namespace

void SplitAtNumeral(QStringView text, QStringView &prefix, qint64 &value, QStringView &rest)
{
    const Parsed p = ParseNumeral(text);
    if (p.start < 0) {
        prefix = text;
        value = 0;
        rest = QStringView();
        return;
    }
    prefix = text.first(p.start);
    value = p.value;
    rest = text.sliced(p.end);
}

int CompareNumerals(QStringView a, QStringView b)
{
    return NumberAwareCompare<NumeralValueRule>(DirectSide{a}, DirectSide{b});
}

int CompareNumeralNames(QStringView a, QStringView b)
{
    UpperBuffer ba, bb;
    const QStringView ua = UpperInto(a, ba);
    const QStringView ub = UpperInto(b, bb);
    if (ua == ub)
        return 0;
    QStringView fa, na, fb, nb;
    SplitPath(ua, fa, na);
    SplitPath(ub, fb, nb);
    if (const int c = CompareNumerals(fa, fb))
        return c;
    return CompareNumerals(na, nb);
}

bool IsOneOf(QStringView text, std::initializer_list<QStringView> items)
{
    for (QStringView item : items)
        if (UpperEqual(text, item) || platform::CompareLocale(text, item, platform::IgnoreCase) == 0)
            return true;
    return false;
}

bool IsOneOf(QStringView text, const QStringList &items)
{
    for (const QString &item : items)
        if (UpperEqual(text, item) || platform::CompareLocale(text, item, platform::IgnoreCase) == 0)
            return true;
    return false;
}

bool InNarrowList(QStringView text, const QList<QByteArray> &list)
{
    for (const QByteArray &entry : list) {
        const QString wide = platform::AnsiToWide(entry);
        if (UpperEqual(text, wide) || platform::CompareLocale(text, wide, platform::IgnoreCase) == 0)
            return true;
    }
    return false;
}

bool InWideList(QStringView text, const TMyWStrings &list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const QString entry = list.Get(i);
        if (UpperEqual(text, entry) || platform::CompareLocale(text, entry, platform::IgnoreCase) == 0)
            return true;
    }
    return false;
}

void TrimTrailingEmpty(TMyWStrings &list)
{
    while (list.Count() > 0 && list.Get(list.Count() - 1).isEmpty())
        list.Delete(list.Count() - 1);
}

// ---------------------------------------------------------------------------------------------
// Keys

// Texts by their units, for interning without copies; the views point into storage that lives
// as long as the pool. The text's hash is computed once, by the pool, and serves the lookup, the
// insertion and the equality test.
struct ViewKey {
    QStringView text;
    size_t hash;
    friend bool operator==(const ViewKey &a, const ViewKey &b) { return a.hash == b.hash && a.text == b.text; }
};
inline size_t qHash(const ViewKey &k, size_t seed = 0) { return k.hash ^ seed; }

namespace {

// The high and low halves of a 128-bit product, folded.
inline uint64_t Fold(uint64_t a, uint64_t b)
{
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return uint64_t(r) ^ uint64_t(r >> 64);
}

inline uint64_t Read8(const unsigned char *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint64_t Read4(const unsigned char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// The one hash of texts for keys, seeded from the hash tables' own seed so that no names can be
// made to collide. The toolkit's own hash costs over 100 ns per text here, for short texts in a
// loop and for long ones among other work, where this takes a few: the units are folded 16 bytes
// at a time through 128-bit products with the seed.
static size_t TextHash(QStringView text)
{
    constexpr uint64_t k0 = 0xa0761d6478bd642fULL, k1 = 0xe7037ed1a0b428dbULL, k2 = 0x8ebc6af09c88c6e3ULL;
    static const uint64_t seed0 = Fold(uint64_t(QHashSeed::globalSeed()) ^ k0, k1);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.utf16());
    const size_t len = size_t(text.size()) * 2;
    uint64_t seed = seed0, a = 0, b = 0;
    if (len <= 16) {
        if (len >= 4) {
            const size_t mid = (len >> 3) << 2;
            a = (Read4(p) << 32) | Read4(p + mid);
            b = (Read4(p + len - 4) << 32) | Read4(p + len - 4 - mid);
        } else if (len == 2) {
            a = uint64_t(p[0]) << 8 | p[1];
        }
    } else {
        size_t left = len;
        for (; left > 16; left -= 16, p += 16)
            seed = Fold(Read8(p) ^ k1, Read8(p + 8) ^ seed);
        a = Read8(p + left - 16);
        b = Read8(p + left - 8);
    }
    return size_t(Fold(k1 ^ len, Fold(a ^ k1, b ^ seed ^ k2)));
}

namespace {

// The texts of a pool's keys, in blocks that never move: a sort of many names allocates a few
// blocks instead of a string per name.
class TextArena {
public:
    QStringView Copy(QStringView text) { return Put(text, false); }
    QStringView CopyUpper(QStringView text) { return Put(text, true); }

private:
    static constexpr size_t kBlock = 16384;
    QStringView Put(QStringView text, bool upper)
    {
        const size_t n = size_t(text.size());
        if (n == 0)
            return {};
        char16_t *dst;
        if (n > kBlock / 8) {
            dst = m_blocks.emplace_back(new char16_t[n]).get();
        } else {
            if (n > m_left) {
                m_next = m_blocks.emplace_back(new char16_t[kBlock]).get();
                m_left = kBlock;
            }
            dst = m_next;
            m_next += n;
            m_left -= n;
        }
        const char16_t *src = reinterpret_cast<const char16_t *>(text.utf16());
        for (size_t i = 0; i < n; ++i)
            dst[i] = upper ? platform::UpperUnit(src[i]) : src[i];
        return QStringView(dst, qsizetype(n));
    }
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t *m_next = nullptr;
    size_t m_left = 0;
};

bool IsUpperUnits(QStringView text)
{
    for (QChar c : text)
        if (platform::UpperUnit(c.unicode()) != c.unicode())
            return false;
    return true;
}

} // namespace

// Interned texts and prefixes shared by the keys of one sort.
//
// Each text gets its numbers laid out side by side: for each, the prefix before it and its
// value, until the text ends. Once Prepare has ranked every prefix by the locale comparison of
// prefixes, comparing two texts walks two short arrays of numbers, where the walk over
// NumeralKeySide compares sort keys and follows pointers into keys spread over the heap. Whatever
// the steps do not cover (a text whose case or composition may make the locale call it equal to
// another, texts alike in more numbers than were laid out) goes that walk from the step it
// reached, with keys made for it then.
class NumeralKeyPool {
public:
    // Where a text's steps are; valid only for upper-case texts in normalisation form C.
    struct Chain {
        int start = 0;
        uint8_t count = 0;  // numbers laid out (at most kLaidOutSteps)
        bool valid = false;
        bool cut = false;   // the text goes on after them; else it is empty there
    };
    // Names rarely hold more numbers; a text full of them keeps its memory bounded.
    static constexpr int kLaidOutSteps = 16;
    struct Text {
        QStringView text;
        QStringView upper;
        Chain chain;
        mutable const NumeralKey *key = nullptr;  // made on first need
    };

    // A text, copied into the pool on first sight.
    const Text *Intern(QStringView text)
    {
        const size_t hash = TextHash(text);
        auto it = m_texts.constFind(ViewKey{text, hash});
        if (it != m_texts.constEnd())
            return it.value();
        const QStringView own = m_arena.Copy(text);
        const bool upper = IsUpperUnits(own);
        const QStringView ownUpper = upper ? own : m_arena.CopyUpper(own);
        Text &t = Insert(own, ownUpper, hash);
        if (upper && (IsStable(own) || platform::IsComposedNormal(own)))
            t.chain = LayOutSteps(own);
        return &t;
    }
    // The key of a rest of key `from`, sharing its storage.
    const NumeralKey *RestKey(const NumeralKey &from, qsizetype start)
    {
        const QStringView text = from.m_text.sliced(start);
        const QStringView upper = from.m_upper.sliced(start);
        const size_t hash = TextHash(text);
        auto it = m_texts.constFind(ViewKey{text, hash});
        if (it != m_texts.constEnd())
            return &KeyOf(*it.value());
        return &KeyOf(Insert(text, upper, hash));
    }
    const NumeralKey &KeyOf(const Text &t)
    {
        if (!t.key) {
            if (m_keys.empty() || m_keys.back().size() == m_keys.back().capacity())
                m_keys.emplace_back().reserve(kPerBlock);
            t.key = &m_keys.back().emplace_back(t.text, t.upper, this, TextHash(t.upper)).key;
        }
        return *t.key;
    }
    int PrefixId(QStringView prefix, QStringView upper)
    {
        const ViewKey key{prefix, TextHash(prefix)};
        auto it = m_prefixIds.constFind(key);
        if (it != m_prefixIds.constEnd())
            return it.value();
        const int id = int(m_prefixes.size());
        m_prefixes.push_back(Prefix{prefix, upper, {}, false});
        m_prefixIds.insert(key, id);
        return id;
    }
    const QByteArray &PrefixKeyOf(int id)
    {
        Prefix &p = m_prefixes[size_t(id)];
        if (!p.hasKey) {
            p.key = ::PrefixKey(p.text);
            p.hasKey = true;
        }
        return p.key;
    }
    void Reserve(qsizetype texts)
    {
        m_texts.reserve(texts);
        m_steps.reserve(size_t(texts) * 4);  // pages not written to cost nothing
    }

    // Ranks the prefixes of the steps laid out so far; Compare needs it after new texts.
    void Prepare();
    // CompareNumeralKeys of the keys of two texts of this pool.
    int Compare(const Text *a, Chain ca, const Text *b, Chain cb);

private:
    // A number of a text: its value and the prefix before it, by id and, once prepared, by rank
    // (-1 for an empty prefix).
    struct Step {
        qint64 value;
        int prefix;
        int start;  // where the text of this step starts in the whole text
    };

    Text &Insert(QStringView text, QStringView upper, size_t hash)
    {
        if (m_store.empty() || m_store.back().size() == m_store.back().capacity())
            m_store.emplace_back().reserve(kPerBlock);
        Text &t = m_store.back().emplace_back(Text{text, upper, {}});
        m_texts.insert(ViewKey{t.text, hash}, &t);
        return t;
    }
    Chain LayOutSteps(QStringView text);
    // The locale comparison of upper-case texts. Texts that tie in their numbers share most of
    // their units, which the collator passes over at once: cheaper than building both sort keys.
    static int Full(QStringView a, QStringView b) { return platform::CompareLocale(a, b); }
    int Steps(const Text *a, Chain ca, const Text *b, Chain cb);
    // The key of what follows the first `steps` numbers of t.
    const NumeralKey *RestAt(const Text *t, int steps);

    struct Slot {
        NumeralKey key;
        Slot(QStringView text, QStringView upper, NumeralKeyPool *pool, size_t upperHash)
            : key(text, upper, pool, NumeralKey::ViewTag{}, upperHash)
        {
        }
    };
    struct Prefix {
        QStringView text;  // into the texts' storage
        QStringView upper;
        QByteArray key;
        bool hasKey;
    };
    // Blocks that never grow past their first capacity, so nothing in them moves. Destroyed
    // after the maps that point into them.
    static constexpr size_t kPerBlock = 1024;
    TextArena m_arena;
    std::vector<std::vector<Text>> m_store;
    std::vector<std::vector<Slot>> m_keys;
    std::vector<Prefix> m_prefixes;
    std::vector<int> m_stepPrefixIds;  // beside m_steps
    std::vector<Step> m_steps;
    QHash<ViewKey, const Text *> m_texts;
    QHash<ViewKey, int> m_prefixIds;
};

NumeralKey::NumeralKey(QStringView text) : m_ownText(text.toString())
{
    m_ownUpper = IsUpperUnits(m_ownText) ? m_ownText : platform::UpperUnits(m_ownText);
    m_text = m_ownText;
    m_upper = m_ownUpper;
    Init(TextHash(m_upper));
}

NumeralKey::NumeralKey(QStringView text, QStringView upper, NumeralKeyPool *pool, ViewTag, size_t upperHash)
    : m_pool(pool), m_text(text), m_upper(upper)
{
    Init(upperHash);
}

void NumeralKey::Init(size_t upperHash)
{
    m_upperHash = upperHash;
    m_stableUpper = IsStable(m_upper);
}

NumeralKey::~NumeralKey() = default;
// Moving a QString keeps its buffer, so the views stay valid.
NumeralKey::NumeralKey(NumeralKey &&) noexcept = default;
NumeralKey &NumeralKey::operator=(NumeralKey &&) noexcept = default;

const QByteArray &NumeralKey::FullKey() const
{
    if (!m_hasFullKey) {
        m_fullKey = platform::LocaleSortKey(m_upper);
        m_hasFullKey = true;
    }
    return m_fullKey;
}

void NumeralKey::EnsureSplit() const
{
    if (m_hasSplit)
        return;
    QStringView prefix, rest;
    SplitAtNumeral(m_text, prefix, m_value, rest);
    m_prefixLength = prefix.size();
    m_restStart = m_text.size() - rest.size();
    if (m_pool)
        m_prefixId = m_pool->PrefixId(prefix, m_upper.first(m_prefixLength));
    else
        m_prefixHash = TextHash(prefix);
    m_hasSplit = true;
}

const QByteArray &NumeralKey::PrefixKey() const
{
    if (m_pool)
        return m_pool->PrefixKeyOf(m_prefixId);
    if (!m_hasPrefixKey) {
        m_prefixKey = ::PrefixKey(m_text.first(m_prefixLength));
        m_hasPrefixKey = true;
    }
    return m_prefixKey;
}

const NumeralKey &NumeralKey::Rest() const
{
    if (!m_restKey) {
        if (m_pool) {
            m_restKey = m_pool->RestKey(*this, m_restStart);
        } else {
            const QStringView upper = m_upper.sliced(m_restStart);
            m_ownRest.reset(
                new NumeralKey(m_text.sliced(m_restStart), upper, nullptr, ViewTag{}, TextHash(upper)));
            m_restKey = m_ownRest.get();
        }
    }
    return *m_restKey;
}

int CompareNumeralKeys(const NumeralKey &a, const NumeralKey &b)
{
    if (&a == &b)
        return 0;
    return NumberAwareCompare<NumeralValueRule>(NumeralKeySide{&a}, NumeralKeySide{&b});
}

NumeralKeyPool::Chain NumeralKeyPool::LayOutSteps(QStringView text)
{
    Chain c;
    c.start = int(m_steps.size());
    c.valid = true;
    QStringView rest = text;
    while (!rest.isEmpty() && c.count < kLaidOutSteps) {
        QStringView prefix, next;
        qint64 value;
        SplitAtNumeral(rest, prefix, value, next);
        m_steps.push_back(Step{value, -1, int(text.size() - rest.size())});
        m_stepPrefixIds.push_back(prefix.isEmpty() ? -1 : PrefixId(prefix, prefix));
        ++c.count;
        rest = next;
    }
    c.cut = !rest.isEmpty();
    return c;
}

void NumeralKeyPool::Prepare()
{
    // Equal ranks for prefixes that the walk lets pass, else the order it gives them.
    std::vector<int> order(m_prefixes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    auto comparePrefixes = [this](int a, int b) {
        if (const int c = platform::CompareSortKeys(PrefixKeyOf(a), PrefixKeyOf(b)))
            return c;
        return UpperOrder(m_prefixes[size_t(a)].upper, m_prefixes[size_t(b)].upper, true);
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return comparePrefixes(a, b) < 0; });
    std::vector<int> rank(m_prefixes.size());
    int r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && comparePrefixes(order[i - 1], order[i]) != 0)
            ++r;
        rank[size_t(order[i])] = r;
    }
    for (size_t i = 0; i < m_steps.size(); ++i) {
        const int id = m_stepPrefixIds[i];
        m_steps[i].prefix = id < 0 ? -1 : rank[size_t(id)];
    }
}

const NumeralKey *NumeralKeyPool::RestAt(const Text *t, int steps)
{
    const NumeralKey *k = &KeyOf(*t);
    for (int i = 0; i < steps; ++i) {
        k->EnsureSplit();
        k = &k->Rest();
    }
    return k;
}

// NumberAwareSteps over two chains. Their texts are upper case and in normalisation form C, and
// so is each rest (it starts at a numeral, which composes with nothing before it): two different
// rests are never equal to the locale, so the walk's test for that is left out, and texts alike
// up to their ends (the same rests) come out 0 either way.
int NumeralKeyPool::Steps(const Text *a, Chain ca, const Text *b, Chain cb)
{
    if (!ca.valid || !cb.valid)
        return NumberAwareSteps<NumeralValueRule>(NumeralKeySide{&KeyOf(*a)}, NumeralKeySide{&KeyOf(*b)});
    const Step *x = m_steps.data() + ca.start;
    const Step *y = m_steps.data() + cb.start;
    for (int i = 0;; ++i) {
        if ((i == ca.count && ca.cut) || (i == cb.count && cb.cut))
            return NumberAwareSteps<NumeralValueRule>(NumeralKeySide{RestAt(a, i)}, NumeralKeySide{RestAt(b, i)}, i);
        if (i == ca.count || i == cb.count)
            return ca.count == cb.count ? 0 : i == cb.count ? 1 : -1;
        const int pa = x[i].prefix, pb = y[i].prefix;
        if (pa != pb) {
            if (pa < 0 || pb < 0)
                return Full(a->upper.sliced(x[i].start), b->upper.sliced(y[i].start));
            return pa < pb ? -1 : 1;
        }
        if (x[i].value != y[i].value)
            return x[i].value < y[i].value ? -1 : 1;
    }
}

int NumeralKeyPool::Compare(const Text *a, Chain ca, const Text *b, Chain cb)
{
    if (a == b)
        return 0;
    // The tie rule of NumberAwareCompare. Texts with chains are their own upper-case forms, and
    // different: they never tie there.
    const int r = Steps(a, ca, b, cb);
    if (r != 0 || a->text.isEmpty() || b->text.isEmpty())
        return r;
    int c;
    if (ca.valid && cb.valid) {
        c = Full(a->upper, b->upper);
    } else {
        if (UpperOrder(a->upper, b->upper, true) == 0)
            return 0;
        c = NumeralKeySide::Full(NumeralKeySide{&KeyOf(*a)}, NumeralKeySide{&KeyOf(*b)});
    }
    return c != 0 ? c : UpperOrder(a->upper, b->upper, true);
}

struct NumeralNameKeys::Data {
    // An entry holds its keys' chains, so that most comparisons read no key.
    struct Entry {
        const NumeralKeyPool::Text *folder;
        const NumeralKeyPool::Text *name;
        NumeralKeyPool::Chain folderChain;
        NumeralKeyPool::Chain nameChain;
    };
    std::vector<Entry> entries;
    NumeralKeyPool pool;
    bool prepared = false;
};

NumeralNameKeys::NumeralNameKeys() : m_data(std::make_unique<Data>()) {}
NumeralNameKeys::~NumeralNameKeys() = default;

void NumeralNameKeys::Reserve(qsizetype n)
{
    m_data->entries.reserve(size_t(std::max<qsizetype>(n, 0)));
    m_data->pool.Reserve(2 * n);  // a folder and a name each
}

qsizetype NumeralNameKeys::Count() const { return qsizetype(m_data->entries.size()); }

void NumeralNameKeys::Add(QStringView path)
{
    UpperBuffer buf;
    const QStringView upper = UpperInto(path, buf);
    QStringView folder, name;
    SplitPath(upper, folder, name);
    const NumeralKeyPool::Text *f = m_data->pool.Intern(folder);
    const NumeralKeyPool::Text *n = m_data->pool.Intern(name);
    m_data->entries.push_back(Data::Entry{f, n, f->chain, n->chain});
    m_data->prepared = false;
}

// Keys are shared by text, and different upper-case texts never compare equal: two entries with
// different folder keys are ordered by their folders alone.
int NumeralNameKeys::Compare(qsizetype a, qsizetype b) const
{
    if (!m_data->prepared) {
        m_data->pool.Prepare();
        m_data->prepared = true;
    }
    const Data::Entry &x = m_data->entries[size_t(a)];
    const Data::Entry &y = m_data->entries[size_t(b)];
    if (x.folder != y.folder)
        return m_data->pool.Compare(x.folder, x.folderChain, y.folder, y.folderChain);
    return m_data->pool.Compare(x.name, x.nameChain, y.name, y.nameChain);
}

void SortNumeralNames(TMyWStrings &list, int first, int last)
{
    first = std::max(first, 0);
    if (last < 0 || last >= list.Count())
        last = list.Count() - 1;
    if (last <= first)
        return;
    NumeralNameKeys keys;
    keys.Reserve(last - first + 1);
    for (int i = first; i <= last; ++i)
        keys.Add(list.Get(i));
    list.CustomSortRange(first, last, [&keys, first](const TMyWStrings &, int a, int b) {
        return keys.Compare(a - first, b - first);
    });
}
