/*
 * Gives Japanese-locale comparison, sort keys, unit-by-unit case mapping and mark, width and kana
 * mappings on top of ICU. Each thread's ThreadLocale, reached through Local(), opens one "ja"
 * collator and five transliterators only when first asked for them. CompareLocale and
 * LocaleSortKey first pass text through Prepared, which may strip marks and upper-case it, then
 * use the collator, or plain code-unit order when it could not open. MapString chains
 * transliterations through Transliterate, which rewrites an enlarged copy in place. StableTable is
 * a bit per BMP unit, built once from ICU normalisation data.
 */
#include "platform/locale.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/utrans.h>

#include <algorithm>
#include <array>

#include <cstring>
#include <memory>

namespace platform {
namespace {

struct TransDeleter {
    void operator()(UTransliterator *t) const { utrans_close(t); }
};
using TransPtr = std::unique_ptr<UTransliterator, TransDeleter>;

// Returns null on any ICU error, so the caller sees no transliterator rather than a half-opened
// one, and Transliterate then returns text unchanged.
TransPtr OpenTransliterator(const char16_t *id)
{
    UErrorCode err = U_ZERO_ERROR;
    TransPtr t(utrans_openU(reinterpret_cast<const UChar *>(id), -1, UTRANS_FORWARD, nullptr, 0, nullptr, &err));
    if (U_FAILURE(err))
        return nullptr;
    return t;
}

// The collator and the transliterators of one thread, each built when first needed (building
// them all costs tens of milliseconds, which start-up need not pay for one number in a setting).
struct ThreadLocale {
    enum Trans { NonSpacing, ToFull, ToHalf, ToKatakana, ToHiragana, TransCount };

    // Tried once per thread: after a failure it stays null and comparisons in this thread fall
    // back to code-unit order. Identical strength makes texts that differ in any code point
    // unequal.
    UCollator *Collator()
    {
        if (!m_collatorTried) {
            m_collatorTried = true;
            UErrorCode err = U_ZERO_ERROR;
            m_collator = ucol_open("ja", &err);
            if (U_FAILURE(err)) {
                // ICU may hand back an object even on failure; it is closed here.
                if (m_collator)
                    ucol_close(m_collator);
                m_collator = nullptr;
            } else {
                ucol_setStrength(m_collator, UCOL_IDENTICAL);
            }
        }
        return m_collator;
    }

    // which must be below TransCount, since it indexes kIds and both arrays; like Collator, an
    // open that failed is not retried.
    UTransliterator *Get(Trans which)
    {
        static constexpr const char16_t *kIds[TransCount] = {
            u"NFD; [:Mn:] Remove; NFC", u"Halfwidth-Fullwidth", u"Fullwidth-Halfwidth", u"Hiragana-Katakana",
            u"Katakana-Hiragana"};
        if (!m_tried[which]) {
            m_tried[which] = true;
            m_trans[which] = OpenTransliterator(kIds[which]);
        }
        return m_trans[which].get();
    }

