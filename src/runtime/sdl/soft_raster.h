// Our own software rasteriser: what the platform draws with when there is no
// graphics card (headless runs, screenshots, machines without a GPU).
// Sprites, text and lines come down to one operation, an image mapped onto
// the target by an affine transform and sampled at pixel centres (rows copied
// straight across in the common upright case); particles are opacity masks
// placed on whole pixels; the finished view is mixed between texels when it
// is scaled or turned onto the frame. No SDL here, so tests and benchmarks
// can drive it directly.
#pragma once
#include <cstdint>
#include <vector>

namespace zt::soft {

// Premultiplied 0xAARRGGBB pixels.
struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // Per row: the first column with anything in it, and one past the last
  // (first | end << 16), so upright draws skip clear margins. Empty: whole rows.
  std::vector<uint32_t> rows;
};
// Fills `rows` (the constructors below do it; call it after changing pixels).
void index_rows(Image& img);

// A white shape given by opacity alone (particles): a quarter of an image's
// memory, so a whole set of ready-turned shapes stays in the cache.
struct Mask {
  int w = 0, h = 0;
  int stride = 0;  // bytes a row: w + 3 clear ones, so rows can be read in fours
  std::vector<uint8_t> a;
  std::vector<uint32_t> rows;  // as Image::rows
};
Mask mask_of(const Image& img);  // its opacity
void index_rows(Mask& m);
// The mask turned about its centre by `degrees` (counter-clockwise on
// screen), on a square big enough for any turn, centred the same way.
Mask turned(const Mask& in, double degrees);

// Straight-alpha pixels to an image: 0xAABBGGRR (the painters' order) or
// 0xAARRGGBB (SDL's ARGB8888). `pitch` counts pixels.
Image from_abgr(const uint32_t* px, int w, int h, int pitch);
Image from_argb(const uint32_t* px, int w, int h, int pitch);
// The image at half size, each pixel the mean of four (text is rendered at
// twice its size; this is its sharp 1:1 copy).
Image half_size(const Image& in);

// An opaque 0xFFRRGGBB target with a clip rectangle.
struct Target {
  uint32_t* px = nullptr;
  int w = 0, h = 0, pitch = 0;  // pitch in pixels
  int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  Target() = default;
  Target(uint32_t* p, int w_, int h_, int pitch_) : px(p), w(w_), h(h_), pitch(pitch_), cx1(w_), cy1(h_) {}
  void clip(int x, int y, int cw, int ch);  // within the target
  void unclip() { cx0 = cy0 = 0, cx1 = w, cy1 = h; }
};

enum class Blend { Copy, Alpha, Add };

// Colour and opacity the image is multiplied by, 0..255 each.
struct Tint {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool plain() const { return (r & g & b & a) == 255; }
};

// Where image pixel (u, v) of the source cell lands on the target:
// x = ox + u * ux + v * vx, y = oy + u * uy + v * vy.
struct Affine {
  double ox = 0, oy = 0, ux = 1, uy = 0, vx = 0, vy = 1;
};

// Axes scaled by (kx, ky) (a negative scale mirrors) and turned by
// `degrees`, counter-clockwise on screen, exactly upright at 0; the origin is
// left at (0, 0).
Affine turn_scale(double kx, double ky, double degrees);
// Moves `m` so that image point (u, v) lands on target point (x, y).
void pin(Affine& m, double u, double v, double x, double y);

struct Cell {
  int x = 0, y = 0, w = 0, h = 0;  // the part of the image drawn
};

void clear(Target& t, uint32_t rgb);
// Pixels whose centres fall inside [x0, x1) x [y0, y1), blended.
void fill_rect(Target& t, double x0, double y0, double x1, double y1, Tint c);
// The cell of `img` placed by `m`, nearest texel at each pixel centre.
void draw_image(Target& t, const Image& img, Cell cell, const Affine& m, Tint tint, Blend blend);
// An opaque image placed by `m`, each pixel mixed from the four texels
// around its point (the whole view scaled or turned onto the frame).
// Upright (scaled, not turned) it mixes across, then down: the same picture
// within a level or two of 255 a channel, in about half the time.
void copy_smooth(Target& t, const Image& img, const Affine& m);
// The same, every pixel mixed from its four texels at once whatever `m` is
// (the turned path; tests and benchmarks hold the upright one against it).
void copy_smooth_mapped(Target& t, const Image& img, const Affine& m);
// The mask with its top left corner on pixel (x, y), tinted; Alpha or Add.
void draw_mask(Target& t, const Mask& m, int x, int y, Tint tint, Blend blend);
// A solid w x h rectangle placed by `m` (thick lines, turned boxes).
void fill_quad(Target& t, double w, double h, const Affine& m, Tint c);

}  // namespace zt::soft
