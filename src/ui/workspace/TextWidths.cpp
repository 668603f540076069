/*
 * Sums cached advances of printable ASCII characters and measures any other text whole.
 */
#include "workspace/TextWidths.h"

TextWidths::TextWidths(const QFont& font) : m_font(font), m_metrics(font)
{
    m_ascii.fill(-1);
}

qreal TextWidths::of(const QString& text)
{
    qreal width = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // One character outside 0x20–0x7E makes the whole text be measured at once.
        if (u < 0x20 || u >= 0x7F)
            return m_metrics.horizontalAdvance(text);
        qreal& advance = m_ascii[u - 0x20];
        if (advance < 0)
            advance = m_metrics.horizontalAdvance(ch);
        width += advance;
    }
    return width;
}
