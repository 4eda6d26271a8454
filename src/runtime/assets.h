// Catalogues of sprites and sounds. Game code names assets; the catalogue gives
// the facts the simulation needs (sizes, origins, masks, lengths) and the
// painter or synthesiser that the platform uses to make them.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

// An RGBA pixel buffer a painter draws one sprite frame into.
struct Canvas {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xAABBGGRR
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, 0) {}
  void set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
};

using SpritePainter = std::function<void(Canvas&, int frame)>;

// One convex piece of a sprite's exact mask: its corners in image pixels, in
// order around the piece, all inside the collision box.
using MaskPiece = std::vector<std::array<double, 2>>;

struct SpriteDef {
  std::string name;
  int width = 32, height = 32;
  double origin_x = 0, origin_y = 0;
  int frames = 1;
  // Collision box relative to the top-left of the image, inclusive-exclusive.
  double bbox_left = 0, bbox_top = 0, bbox_right = 32, bbox_bottom = 32;
  // The exact touch area, when the picture does not fill its box (a row of
  // spike teeth): two entities meet only where their boxes overlap and, for
  // a sprite with a shape, where one of its pieces does too. Empty: the box
  // is the mask. The shape scales and flips with the box.
  std::vector<MaskPiece> shape;
  SpritePainter painter;  // empty: the platform draws a generic glow
};

// Registers or replaces a sprite by name; returns its index.
int add_sprite(SpriteDef def);
// Rises each time a sprite is added or replaced (what caches of boxes check).
uint64_t sprite_catalogue_version();
// Registers or replaces a sprite masked by its whole image, with its origin
// at (ox, oy); returns its index. Most kinds' sprites are declared this way.
int declare_sprite(std::string_view name, int w, int h, double ox, double oy, int frames = 1);
// Index of a sprite by name, -1 if none.
int sprite_index(std::string_view name);
const SpriteDef* sprite_def(int index);
const std::vector<SpriteDef>& all_sprites();

// A thread that paints sprites or synthesises sounds it may no longer need
// (a worker, when the game quits) names a flag here; painters and
// synthesisers poll asset_work_abandoned() between strokes and notes and
// return early once it is set, and what they made then is thrown away.
// Per thread: others are unaffected.
void set_abandon_flag(const std::atomic<bool>* flag);
bool asset_work_abandoned();
// Sets the painter of an already registered sprite (the art catalogue paints
// sprites that game code declared); returns false if the name is unknown.
bool set_sprite_painter(std::string_view name, SpritePainter p);

// Mono float samples at 44100 Hz.
using SoundSynth = std::function<std::vector<float>()>;



struct SoundDef {
  std::string name;
  int number = -1;        // sound number (tracks: 23, 24, 25)
  double seconds = 0.5;   // length, for the frame-based playing model
  bool music = false;
  SoundSynth synth;
};

int add_sound(SoundDef def);
int sound_index(std::string_view name);
const SoundDef* sound_def(int index);
const SoundDef* sound_by_number(int number);
const std::vector<SoundDef>& all_sounds();

}  // namespace zt
