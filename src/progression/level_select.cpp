/*
 * Draws the level select's caption and runs its buttons, from stored unlock marker to scene
 * change. A locked button copies its marker text into the shared game state on creation; its frame
 * step compares that copy with the expected marker and sets the flag its input step obeys. A
 * separate scan reads the same keys straight from the save.
 */
#include "progression/level_select.h"
#include "frontend/hover_button.h"
#include "progression/unlock.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

void level_please::on_draw() {
  World& w = *world;
  w.set_font("fnt_title");
  w.set_colour(c_white);
  w.set_alpha(1);
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.draw_text(w.view.width / 2, w.view.y + 32, "Please Choose a level");
}

// The level buttons keep their own frame (the level's picture), so the hover
// step leaves the frame alone and only plays the entry sound.
constexpr int kKeepFrame = -1;

void level_one_button::on_create() {
  play = 1;
  anim_speed = 0;
  frame = 0;
}

void level_one_button::on_frame() { hover_step(*this, play, kKeepFrame); }

void level_one_button::on_input() {
  if (world->pointer_pressed_on(*this)) world->goto_scene("level_one");
}

void locked_level_button::on_create() {
  play = 1;
  anim_speed = 0;
  // Stays 0 until the first frame step, so a press before that is refused.
  unlocked = 0;
  IniHandle save(*world, save_files::kSave);
  G().L(level_) = save.read_text(unlock_section, unlock_key_of(level_), "");
  save.close();
}

void locked_level_button::on_frame() {
  hover_step(*this, play, kKeepFrame);
  // Exact comparison: a marker in another letter case stays locked.
  if (G().L(level_) == marker_of(level_)) {
    set_sprite("spr_level");
    // Level two shows frame 1, level nine frame 8.
    frame = level_ - 1;
    unlocked = 1;
  } else {
    set_sprite("spr_level_locked");
    frame = 0;
    unlocked = 0;
  }
}

void locked_level_button::on_input() {
  World& w = *world;
  if (!w.pointer_pressed_on(*this)) return;
  if (unlocked == 1) {
    // With an empty scene name the press does nothing, not even the refusal sound.
    if (*scene_) w.goto_scene(scene_);
  } else {
    w.sound_play("snd_no_level");
  }
}

void level_select_back::on_press() { world->goto_scene("room_title_screen"); }

void title_continue::leave() { world->goto_scene("room_level_choose"); }

bool any_level_unlocked(World& w) {
  IniHandle save(w, save_files::kSave);
  bool any = false;
  // After the first match the short-circuit skips the remaining reads.
  for (int level = 2; level <= 9; ++level)
    any = any || save.read_text(unlock_section, unlock_key_of(level), "") == marker_of(level);
  save.close();
  return any;
}

}  // namespace zt
