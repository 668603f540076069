#pragma once
// The widths of many short texts in one font, quickly: the advance of each printable ASCII
// character is measured once and a text of them is the sum (kerning aside, under a pixel on
// grid texts); a text with any other character is measured whole. A grid measures hundreds of
// texts for a page, and each measured whole is shaped first.
#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>

class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    [[nodiscard]] const QFont& font() const { return m_font; }
    [[nodiscard]] const QFontMetricsF& metrics() const { return m_metrics; }
    [[nodiscard]] qreal of(const QString& text);

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    std::array<qreal, 0x7F - 0x20> m_ascii;   // advances of ' '..'~', negative until measured
};
