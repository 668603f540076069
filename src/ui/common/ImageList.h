#pragma once
// The shared list of 42 small images used by commands, tree nodes and list items. The
// pictures are drawn by this program (vector shapes on a 16-unit grid), so they stay sharp at
// every size.
#include <QIcon>

inline constexpr int kImageCount = 42;

// The image at `index` (0..41); a null icon for any other index.
[[nodiscard]] QIcon SharedImage(int index);
