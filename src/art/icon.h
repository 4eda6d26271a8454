// The game's icon: the glowing byte leaping along its trail, on a dark
// rounded tile. Painted at any size; the window icon and the desktop icons
// of every size come from it.
#pragma once
#include "runtime/assets.h"

namespace zt::art {

Canvas paint_icon(int size);

}  // namespace zt::art
