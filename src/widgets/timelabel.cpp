#include "widgets/timelabel.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <optional>

namespace {

// What times are written with: digits, the separators of hours, minutes, seconds and fractions,
// the slash between position and length, a minus.
constexpr QStringView kTimeCharacters = u"0123456789:./-";

constexpr int kAlignment = Qt::AlignRight | Qt::AlignVCenter;

// Every ordered pair of the time's characters, side by side: shaped, it shows any kerning
// between two of them.
QString AllPairs()
{
    QString pairs;
    for (const QChar a : kTimeCharacters) {
        for (const QChar b : kTimeCharacters) {
            pairs += a;
            pairs += b;
        }
    }
    return pairs;
}

// The one glyph run of a text shaped in font as one line, if it came out as one run.
std::optional<QGlyphRun> ShapedRun(const QString &text, const QFont &font, qreal *ascent = nullptr,
                                   qreal *height = nullptr)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (!line.isValid() || runs.size() != 1 || runs.front().glyphIndexes().size() != text.size())
        return std::nullopt;
    if (ascent)
        *ascent = line.ascent();
    if (height)
        *height = line.height();
    return runs.front();
}

} // namespace

struct TMyTimeLabel::TGlyphs {
    bool usable = false; // each time character a glyph of one font, no kerning between them
    QRawFont raw;
    qreal ascent = 0;
    qreal height = 0;    // of the line: ascent and descent
    std::array<quint32, 128> glyph{};  // by character; 0: not a time character
    std::array<qreal, 128> advance{};
    // The row the label's own drawing puts the baseline on, in a contents area of areaSize.
    QSize areaSize;
    qreal ratio = 0;
    std::optional<qreal> baseline;

    QGlyphRun Run(QStringView text, qreal *width) const;
    void Calibrate(const QFont &font, const QSize &area, qreal devicePixelRatio);
};

QGlyphRun TMyTimeLabel::TGlyphs::Run(QStringView text, qreal *width) const
{
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    for (const QChar c : text) {
        indexes.append(glyph[c.unicode()]);
        positions.append(QPointF(x, 0));
        x += advance[c.unicode()];
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    *width = x;
    return run;
}

// Draws the time's characters as the label would and from the glyphs, with the baseline on the
// row below and above the exact centre's; the row whose picture is the label's own is kept. The
// label rounds the centred line's position in ways of its own, and only drawing tells them.
void TMyTimeLabel::TGlyphs::Calibrate(const QFont &font, const QSize &area, qreal devicePixelRatio)
{
    areaSize = area;
    ratio = devicePixelRatio;
    baseline.reset();
    if (area.isEmpty())
        return;
    const QString sample = kTimeCharacters.toString();
    const auto picture = [&](const auto &paint) {
        QImage image((QSizeF(area) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setFont(font);
        paint(painter);
        return image;
    };
    const QImage label = picture([&](QPainter &p) {
        p.drawText(QRect(QPoint(0, 0), area), kAlignment | Qt::TextForceLeftToRight, sample);
    });
    qreal width = 0;
    const QGlyphRun run = Run(sample, &width);
    const qreal centre = (area.height() - height) / 2 + ascent;
    for (const qreal row : {std::floor(centre), std::ceil(centre)}) {
        const QPointF origin(area.width() - width, row);
        if (picture([&](QPainter &p) { p.drawGlyphRun(origin, run); }) == label) {
            baseline = row;
            return;
        }
    }
}

TMyTimeLabel::TMyTimeLabel(QWidget *parent) : QLabel(parent) {}

TMyTimeLabel::~TMyTimeLabel() = default;

QRect TMyTimeLabel::TextArea() const { return contentsRect().adjusted(margin(), margin(), -margin(), -margin()); }

const TMyTimeLabel::TGlyphs &TMyTimeLabel::Glyphs() const
{
    if (!m_glyphs) {  // made again when the font changes
        auto glyphs = std::make_unique<TGlyphs>();
        // Shaped as a text is: the font the text would be drawn in, fallbacks included.
        const QString sample = kTimeCharacters.toString();
        const std::optional<QGlyphRun> run = ShapedRun(sample, font(), &glyphs->ascent, &glyphs->height);
        const QString all = AllPairs();
        const std::optional<QGlyphRun> pairs = ShapedRun(all, font());
        if (run && pairs && pairs->rawFont() == run->rawFont()) {
            glyphs->raw = run->rawFont();
            const QList<quint32> indexes = run->glyphIndexes();
            const QList<QPointF> advances = glyphs->raw.advancesForGlyphIndexes(indexes);
            bool usable = advances.size() == indexes.size();
            for (qsizetype i = 0; usable && i < indexes.size(); ++i) {
                const char16_t c = sample[i].unicode();
                usable = indexes[i] != 0;
                glyphs->glyph[c] = indexes[i];
                glyphs->advance[c] = advances[i].x();
            }
            // Each character set after the one before by its own advance alone.
            const QList<QPointF> positions = pairs->positions();
            qreal x = positions.isEmpty() ? 0 : positions.front().x();
            for (qsizetype i = 0; usable && i < positions.size(); ++i) {
                usable = std::abs(positions[i].x() - x) < 1.0 / 128;
                x += glyphs->advance[all[i].unicode()];
            }
            glyphs->usable = usable;
        }
        m_glyphs = std::move(glyphs);
    }
    const QSize area = TextArea().size();
    const qreal ratio = devicePixelRatioF();
    if (m_glyphs->usable && (m_glyphs->areaSize != area || m_glyphs->ratio != ratio))
        m_glyphs->Calibrate(font(), area, ratio);
    return *m_glyphs;
}

const TMyTimeLabel::TGlyphs *TMyTimeLabel::GlyphsForText(const QString &shown) const
{
    if (shown.isEmpty() || !isEnabled() || frameWidth() != 0 || textFormat() == Qt::RichText ||
        layoutDirection() != Qt::LeftToRight || alignment() != kAlignment)
        return nullptr;
    const TGlyphs &glyphs = Glyphs();
    if (!glyphs.usable || !glyphs.baseline)
        return nullptr;
    for (const QChar c : shown) {
        if (c.unicode() >= glyphs.glyph.size() || glyphs.glyph[c.unicode()] == 0)
            return nullptr;
    }
    return &glyphs;
}

bool TMyTimeLabel::DrawsFromGlyphs() const { return GlyphsForText(text()) != nullptr; }

void TMyTimeLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = text();
    const TGlyphs *glyphs = GlyphsForText(shown);
    if (!glyphs) {
        QLabel::paintEvent(event);
        return;
    }
    qreal width = 0;
    const QGlyphRun run = glyphs->Run(shown, &width);
    const QRect area = TextArea();
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), 0));
    painter.drawGlyphRun(QPointF(area.x() + area.width() - width, area.y() + *glyphs->baseline), run);
}

void TMyTimeLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_glyphs.reset();
    QLabel::changeEvent(event);
}
