// Small helpers for declaring this folder's kinds and sprites.
#pragma once
#include "runtime/assets.h"
#include "runtime/kinds.h"

namespace zt::services {

inline KindInfo kind_info(const char* name, const char* sprite = "", bool persistent = false) {
  KindInfo k;
  k.name = name;
  k.sprite = sprite;
  k.persistent = persistent;
  return k;
}

// A sprite with its origin at (ox, oy), masked by its whole image.
inline void declare_sprite(const char* name, int w, int h, int frames, double ox, double oy) {
  SpriteDef d;
  d.name = name;
  d.width = w;
  d.height = h;
  d.frames = frames;
  d.origin_x = ox;
  d.origin_y = oy;
  d.bbox_right = w;
  d.bbox_bottom = h;
  add_sprite(d);
}

}  // namespace zt::services
