/*
 * Shortens an over-long text to its head and tail around an ellipsis, without splitting a
 * surrogate pair.
 */
#include "lists/showntext.h"

QString ShownText(QStringView text)
{
    if (text.size() <= kShownTextLimit)
        return text.toString();
    // With 2000: head 999, tail 1000, plus the ellipsis.
    qsizetype head = (kShownTextLimit - 1) / 2;
    qsizetype tail = kShownTextLimit - 1 - head;
    if (QChar::isHighSurrogate(text[head - 1].unicode()))
        --head;
    if (QChar::isLowSurrogate(text[text.size() - tail].unicode()))
        --tail;
    QString shown;
    shown.reserve(head + 1 + tail);
    shown.append(text.first(head)).append(QChar(0x2026)).append(text.last(tail));
    return shown;
}
