// Registers the story's kinds and declares their sprites.
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "state/roles.h"
#include "state/subsystems.h"
#include "story/characters.h"
#include "story/dialogue.h"
#include "story/text.h"

namespace zt {

namespace {

void sprite(const char* name, int w, int h, double ox, double oy, int frames = 1) {
  if (sprite_index(name) >= 0) return;
  add_sprite({.name = name, .width = w, .height = h, .origin_x = ox, .origin_y = oy, .frames = frames,
              .bbox_left = 0, .bbox_top = 0, .bbox_right = static_cast<double>(w),
              .bbox_bottom = static_cast<double>(h)});
}

// Dialogue pieces stand above everything in the scene; the lines and the
// marker above the panel.
constexpr double kPanelDepth = -1000;
constexpr double kLineDepth = -1010;

}  // namespace

void register_story_kinds() {
  Kinds& k = Kinds::get();
  if (k.find("text_box")) return;

  sprite("spr_text", 640, 128, 0, 0, 2);
  sprite("spr_text_next", 24, 24, 0, 0, 4);
  sprite("spr_text_summon", 32, 32, 0, 0);
  sprite("spr_king", 32, 32, 16, 16);
  sprite("spr_lory", 16, 16, 8, 8);
  sprite("spr_core", 16, 16, 8, 8);
  sprite("spr_jack", 16, 16, 8, 8);
  sprite("spr_malrus", 32, 32, 16, 16, 4);
  sprite("spr_scary", 96, 96, 48, 48, 4);
  sprite("spr_credits", 640, static_cast<int>(credits_final::height()), 0, 0);

  k.add<text_box>({.name = "text_box", .depth = kLineDepth});
  k.add<text_next>({.name = "text_next", .sprite = "spr_text_next", .depth = kLineDepth});
  k.add<text_summon>({.name = "text_summon",
                      .sprite = "spr_text_summon",
                      .touches = {roles::running_player, story_walker}});
  k.add<text_title>({.name = "text_title", .depth = kPanelDepth});
  k.add<story_text_one>({.name = "story_text_one", .depth = kPanelDepth});
  k.add<story_text_two>({.name = "story_text_two", .depth = kPanelDepth});
  k.add<text_eight>({.name = "text_eight", .depth = kPanelDepth});

  k.add<king>({.name = "king", .sprite = "spr_king"});
  k.add<lory>({.name = "lory", .sprite = "spr_lory"});
  k.add<core>({.name = "core", .sprite = "spr_core", .touches = {roles::shot_stop}});
  k.add<jack>({.name = "jack", .sprite = "spr_jack"});
  k.add<malrus>({.name = "malrus", .sprite = "spr_malrus"});
  k.add<scary>({.name = "scary", .sprite = "spr_scary"});
  k.add<text_scary_2>({.name = "text_scary_2", .depth = kLineDepth});
  k.add<scary_exit>({.name = "scary_exit"});
  k.add<credits_final>({.name = "credits_final", .sprite = "spr_credits"});
}

}  // namespace zt
