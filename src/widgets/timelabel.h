#pragma once
// The player's time display: a label whose text changes every few hundredths of a second while a
// film plays. A label lays its text out and shapes it at every paint, and that was the larger part
// of the window thread's work while playing. This one shapes the characters a time is written
// with once for its font, and draws a text made of them only from those glyphs, right-aligned and
// centred as the label aligns it, pixel for pixel the label's picture. Any other text, a disabled
// label, and a font that kerns between those characters, it draws as a label does.

#include <QLabel>

#include <memory>

class TMyTimeLabel : public QLabel {
public:
    explicit TMyTimeLabel(QWidget *parent = nullptr);
    ~TMyTimeLabel() override;

    // Whether the text shown now is drawn from the shaped glyphs (for tests).
    bool DrawsFromGlyphs() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct TGlyphs;
    // The glyphs for the font, set for the text area's size.
    const TGlyphs &Glyphs() const;
    // Those glyphs when they draw shown; none when the label draws it itself.
    const TGlyphs *GlyphsForText(const QString &shown) const;
    QRect TextArea() const;
    mutable std::unique_ptr<TGlyphs> m_glyphs;  // for the current font (dropped when it changes)
};
