#pragma once
// The product's band for dialogs: a blue gradient with the emblem (a database drum) and the
// product's name at the top (down to y 124); callers may draw their own content below.
#include <QPixmap>

// `width` at least 120 pixels.
[[nodiscard]] QPixmap ProductBand(int width, int height);
