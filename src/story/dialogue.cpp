#include "story/dialogue.h"
#include <cmath>
#include <set>
#include <string>
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/roles.h"
#include "story/skip.h"

namespace zt {

namespace {
// The panel is frame 1 of spr_text, drawn with its corner at the controller.
constexpr int kPanelFrame = 1;
// Lines begin this far right of the controller.
constexpr double kLineOffset = 32;

// The dialogues finished in the visit of `level`, by kind.
struct FinishedDialogues {
  std::string level;
  std::set<std::string> kinds;
};

FinishedDialogues& finished_in_visit(World& w) {
  FinishedDialogues& f = w.feature<FinishedDialogues>();
  if (f.level != w.scene_name()) {
    f.level = w.scene_name();
    f.kinds.clear();
  }
  return f;
}
}  // namespace

void install_dialogue_memory(World& w) {
  w.on_scene_entering.add([](World& world) {
    const std::string& name = world.scene_name();
    // The pause and rating scenes come back to the level by its snapshot.
    if (name == "rm_paused" || name == "rate") return;
    finished_in_visit(world);
  });
}

// ---- The shared controller ---------------------------------------------------------

void dialogue_controller::visit_fields(FieldVisitor& v) {
  v.field("paper_live", paper_live);
  v.field("can_next_text", can_next_text);
  v.field("color", color);
  tw.visit(v);
}

void dialogue_controller::on_create() {
  G().talking = 1;
  tw.padding = 16;
  tw.maxlength = world->view.width;
  tw.font = font_dialogue.name;
  tw.font_size = font_dialogue.size;
  tw.text.clear();
  tw.spd = 0;
  tw.text_length = 0;
  paper_live = 1;
  tw.text_alpha = 1;
  tw.print.clear();
  tw.time = 0;
  can_next_text = 0;
  const std::vector<DialogueLine> lines = script();
  if (lines.empty()) return;
  color = lines[0].color;
  say(lines[0]);
}

bool dialogue_controller::skippable() const { return finished_in_visit(*world).kinds.count(kind_name()) > 0; }

void dialogue_controller::finish() {
  finished_in_visit(*world).kinds.insert(kind_name());
  ending();
}

void dialogue_controller::on_overlay() {
  if (skippable()) draw_skip_cue(*world, skip_held_, skip_hold_frames(*world));
}

void dialogue_controller::on_input() {
  World& w = *world;
  if (skippable()) {
    if (!w.key_held(K_ENTER) && !w.pad_held(PB_SOUTH)) {
      skip_held_ = 0;
    } else if (++skip_held_ >= skip_hold_frames(w)) {
      finish();
      return;
    }
  }
  // Enter, the pad's south button, or a touch (a phone has no Enter).
  if (!world->key_pressed(K_ENTER) && !world->pad_pressed(PB_SOUTH) && !world->input.touch_pressed) return;
  if (can_next_text != 1) {
    // Finish the controller's own typewriter; nothing visible changes.
    tw.complete();
    return;
  }
  const std::vector<DialogueLine> lines = script();
  if (paper_live < static_cast<int>(lines.size())) {
    can_next_text = 0;
    tw.text_alpha = 1;
    tw.print.clear();
    tw.time = 0;
    ++paper_live;
    const DialogueLine& next = lines[static_cast<size_t>(paper_live - 1)];
    color = next.color;
    // Earlier lines stay in the scene but stop printing under the new one.
    for (text_box* box : world->all<text_box>()) box->covered = 1;
    say(next);
  } else {
    finish();
  }
}

void dialogue_controller::on_frame() {
  if (!follows_view()) return;
  G().talking = 1;
  if (can_next_text == 1) {
    if (!world->exists("text_next")) world->create<text_next>(x, y);
  } else {
    world->destroy_all("text_next");
  }
}

void dialogue_controller::on_end_frame() {
  if (!follows_view()) return;
  x = world->view.x;
  y = world->view.y;
}

void dialogue_controller::on_draw() {
  World& w = *world;
  if (follows_view()) w.draw_sprite("spr_text", kPanelFrame, x, y);
  if (flt(tw.time, tw.text_length)) {
    if (!w.sound_playing("snd_talk")) w.sound_play("snd_talk");
    can_next_text = 0;
    tw.time += tw.spd;
    tw.print = utf8_prefix(tw.text, static_cast<int>(std::floor(tw.time + kEpsilon)));
  } else {
    can_next_text = 1;
  }
  w.set_alpha(tw.text_alpha);
  w.set_font(tw.font);
  w.set_colour(static_cast<Colour>(color));
  w.set_halign(HAlign::Left);
  w.set_valign(VAlign::Top);
  w.draw_text_ext(x + tw.padding, y + tw.padding, tw.print, tw.font_size * 1.5, tw.maxlength);
  w.set_alpha(1);
  // A dialogue without the panel (the intro) shows no continue marker;
  // it still waits for Enter, so the same cue stands in the view's lower
  // right corner.
  if (!follows_view() && can_next_text == 1)
    w.draw_sprite("spr_text_next", static_cast<double>((w.scene_frame / 3) % 4), w.view.x + text_next::kPanelX,
                  w.view.y + w.view.height - 40);
}

void dialogue_controller::say(const DialogueLine& line) {
  if (text_box* box = show_text(*world, line.text, line.speed, x + kLineOffset, y))
    box->owner = static_cast<double>(id);
}

void dialogue_controller::on_destroy() {
  world->destroy_all("text_next");
  G().talking = 0;
  // The dialogue is over: its lines stay in the scene but are not drawn.
  for (text_box* box : world->all<text_box>())
    if (box->owner == static_cast<double>(id)) box->covered = 1;
}

// A scene left in the middle of a dialogue (quit, restart, next scene, pause)
// takes the dialogue with it: no later scene may inherit a frozen player or
// a held shake. A resumed pause brings the flag back from its snapshot.
void dialogue_controller::on_scene_end() { G().talking = 0; }

// ---- The four dialogues (their lines are in lines.cpp) ------------------------------

void text_title::on_destroy() {
  dialogue_controller::on_destroy();
  world->next_scene();
}

void text_title::ending() { destroy(); }

void story_text_one::ending() {
  for (Entity* e : world->all("lory")) e->vel_x = -4;
}

void story_text_two::ending() { destroy(); }

void text_eight::on_create() {
  world->create("malrus", 7360, 320);
  dialogue_controller::on_create();
}

void text_eight::ending() {
  for (Entity* e : world->all("malrus")) {
    e->vel_y = -5;
    e->gravity = 0.5;
    e->gravity_dir = 270;
    e->vel_x = -2;
  }
  destroy();
}

// ---- Continue marker -------------------------------------------------------------------

void text_next::on_create() {
  chase = 1;
  anim_speed = 0.33;
}

void text_next::on_end_frame() {
  if (chase != 1) return;
  x = world->view.x;
  y = world->view.y;
}

void text_next::on_draw() { world->draw_sprite(sprite, frame, x + kPanelX, y + kPanelY); }

// ---- Summon ------------------------------------------------------------------------------

void text_summon::on_create() { visible = false; }

void text_summon::on_touch(Entity& other) {
  if (!alive) return;
  if (other.is(story_walker)) {
    other.vel_x = 0;
    other.vel_y = 0;
  }
  G().talking = 1;
  world->create(text, x, y);
  destroy();
}

}  // namespace zt
