#include "widgets/timelabel.h"

#include "support/testapp.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>

#include <string>

#include <gtest/gtest.h>

namespace {

// Where two pictures differ: how many pixels, and the box around them.
std::string Difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return "sizes differ";
    QRect box;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels differ in %2,%3 %4x%5")
        .arg(count).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
}

// The label as the window sets it up, and the time display drawn from its glyphs, side by side:
// every pixel must be the same.
QImage Drawn(QLabel &label, const QFont &font, const QSize &size, const QString &text)
{
    label.setFont(font);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label.setFixedSize(size);
    label.setText(text);
    return label.grab().toImage();
}

TEST(TimeLabel, DrawsTimesAsTheLabelDoes)
{
    EnsureTestApp();
    QFont larger = QApplication::font();
    larger.setPointSizeF(larger.pointSizeF() * 1.7);
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFont fonts[] = {QApplication::font(), larger, bold, QFont(QStringLiteral("DejaVu Serif"), 11)};
    const QString texts[] = {QStringLiteral("00:01:23.456/00:05:00.000"), QStringLiteral("1:02:03.070/10:00:00.000"),
                             QStringLiteral("00:00/03:25"), QStringLiteral("-00:01"), QStringLiteral("11111/77777")};
    for (const QFont &font : fonts) {
        for (const QString &text : texts) {
            // As wide as the text, wider, and heights of both parities (the centring's halves).
            const int width = QFontMetrics(font).horizontalAdvance(text);
            const int height = QFontMetrics(font).height();
            for (const QSize size : {QSize(width, height), QSize(width + 37, height + 7), QSize(width + 4, height + 8)}) {
                QLabel plain;
                TMyTimeLabel time;
                const QImage expected = Drawn(plain, font, size, text);
                const QImage actual = Drawn(time, font, size, text);
                EXPECT_TRUE(time.DrawsFromGlyphs()) << text.toStdString() << " in " << font.toString().toStdString();
                EXPECT_EQ(Difference(actual, expected), "") << text.toStdString() << " in " << font.toString().toStdString() << " at "
                                            << size.width() << "x" << size.height();
            }
        }
    }
}

TEST(TimeLabel, LeavesOtherTextsToTheLabel)
{
    EnsureTestApp();
    TMyTimeLabel time;
    time.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const struct {
        QString text;
        bool fromGlyphs;
    } cases[] = {
        {QStringLiteral("00:01/00:02"), true},
        {QString(), false},
        {QStringLiteral("再生中 00:01"), false},
        {QStringLiteral("<b>00:01</b>"), false},
        {QStringLiteral("00:01 "), false},  // a space is not among the time's characters
    };
    for (const auto &c : cases) {
        time.setText(c.text);
        EXPECT_EQ(time.DrawsFromGlyphs(), c.fromGlyphs) << c.text.toStdString();
    }
    time.setText(QStringLiteral("00:01/00:02"));
    time.setEnabled(false);  // greyed out as the label greys it
    EXPECT_FALSE(time.DrawsFromGlyphs());
}

} // namespace
