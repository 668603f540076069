#pragma once
// How a saved connection's colour and label are shown: on its tree node, as a band over the
// windows that run on it, and beside the SQL editor.
#include "config/ConnectionSettings.h"

#include <QColor>
#include <QString>

class QLabel;

// The connection's colour; invalid when it has none (or the stored text is not a colour).
[[nodiscard]] QColor ConnectionColour(const ConnectionSettings& settings);

// "name", then the label, and what guards it ("read-only", "protected") in the interface language.
[[nodiscard]] QString ConnectionMarkText(const QString& name, const ConnectionSettings& settings);

// Shows the mark on a label: its text, the colour as background with a readable text colour,
// hidden when `hideWhenPlain` and the connection has no colour, label or guard.
void ShowConnectionMark(QLabel* label, const QString& text, const ConnectionSettings& settings, bool hideWhenPlain);
