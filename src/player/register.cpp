// Registers the runner's kinds and declares the sprites they collide with.
#include <algorithm>
#include "player/player.h"
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "state/level_look.h"
#include "state/roles.h"
#include "state/subsystems.h"

namespace zt {

namespace {

void sprite(const char* name, int w, int h, double ox, double oy, int frames = 1) {
  if (sprite_index(name) < 0) declare_sprite(name, w, h, ox, oy, frames);
}

// The families a kind belongs to, from the role table.
std::vector<std::string> families_of(const char* kind) {
  std::vector<std::string> extra;
  auto in = [&](const auto& list) {
    return std::find_if(list.begin(), list.end(), [&](const char* k) { return std::string(k) == kind; }) !=
           list.end();
  };
  if (in(roles::master_kinds)) extra.push_back("master");
  if (in(roles::time_back_parent_kinds)) extra.push_back("time_back_parent");
  if (in(roles::running_player_kinds)) extra.push_back(roles::running_player);
  return extra;
}

struct KindDefaults {
  const char* name;
  const char* sprite = "";
  std::vector<std::string> touches = {};
  bool solid = false;
  double depth = 0;
};

template <class T>
void add(const KindDefaults& d) {
  KindInfo k;
  k.name = d.name;
  k.families = families_of(d.name);
  k.sprite = d.sprite;
  k.touches = d.touches;
  k.solid = d.solid;
  k.depth = d.depth;
  Kinds::get().add<T>(std::move(k));
}

std::vector<std::string> runner_partners() {
  std::vector<std::string> t = {roles::main_wall};
  for (const char* k : roles::solid) t.push_back(k);
  for (const char* k : roles::deadly) t.push_back(k);
  for (const char* k : {roles::goal, roles::final_goal, roles::push, roles::jump_boost}) t.push_back(k);
  return t;
}

}  // namespace

void register_player_kinds() {
  if (Kinds::get().find("player")) return;

  // The byte's mask; the marker, ghost and talking copy share it so that each
  // stands where the next one is created.
  sprite("spr_player", 16, 16, 8, 8);
  sprite("spr_move_to_me", 32, 32, 16, 16);
  sprite("spr_checkpoint", 32, 32, 16, 16, 4);
  sprite("spr_flag_lit", 32, 32, 16, 16, 4);
  // The talking copy's face, over its glow (four frames: the last blinks).
  sprite("spr_byte_face", 32, 32, 16, 16, 4);
  sprite("A", 70, 70, 0, 0);
  // The pause buttons each cover the whole of the pause scene's virtual Z or
  // X key (250 x 60 on its 720 x 1240 overlay, seen through a 640 x 480 view:
  // x 222 to 444, y 139 to 163 and 178 to 201), so a touch on a key always
  // lands on the button that does the same thing.
  sprite("spr_paused_resume", 300, 54, 150, 27, 4);
  sprite("spr_paused_quit", 300, 54, 150, 27, 4);
  sprite("spr_pause_backdrop", 640, 480, 0, 0);
  sprite("spr_pause_heading", 400, 80, 200, 40);
  sprite("spr_next", 64, 64, 32, 32);
  sprite("spr_wall", 32, 32, 0, 0);
  sprite("spr_win", 32, 32, 0, 0, 4);
  sprite("spr_win_final", 32, 32, 0, 0, 4);
  sprite("spr_push", 32, 32, 0, 0);
  // Each level's themed wall tile and backdrop layers (drawing only; the
  // walls' masks stay spr_wall's).
  int looks = 0;
  const LevelLook* all = all_level_looks(looks);
  for (int i = 0; i < looks; ++i) {
    const std::string t = all[i].theme;
    sprite(("spr_wall_" + t).c_str(), 32, 32, 0, 0, 6);
    sprite(("spr_bd_far_" + t).c_str(), 320, 240, 0, 0);
    sprite(("spr_bd_mid_" + t).c_str(), 640, 240, 0, 0);
  }
  sprite("spr_jump_boost", 32, 32, 0, 0);

  const auto partners = runner_partners();
  add<player>({"player", "spr_player", partners});
  add<player1>({"player1", "spr_player", partners});
  add<control>({"control"});

  add<player_start>({"player_start", "spr_player", {roles::main_wall, roles::solid[0]}});
  add<move_to_me>({"move_to_me", "spr_move_to_me", {"player_die"}});
  add<player_die>({"player_die", "spr_player"});
  add<line>({.name = "line", .depth = -10});
  add<dead_bodies>({"dead_bodies"});
  add<checkpoint>({"checkpoint", "spr_checkpoint", {roles::running_player}});
  add<wight_bg>({.name = "wight_bg", .depth = -1000});
  // Above the trails (depth -9), so its face shows over its own glow.
  add<player_talking>({.name = "player_talking", .sprite = "spr_player", .depth = -10});

  // Drawn first of all: the level controller draws the backdrop.
  add<go>({.name = "go", .depth = 1e9});
  add<paused>({"paused"});
  add<pause_card>({.name = "pause_card", .depth = 10});
  add<object163>({"object163", "spr_paused_quit"});
  add<object164>({"object164", "spr_paused_resume"});
  add<object165>({"object165", "spr_next"});

  add<wall>({"wall", "spr_wall", {}, true});
  add<win>({"win", "spr_win"});
  add<win_final>({"win_final", "spr_win_final"});
  add<push>({"push", "spr_push"});
  add<jump_boost>({"jump_boost", "spr_jump_boost"});
}

}  // namespace zt
