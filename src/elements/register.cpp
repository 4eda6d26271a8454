// The level elements: their kinds and the sprites they collide with.
#include <cmath>
#include "runtime/det_math.h"
#include "elements/hazards.h"
#include "elements/shooters.h"
#include "elements/switches.h"
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "runtime/world.h"
#include "state/game.h"
#include "state/roles.h"
#include "state/subsystems.h"

namespace zt {

namespace {

// A square sprite of `size` pixels whose mask is the whole image.
void square(const char* name, int size, double ox, double oy, int frames) {
  add_sprite({.name = name, .width = size, .height = size, .origin_x = ox, .origin_y = oy,
              .frames = frames, .bbox_left = 0, .bbox_top = 0, .bbox_right = double(size),
              .bbox_bottom = double(size)});
}

// How far a tooth's tip stops short of the far edge of its box. A byte
// jumping from the floor clears a tip this low with a well-timed click or
// touch jump; the teeth still fill most of the square they stand in.
constexpr double kTipInset = 4;

// The touch area of a row of spike teeth across x 0..w of the image: `teeth`
// triangles side by side whose bases lie on the line `base` and whose tips
// reach `tip`. The teeth meet at their bases and the outer ones end on the
// box's sides, so along the base line the row is as wide as its box. Each
// tooth lists base, tip, base: the painter draws these same triangles.
std::vector<MaskPiece> teeth(double w, int count, double base, double tip) {
  std::vector<MaskPiece> out;
  const double tw = w / count;
  for (int i = 0; i < count; ++i)
    out.push_back({{i * tw, base}, {(i + 0.5) * tw, tip}, {(i + 1) * tw, base}});
  return out;
}

// A 32-pixel hazard whose mask is its teeth: tips up (bases on the box's
// bottom) or down (bases on its top), the box spanning top..bottom, the tips
// inset from the picture's edge.
void spiked(const char* name, double ox, double oy, int frames, bool up, double top = 0, double bottom = 32) {
  add_sprite({.name = name, .width = 32, .height = 32, .origin_x = ox, .origin_y = oy, .frames = frames,
              .bbox_left = 0, .bbox_top = top, .bbox_right = 32, .bbox_bottom = bottom,
              .shape = up ? teeth(32, 2, bottom, kTipInset) : teeth(32, 2, top, 32 - kTipInset)});
}

// A round shot of `size` pixels whose mask is the octagon in its circle.
void round_shot(const char* name, int size) {
  const double r = size / 2.0;
  MaskPiece oct;
  for (int i = 0; i < 8; ++i) {
    const double a = (i + 0.5) * 3.14159265358979323846 / 4;
    oct.push_back({r + r * det::cos(a), r + r * det::sin(a)});
  }
  add_sprite({.name = name, .width = size, .height = size, .origin_x = r, .origin_y = r, .frames = 1,
              .bbox_left = 0, .bbox_top = 0, .bbox_right = double(size), .bbox_bottom = double(size),
              .shape = {oct}});
}

void declare_sprites() {
  // Standing spikes spin about their centre.
  spiked("spr_spike", 16, 16, 6, true);
  spiked("spr_spike_down", 16, 16, 6, false);
  spiked("spr_obstancles", 16, 16, 6, true);
  square("spr_spikeindietro1", 32, 16, 16, 6);
  // The floor patroller stands on its origin and the ceiling ones hang from
  // it: the picture grows out of the floor or ceiling as it shows. Their
  // teeth point away from the surface they keep to.
  spiked("spr_spike_move", 16, 32, 7, true);
  spiked("spr_spike_move_fall", 16, 0, 7, false);
  spiked("spr_spike_fall", 16, 0, 7, false);
  // Wall pieces sit on the grid by their top-left corner.
  square("spr_cut_wall", 32, 0, 0, 6);
  square("spr_wall_fall", 32, 0, 0, 7);
  square("spr_wall_move", 32, 0, 0, 7);
  square("spr_wall_move_new", 32, 0, 0, 7);
  square("spr_barrier", 32, 0, 0, 1);
  square("spr_home", 32, 0, 0, 1);
  square("spr_black_block", 64, 0, 0, 1);
  // Shooters.
  square("spr_back", 32, 16, 16, roles::turret_frames);
  round_shot("spr_bullet", 8);
  square("spr_boss", 64, 32, 32, 1);
  round_shot("spr_boss_bullet", 12);
  // The shots' bodies as drawn, larger than their masks.
  square("spr_bullet_body", 24, 12, 12, 4);
  square("spr_boss_bullet_body", 32, 16, 16, 4);
  // Switches and markers.
  square("spr_gravity_switch", 32, 0, 0, 2);
  square("spr_object146", 32, 0, 0, 2);
  square("spr_inverteSX", 32, 0, 0, 1);
  square("spr_inverteDX", 32, 0, 0, 1);
  square("spr_portal", 32, 16, 16, 4);
  square("spr_rotate", 32, 16, 16, 1);
  // The two on-screen signs, placed by their top-left corner.
  add_sprite({.name = "spr_ritorna", .width = 340, .height = 64, .origin_x = 0, .origin_y = 0,
              .frames = 1, .bbox_left = 0, .bbox_top = 0, .bbox_right = 340, .bbox_bottom = 64});
  add_sprite({.name = "spr_ripartes", .width = 340, .height = 64, .origin_x = 0, .origin_y = 0,
              .frames = 1, .bbox_left = 0, .bbox_top = 0, .bbox_right = 340, .bbox_bottom = 64});
}

constexpr double kHazardDepth = 0;
// Shots draw above their trails (particles at depth -9).
constexpr double kShotDepth = -10;
constexpr double kWallDepth = 10;
constexpr double kSignDepth = -100;

}  // namespace

void register_elements_kinds() {
  Kinds& k = Kinds::get();
  if (k.find("spike")) return;
  declare_sprites();
  const char* player = roles::running_player;
  const char* wall = roles::main_wall;

  // Standing hazards: no touch handlers; the player's rules decide.
  k.add<spike>({.name = "spike", .sprite = "spr_spike", .depth = kHazardDepth});
  k.add<spike_down>({.name = "spike_down", .sprite = "spr_spike_down", .depth = kHazardDepth});
  k.add<obstancles>({.name = "obstancles", .sprite = "spr_obstancles", .depth = kHazardDepth});
  k.add<cut_wall>({.name = "cut_wall", .solid = true, .sprite = "spr_cut_wall", .depth = kWallDepth});

  // Moving and falling hazards.
  // The patrollers meet walls by their walking bodies, in their own end of frame.
  k.add<spike_move>({.name = "spike_move", .sprite = "spr_spike_move", .depth = kHazardDepth});
  k.add<spike_move_fall>({.name = "spike_move_fall", .sprite = "spr_spike_move_fall", .depth = kHazardDepth});
  k.add<spike_fall>(
      {.name = "spike_fall", .sprite = "spr_spike_fall", .depth = kHazardDepth, .touches = {player, wall}});
  k.add<wall_fall>({.name = "wall_fall", .solid = true, .sprite = "spr_wall_fall", .depth = kWallDepth});

  // Shooters. Both shots are in the family "shot", one deadly role.
  k.add<back>({.name = "back", .sprite = "spr_back", .depth = kHazardDepth});
  k.add<bullet>({.name = "bullet", .families = {"shot"}, .sprite = "spr_bullet", .depth = kShotDepth,
                 .touches = {roles::shot_stop}});
  k.add<boss>({.name = "boss", .sprite = "spr_boss", .depth = -50});
  k.add<boss_bullet>({.name = "boss_bullet", .families = {"shot"}, .sprite = "spr_boss_bullet",
                      .depth = kShotDepth});
  k.add<shot_remains>({.name = "shot_remains"});

  // Switches, signs and portals.
  k.add<gravity_switch>({.name = "gravity_switch", .sprite = "spr_gravity_switch", .touches = {player}});
  k.add<object146>({.name = "object146", .sprite = "spr_object146", .touches = {player}});
  k.add<inverteSX>({.name = "inverteSX", .sprite = "spr_inverteSX", .touches = {player}});
  k.add<inverteDX>({.name = "inverteDX", .sprite = "spr_inverteDX", .touches = {player}});
  k.add<spikeindietro1>(
      {.name = "spikeindietro1", .sprite = "spr_spikeindietro1", .depth = kHazardDepth, .touches = {player}});
  k.add<ritorna>({.name = "ritorna", .sprite = "spr_ritorna", .depth = kSignDepth});
  k.add<ripartes>({.name = "ripartes", .sprite = "spr_ripartes", .depth = kSignDepth});
  k.add<portal>({.name = "portal", .sprite = "spr_portal", .touches = {player, wall}});

  // Blocks and markers.
  k.add<wall_move>(
      {.name = "wall_move", .sprite = "spr_wall_move", .depth = kWallDepth, .touches = {player, roles::home_sending}});
  k.add<wall_move_new>({.name = "wall_move_new", .sprite = "spr_wall_move_new", .depth = kWallDepth, .touches = {wall}});
  k.add<rotate>({.name = "rotate", .sprite = "spr_rotate", .touches = {player}});
  k.add<black_block>({.name = "black_block", .sprite = "spr_black_block", .depth = kWallDepth});
  k.add<barrier>({.name = "barrier", .solid = true, .sprite = "spr_barrier", .depth = kWallDepth});
  k.add<home>({.name = "home", .sprite = "spr_home", .depth = kWallDepth});

  // The levels with portals give each placed portal its destination.
}

}  // namespace zt
