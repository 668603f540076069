#pragma once
// How the four window styles look. Each style sets three look settings — the bars, the docking
// panels and the status bar — and each setting is realised by a style sheet of our own.
#include <QString>

class QWidget;

enum class BarLook { Flat, Xp, Office2003, Enhanced };
enum class DockLook { VisualStudio, Xp, Office2003, Standard };
enum class StatusLook { Flat, Xp, Office2003, Standard };

struct WindowLook {
    BarLook bars;
    DockLook docks;
    StatusLook status;
};

// The look of a stored style name ("Flat", "Xp", "Office", "Standard"); Office for any other.
[[nodiscard]] WindowLook LookForStyle(const QString& styleName);
[[nodiscard]] QString StyleSheetFor(const WindowLook& look);
// Puts the look on the window and everything in it.
void ApplyWindowLook(QWidget* window, const QString& styleName);
