// An entity's collision box from its mask's picture, for code that has the
// picture at hand already (the index and the touch test look it up once).
#pragma once
#include <utility>
#include "runtime/assets.h"
#include "runtime/entity.h"

namespace zt {

// The picture whose box the entity collides with, or null: no mask.
inline const SpriteDef* mask_sprite(const Entity& e, const std::vector<SpriteDef>& defs) {
  const int i = e.mask >= 0 ? e.mask : e.sprite;
  return i >= 0 && static_cast<size_t>(i) < defs.size() ? &defs[static_cast<size_t>(i)] : nullptr;
}

// The box of mask `d`, scaled as the entity is, with the origin at (px, py).
// A scale-0 mask counts as its origin point.
inline Entity::Box mask_box(const SpriteDef& d, const Entity& e, double px, double py) {
  double l = (d.bbox_left - d.origin_x) * e.scale_x;
  double r = (d.bbox_right - d.origin_x) * e.scale_x;
  double t = (d.bbox_top - d.origin_y) * e.scale_y;
  double b = (d.bbox_bottom - d.origin_y) * e.scale_y;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return {px + l, py + t, px + r, py + b};
}

}  // namespace zt
