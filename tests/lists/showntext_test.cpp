/*
 * Checks that ShownText leaves a text of exactly kShownTextLimit units unchanged and cuts a longer
 * one down to the limit. The cut keeps both ends of the text, joined by an ellipsis, and never
 * leaves half of a surrogate pair.
 */
#include "lists/showntext.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, LongTextsKeepTheirBothEndsWithinTheLimit)
{
    const QString shortText(kShownTextLimit, u'a');
    EXPECT_EQ(ShownText(shortText), shortText);

    // 17 << 20 is 17,825,792 units, far past the limit, so only the two ends can survive.
    const QString path = QStringLiteral("/m/") + QString(17 << 20, u'x') + QStringLiteral("/曲.mp3");
    const QString shown = ShownText(path);
    EXPECT_EQ(shown.size(), kShownTextLimit);
    EXPECT_TRUE(shown.startsWith(u"/m/xxx"));
    EXPECT_TRUE(shown.endsWith(u"xxx/曲.mp3"));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));

    // No surrogate pair is cut, wherever the cut falls.
    const QString notes = QString::fromUcs4(U"\U0001F3B5").repeated(kShownTextLimit);
    // Each note is two code units, so an extra unit at the front or the back moves the cut from
    // one half of a pair to the other; all three texts must still come out whole.
    for (const QString &text : {notes, QStringLiteral("a") + notes, notes + QStringLiteral("a")}) {
        const QString s = ShownText(text);
        EXPECT_LE(s.size(), kShownTextLimit);
        EXPECT_FALSE(s.isEmpty());
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i].isHighSurrogate()) {
                EXPECT_TRUE(i + 1 < s.size() && s[i + 1].isLowSurrogate()) << i;
            }
            if (s[i].isLowSurrogate()) {
                EXPECT_TRUE(i > 0 && s[i - 1].isHighSurrogate()) << i;
            }
        }
    }
}

} // namespace
