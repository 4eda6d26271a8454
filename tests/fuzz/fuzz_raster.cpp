// Fuzzes the software rasteriser with any numbers: transforms (not a number,
// infinite, huge, flat), cells partly or wholly outside the image, clips,
// tints and blends. Nothing may read or write outside the image or target.
#include <cstdint>
#include <cstring>
#include <vector>
#include "runtime/sdl/soft_raster.h"

using namespace zt::soft;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double f[8];
  if (size < sizeof f + 16) return 0;
  std::memcpy(f, data, sizeof f);
  data += sizeof f, size -= sizeof f;
  int tw = 1 + data[0] % 64, th = 1 + data[1] % 64, iw = 1 + data[2] % 40, ih = 1 + data[3] % 40;
  Cell cell{data[4] % 50 - 5, data[5] % 50 - 5, data[6] % 50, data[7] % 50};
  Blend blend = static_cast<Blend>(data[8] % 3);
  Tint tint{data[9], data[10], data[11], data[12]};
  int what = data[13] % 5, clip_x = data[14] % 70 - 3, clip_y = data[15] % 70 - 3;
  data += 16, size -= 16;
  std::vector<uint32_t> px(static_cast<size_t>(iw) * ih, 0xFFFFFFFFu);
  for (size_t i = 0; i < px.size() && size; ++i) px[i] = data[i % size] * 0x01010101u;
  Image img = from_argb(px.data(), iw, ih, iw);
  std::vector<uint32_t> frame(static_cast<size_t>(tw) * th, 0xFF000000u);
  Target t(frame.data(), tw, th, tw);
  t.clip(clip_x, clip_y, tw, th);
  Affine m{f[0], f[1], f[2], f[3], f[4], f[5]};
  switch (what) {
    case 0: draw_image(t, img, cell, m, tint, blend); break;
    case 1: fill_quad(t, f[6], f[7], m, tint); break;
    case 2: fill_rect(t, f[0], f[1], f[6], f[7], tint); break;
    case 3: copy_smooth(t, img, m); break;
    default: draw_mask(t, turned(mask_of(img), f[6]), cell.x, cell.y, tint, blend == Blend::Copy ? Blend::Add : blend); break;
  }
  return 0;
}
