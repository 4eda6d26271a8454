#include <string>
#include <vector>
#include "editor/share.h"
#include "progression/ghost_option.h"
#include "progression/level_select.h"
#include "progression/win.h"
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "state/roles.h"
#include "state/game.h"
#include "state/subsystems.h"

namespace zt {

namespace {

// The win screen sits over the double's trail (depth -9); the count over its panel.
constexpr double kWinDepth = -10;
constexpr double kCountDepth = -11;

// A sprite standing on its top-left corner, one frame, masked by its whole image.
void corner_sprite(const char* name, int w, int h) {
  SpriteDef d;
  d.name = name;
  d.width = w;
  d.height = h;
  d.bbox_right = w;
  d.bbox_bottom = h;
  add_sprite(d);
}

KindInfo kind(const char* name, const char* sprite = "", double depth = 0,
              std::vector<std::string> touches = {}) {
  KindInfo k;
  k.name = name;
  k.sprite = sprite;
  k.depth = depth;
  k.touches = std::move(touches);
  return k;
}

void declare_sprites() {
  // Win screen pieces stand on their top-left corner: the view offsets of the
  // win sequence place their corners.
  corner_sprite("spr_win_title", 640, 96);
  // The count is drawn centred 32 pixels in from the panel's corner; the
  // panel's label runs to the right of it.
  corner_sprite("spr_deaths_panel", 180, 64);
  corner_sprite("spr_win_next", 80, 64);
  corner_sprite("spr_win_menu", 80, 64);
  // The pointer entity's mask: a small square around the pointer's point.
  SpriteDef cur;
  cur.name = "spr_cursor";
  cur.width = cur.height = 4;
  cur.origin_x = cur.origin_y = 2;
  cur.bbox_right = cur.bbox_bottom = 4;
  add_sprite(cur);
  // Level buttons, centred on their point. spr_level holds the pictures of
  // levels one to nine in frames 0 to 8 (frame 0 is unused: level one has its
  // own sprite).
  SpriteDef level;
  level.name = "spr_level";
  level.width = level.bbox_right = 112;
  level.height = level.bbox_bottom = 84;
  level.origin_x = 56;
  level.origin_y = 42;
  level.frames = 9;
  add_sprite(level);
  SpriteDef one = level;
  one.name = "spr_level_one";
  one.frames = 1;
  add_sprite(one);
  SpriteDef locked = level;
  locked.name = "spr_level_locked";
  locked.frames = 1;
  add_sprite(locked);
  // The level select's way back, in its top-left corner; Continue stands
  // under the start panel's two buttons, as they do on its corner.
  SpriteDef back;
  back.name = "spr_select_back";
  back.width = back.bbox_right = 128;
  back.height = back.bbox_bottom = 48;
  back.origin_x = 64;
  back.origin_y = 24;
  back.frames = 2;
  add_sprite(back);
  SpriteDef cont;
  cont.name = "spr_title_continue";
  cont.width = cont.bbox_right = 192;
  cont.height = cont.bbox_bottom = 48;
  cont.frames = 2;
  add_sprite(cont);
}

// Where Continue and the level select's back button stand.
constexpr double kContinueX = 1568, kContinueY = 1250;
constexpr double kSelectBackX = 76, kSelectBackY = 32;

}  // namespace

void register_progression_kinds() {
  if (Kinds::get().find("player_win")) return;
  declare_sprites();
  Kinds& k = Kinds::get();

  // The win sequence.
  k.add<player_win>(kind("player_win"));
  k.add<win_follow>(kind("win_follow"));
  k.add<win_title>(kind("win_title", "spr_win_title", kWinDepth));
  k.add<deaths_panel>(kind("deaths_panel", "spr_deaths_panel", kWinDepth));
  k.add<deaths_count>(kind("deaths_count", "", kCountDepth));
  k.add<next>(kind("next", "spr_win_next", kWinDepth, {roles::pointer}));
  k.add<win_menu>(kind("win_menu", "spr_win_menu", kWinDepth, {roles::pointer}));
  k.add<cursor>(kind("cursor", "", -20));

  // The level select.
  k.add<level_please>(kind("level_please"));
  k.add<level_one_button>(kind("level_one_button", "spr_level_one"));
  k.add<level_two_button>(kind("level_two_button", "spr_level_locked"));
  k.add<level_three_button>(kind("level_three_button", "spr_level_locked"));
  k.add<level_four_button>(kind("level_four_button", "spr_level_locked"));
  k.add<level_five_button>(kind("level_five_button", "spr_level_locked"));
  k.add<level_six_button>(kind("level_six_button", "spr_level_locked"));
  k.add<level_seven_button>(kind("level_seven_button", "spr_level_locked"));
  k.add<level_eight_button>(kind("level_eight_button", "spr_level_locked"));
  k.add<level_nine_button>(kind("level_nine_button", "spr_level_locked"));
  k.add<level_select_back>(kind("level_select_back", "spr_select_back", -20));
  k.add<title_continue>(kind("title_continue", "spr_title_continue", -20));
  add_scene_code("room_level_choose", [](World& w) { w.create<level_select_back>(kSelectBackX, kSelectBackY); });
  // A returning player goes straight back to the levels from the start panel.
  add_scene_code("room_title_screen", [](World& w) {
    if (any_level_unlocked(w)) w.create<title_continue>(kContinueX, kContinueY);
  });

  // The ghost option, a row beside the options panel's own.
  k.add<ghost_choose>(kind("ghost_choose", "spr_bg_color"));
  add_scene_code("room_title_screen", [](World& w) { w.create<ghost_choose>(kGhostRowX, kGhostRowY); });
  // A level imported into the slot being edited comes up as its markers.
  add_scene_code("rm_level_creator_one", open_imported_level);
}

}  // namespace zt
