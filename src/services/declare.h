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
  zt::declare_sprite(name, w, h, ox, oy, frames);
}

}  // namespace zt::services
