// The sprite side of the art catalogue.
#pragma once
#include <string>
#include "runtime/assets.h"

namespace zt::art {

// The painter our look gives a sprite of this name and frame count.
SpritePainter painter_for(const std::string& name, int frames);
// Declares the sprites that scenes and menus name but no kind declares.
void declare_named_sprites();
// Gives every declared sprite without a painter its painter (and declares
// the colour-safe copies of the hazards' sprites first).
void paint_all_sprites();
// The colour-safe copies: one per hazard sprite, named by safe_hazard_name.
void declare_safe_hazards();
std::string safe_hazard_name(const std::string& sprite);

}  // namespace zt::art
