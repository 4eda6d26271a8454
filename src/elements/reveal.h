// The proximity reveal: level elements fade in (and mostly grow, some spinning
// one full turn) while a member of the reference family comes near, and fade
// out the same way once it leaves. One profile per kind, all in one table
// below; each revealing kind calls reveal_step once from its frame handler.
#pragma once
#include "runtime/entity.h"

namespace zt {

struct RevealProfile {
  const char* reference = "master";  // kind or family measured to
  double radius = 192;               // pixels; both distance tests are strict
  double step = 0.1;                 // alpha change per frame
  bool scales = false;               // scale_x and scale_y follow alpha
  bool turns = false;                // direction turns 36 degrees per step
  bool angle_rule = false;           // angle := direction first, every frame
  bool heading_reset = false;        // direction := 0 while fully shown
  int frame_lo = -1, frame_hi = -1;  // frames a reveal picks among; -1: none
  bool picks_frame() const { return frame_lo >= 0; }
};

// The one table of every revealing kind.
namespace reveal {
//                                  reference  radius step  scales turns angle  reset  frames
inline constexpr RevealProfile spike          {"master", 300, 0.1, true,  true,  true,  false, 0, 5};
inline constexpr RevealProfile spike_down     {"master", 192, 0.1, true,  true,  true,  false, 0, 5};
inline constexpr RevealProfile obstancles     {"master", 302, 0.1, true,  true,  true,  true,  0, 5};
inline constexpr RevealProfile spikeindietro1 {"master", 300, 0.1, true,  true,  true,  false, 0, 5};
inline constexpr RevealProfile spike_move     {"master", 192, 0.1, true,  true,  false, false, 1, 6};
inline constexpr RevealProfile spike_move_fall{"master", 128, 0.1, true,  true,  false, false, 1, 6};
inline constexpr RevealProfile spike_fall     {"master", 128, 0.1, true,  false, false, false, 1, 6};
inline constexpr RevealProfile wall_fall      {"master", 192, 0.1, false, false, true,  true,  1, 6};
inline constexpr RevealProfile wall_move      {"master", 192, 0.2, false, false, false, false, 1, 6};
inline constexpr RevealProfile wall_move_new  {"master", 192, 0.2, false, false, false, false, 1, 6};
inline constexpr RevealProfile back           {"master", 192, 0.2, true,  false, false, true,  1, 6};
inline constexpr RevealProfile portal         {"master", 192, 0.1, true,  false, false, false, -1, -1};
inline constexpr RevealProfile checkpoint     {"master", 192, 0.1, true,  false, false, false, -1, -1};
// malrus copies its own `dir` into angle itself before calling reveal_step.
inline constexpr RevealProfile malrus         {"master", 128, 0.2, false, false, false, false, -1, -1};
inline constexpr RevealProfile title_wall_move{"title_player", 128, 0.2, false, false, false, false, 1, 6};
// The two gravity switches swap frames (frame_swap_step) and the body marker
// flares (near_effect_step); these profiles give their radius.
inline constexpr RevealProfile gravity_switch {"master", 128, 0.0, false, false, false, false, -1, -1};
inline constexpr RevealProfile object146      {"master", 128, 0.0, false, false, false, false, -1, -1};
inline constexpr RevealProfile dead_bodies    {"master", 192, 0.0, false, false, false, false, -1, -1};
}  // namespace reveal

// One frame of the reveal, with the entity's own `appear` and `image_choose`.
void reveal_step(Entity& e, const RevealProfile& p, int& appear, int& image_choose);

// The hidden state at creation: alpha 0, appear 0, image_choose 0, the scale
// 0 for kinds that scale (1 for the others).
void reveal_hide(Entity& e, const RevealProfile& p, int& appear, int& image_choose);

// Frame swap: appear follows the strict distance test; frame 0 while it is
// 1, frame 1 while it is 0. No fading, no scaling.
void frame_swap_step(Entity& e, const RevealProfile& p, int& appear);

// Near effect: appear follows the strict distance test; while it is 1 the
// entity makes a small white flare below the entities at its position.
void near_effect_step(Entity& e, const RevealProfile& p, int& appear);

}  // namespace zt