    ~ThreadLocale()
    {
        if (m_collator)
            ucol_close(m_collator);
    }

private:
    UCollator *m_collator = nullptr;
    bool m_collatorTried = false;
    TransPtr m_trans[TransCount];
    bool m_tried[TransCount] = {};
};

// Built on the first call in each thread and destroyed at its exit, closing the collator; the
// TransPtr members close the transliterators.
ThreadLocale &Local()
{
    thread_local ThreadLocale local;
    return local;
}

} // namespace

void PrepareLocaleServices() { Local(); }

namespace {

// ICU rewrites buf in place: limit marks the end of the text to change, len becomes the new
// length, capacity is the room it may grow into. Ten units give capacity 36. On overflow the
// buffer is rebuilt from the original text and retried with 4x+64 (104 for ten units). Any other
// error returns the input unchanged.
QString Transliterate(UTransliterator *t, QStringView text)
{
    if (!t || text.isEmpty())
        return text.toString();
    QString buf = text.toString();
    int32_t len = int32_t(buf.size());
    int32_t limit = len;
    int32_t capacity = len * 2 + 16;
    buf.resize(capacity);
    UErrorCode err = U_ZERO_ERROR;
    utrans_transUChars(t, reinterpret_cast<UChar *>(buf.data()), &len, capacity, 0, &limit, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        buf = text.toString();
        len = int32_t(buf.size());
        limit = len;
        capacity = len * 4 + 64;
        buf.resize(capacity);
        err = U_ZERO_ERROR;
        utrans_transUChars(t, reinterpret_cast<UChar *>(buf.data()), &len, capacity, 0, &limit, &err);
    }
    if (U_FAILURE(err))
        return text.toString();
    // Cuts off the unused tail beyond the transformed length.
    buf.truncate(len);
    return buf;
}

// The text as the collator sees it under the flags.
QStringView Prepared(QStringView text, int flags, QString &storage)
{
    // Marks go before case; each step's result is held in the caller's storage and text views it,
    // so the returned view is valid only while storage lives.
    if (flags & IgnoreNonSpace) {
        storage = Transliterate(Local().Get(ThreadLocale::NonSpacing), text);
        text = storage;
    }
    if (flags & IgnoreCase) {
        storage = UpperUnits(text);
        text = storage;
    }
    return text;
}

class StableTable {
public:
    StableTable()
    {
        UErrorCode err = U_ZERO_ERROR;
        const UNormalizer2 *nfd = unorm2_getNFDInstance(&err);
        const UNormalizer2 *nfc = U_SUCCESS(err) ? unorm2_getNFCInstance(&err) : nullptr;
        // Units below 0xC0 are stable without asking ICU. Surrogates never are. Other units need
        // no raw decomposition (negative length), not being a non-spacing mark, combining class 0
        // and an NFC boundary before them; if either normaliser failed, no unit from 0xC0 up is
        // stable.
        for (uint32_t c = 0; c < 0x10000; ++c) {
            bool ok;
            if (c < 0xC0)
                ok = true;
            else if (U16_IS_SURROGATE(c) || !nfd || !nfc)
                ok = false;
            else {
                UChar buf[8];
                UErrorCode e = U_ZERO_ERROR;
                ok = unorm2_getRawDecomposition(nfd, UChar32(c), buf, 8, &e) < 0 &&
                     u_charType(UChar32(c)) != U_NON_SPACING_MARK && u_getCombiningClass(UChar32(c)) == 0 &&
                     unorm2_hasBoundaryBefore(nfc, UChar32(c));
            }
            // Bit c&63 of word c>>6: 0x00C5 sets bit 5 of word 3.
            if (ok)
                m_bits[c >> 6] |= uint64_t(1) << (c & 63);
        }
    }
    bool Has(char16_t c) const { return (m_bits[c >> 6] >> (c & 63)) & 1; }

private:
    std::array<uint64_t, 1024> m_bits{};
};

} // namespace

// An upper case outside the BMP cannot fit one unit, so the unit is kept.
char16_t UpperUnitSlow(char16_t c)
{
    const UChar32 up = u_toupper(c);
    return up <= 0xFFFF ? char16_t(up) : c;
}

bool IsStableUnitSlow(char16_t c)
{
    // Built on the first call; C++ makes the static's construction happen once even across
    // threads.
    static const StableTable table;
    return table.Has(c);
}

// If fetching the normaliser failed, the static stays null and every call returns false; an error
// during the check also gives false.
bool IsComposedNormal(QStringView text)
{
    UErrorCode err = U_ZERO_ERROR;
    static const UNormalizer2 *const nfc = unorm2_getNFCInstance(&err);
    if (!nfc)
        return false;
    err = U_ZERO_ERROR;
    const UBool yes =
        unorm2_isNormalized(nfc, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &err);
    return U_SUCCESS(err) && yes;
}

QString UpperUnits(QStringView text)
{
    // Same length as the input: ASCII maps by arithmetic, other units through ICU, keeping any
    // unit whose upper case is outside the BMP.
    QString out(text.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            dst[i] = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
        else {
            const UChar32 up = u_toupper(c);
            dst[i] = up <= 0xFFFF ? char16_t(up) : c;
        }
    }
    return out;
}

QString LowerUnits(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            dst[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        else {
            const UChar32 lo = u_tolower(c);
            dst[i] = lo <= 0xFFFF ? char16_t(lo) : c;
        }
    }
    return out;
}

// Both texts are prepared under the same flags, each into its own storage; ICU's and Qt's results
// are reduced to -1, 0 or 1.
int CompareLocale(QStringView a, QStringView b, int flags)
{
    QString sa, sb;
    a = Prepared(a, flags, sa);
    b = Prepared(b, flags, sb);
    UCollator *col = Local().Collator();
    if (!col) {
        const int c = QStringView(a).compare(b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const UCollationResult r = ucol_strcoll(col, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                            reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

QByteArray LocaleSortKey(QStringView text, int flags)
{
    QString storage;
    text = Prepared(text, flags, storage);
    UCollator *col = Local().Collator();
    if (!col)
        return text.toUtf8();
    // First try gives 4 bytes per unit plus 16 (36 for five units); ucol_getSortKey returns the
    // length it needs, terminating zero included, so a too-small buffer is grown to exactly n and
    // filled again. A result of 0 leaves an empty key.
    QByteArray key(int(text.size()) * 4 + 16, Qt::Uninitialized);
    const UChar *src = reinterpret_cast<const UChar *>(text.utf16());
    int32_t n = ucol_getSortKey(col, src, int32_t(text.size()), reinterpret_cast<uint8_t *>(key.data()),
                                int32_t(key.size()));
    if (n > key.size()) {
        key.resize(n);
        n = ucol_getSortKey(col, src, int32_t(text.size()), reinterpret_cast<uint8_t *>(key.data()), n);
    }
    key.truncate(n > 0 ? n - 1 : 0);  // drop the terminating zero
    return key;
}

// Bytes of the common length decide first; when one key is a prefix of the other, the shorter
// sorts first.
int CompareSortKeys(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

QString MapString(QStringView text, int flags)
{
    ThreadLocale &l = Local();
    QString s = text.toString();
    // ASCII text has no marks, no full-width forms and no kana: only the mapping to full width
    // changes it (and then it is ASCII no more).
    bool ascii = std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if ((flags & MapRemoveNonSpace) && !ascii)
        s = Transliterate(l.Get(ThreadLocale::NonSpacing), s);
    // Once widened, the text is taken as no longer ASCII, so the later steps run.
    if (flags & MapFullWidth) {
        s = Transliterate(l.Get(ThreadLocale::ToFull), s);
        ascii = false;
    }
    if ((flags & MapHalfWidth) && !ascii)
        s = Transliterate(l.Get(ThreadLocale::ToHalf), s);
    if ((flags & MapKatakana) && !ascii)
        s = Transliterate(l.Get(ThreadLocale::ToKatakana), s);
    if ((flags & MapHiragana) && !ascii)
        s = Transliterate(l.Get(ThreadLocale::ToHiragana), s);
    // Upper runs before lower, so with both flags the result is lower case.
    if (flags & MapUpperCase)
        s = UpperUnits(s);
    if (flags & MapLowerCase)
        s = LowerUnits(s);
    return s;
}

} // namespace platform
