#include "story/skip.h"
#include <algorithm>
#include <cmath>
#include "runtime/world.h"

namespace zt {

int skip_hold_frames(const World& w) { return std::max(1, static_cast<int>(std::lround(w.frame_rate * 1.5))); }

int story_skip::hold_frames() const { return skip_hold_frames(*world); }

void story_skip::on_frame() {
  World& w = *world;
  if (w.key_held(K_ENTER) || w.pad_held(PB_SOUTH)) {
    if (++held == hold_frames()) w.next_scene();
  } else {
    held = 0;
  }
}

void story_skip::on_overlay() { draw_skip_cue(*world, held, hold_frames()); }

void draw_skip_cue(World& w, int held, int hold) {
  const DrawState before = w.draw;
  const double gh = w.gui_h();
  // Lower left: the lower right holds the intro's continue cue.
  const double x = 16, y = gh - 20;
  w.set_font("fnt_text");
  w.set_halign(HAlign::Left);
  w.set_valign(VAlign::Middle);
  w.set_alpha(held > 0 ? 1 : 0.7);
  w.set_colour(12632256);
  w.draw_text(x, y, "Hold Enter (pad: A) to skip");
  if (held > 0) {
    // The bar fills as the hold goes on.
    const double full = 180, part = full * std::min(1.0, static_cast<double>(held) / hold);
    w.set_colour(0xFFE040);
    w.draw_rect(x, y + 12, x + part, y + 16);
  }
  w.draw = before;
}

void offer_story_skip(World& w) {
  IniHandle story(w, kStoryFile);
  const std::string scene = w.scene_name();
  if (story.read_number("seen", scene, 0) == 1) w.create<story_skip>(0, 0);
  else story.write_number("seen", scene, 1);
  story.close();
}

}  // namespace zt
