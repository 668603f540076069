/*
 * Turns a connection's stored settings into what marks it on screen: a colour, the name with its
 * label and guards appended, and a styled label showing both.
 */
#include "common/ConnectionMarks.h"

#include "lang/LanguageText.h"

#include <QLabel>

QColor ConnectionColour(const ConnectionSettings& settings)
{
    const QColor colour = QColor::fromString(settings.colour.trimmed());
    return colour.isValid() ? colour : QColor();
}

QString ConnectionMarkText(const QString& name, const ConnectionSettings& settings)
{
    QStringList parts;
    if (!settings.label.trimmed().isEmpty())
        parts << settings.label.trimmed();
    if (settings.readOnly)
        parts << OwnText("read-only", "只读");
    if (settings.isProtected())
        parts << OwnText("protected", "受保护");
    // Example: name "prod", label " Live " and read-only give "prod [Live, read-only]"; with no
    // label or guard the name comes back unchanged.
    return parts.isEmpty() ? name : QStringLiteral("%1 [%2]").arg(name, parts.join(QStringLiteral(", ")));
}

void ShowConnectionMark(QLabel* label, const QString& text, const ConnectionSettings& settings, bool hideWhenPlain)
{
    const QColor colour = ConnectionColour(settings);
    const bool plain = !colour.isValid() && settings.label.trimmed().isEmpty() && !settings.readOnly
                       && !settings.isProtected();
    label->setText(text);
    label->setVisible(!(hideWhenPlain && plain));
    if (colour.isValid()) {
        // Colours with HSL lightness above 140 of 255 get black text, darker ones white; the style
        // sheet is replaced on every call, so removing a colour also clears the old background.
        const QColor ink = colour.lightness() > 140 ? QColor(Qt::black) : QColor(Qt::white);
        label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 2px 6px; font-weight: bold; }")
                                 .arg(colour.name(), ink.name()));
    } else {
        label->setStyleSheet(QStringLiteral("QLabel { padding: 2px 6px; }"));
    }
}
