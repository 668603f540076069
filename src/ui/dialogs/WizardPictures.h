#pragma once
// The connection wizard's left band (the product's emblem and name above the twelve database
// type names, 14 pixels apart) and its arrow marker, drawn by the program.
#include <QPixmap>

[[nodiscard]] QPixmap WizardBandPicture();    // 178 x 425
[[nodiscard]] QPixmap WizardMarkerPicture();  // 9 x 11
