// Registers the runner's kinds and declares the sprites they collide with.
#include <algorithm>
#include "player/player.h"
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "state/roles.h"
#include "state/subsystems.h"

namespace zt {

namespace {

void sprite(const char* name, int w, int h, double ox, double oy, int frames = 1) {
  if (sprite_index(name) >= 0) return;
  add_sprite({.name = name, .width = w, .height = h, .origin_x = ox, .origin_y = oy, .frames = frames,
              .bbox_left = 0, .bbox_top = 0, .bbox_right = static_cast<double>(w),
              .bbox_bottom = static_cast<double>(h)});
}

// The families a kind belongs to, from the role table.
std::vector<std::string> families_of(const char* kind, std::vector<std::string> extra = {}) {
  auto in = [&](const auto& list) {
    return std::find_if(list.begin(), list.end(), [&](const char* k) { return std::string(k) == kind; }) !=
           list.end();
  };
  if (in(roles::master_kinds)) extra.push_back("master");
  if (in(roles::time_back_parent_kinds)) extra.push_back("time_back_parent");
  if (in(roles::running_player_kinds)) extra.push_back(roles::running_player);
  return extra;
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
  Kinds& k = Kinds::get();
  if (k.find("player")) return;

  // The byte's mask; the marker, ghost and talking copy share it so that each
  // stands where the next one is created.
  sprite("spr_player", 16, 16, 8, 8);
  sprite("spr_move_to_me", 32, 32, 16, 16);
  sprite("spr_checkpoint", 32, 32, 16, 16, 4);
  sprite("A", 70, 70, 0, 0);
  sprite("spr_paused_resume", 200, 60, 100, 30, 4);
  sprite("spr_paused_quit", 200, 60, 100, 30, 4);
  sprite("spr_next", 64, 64, 32, 32);
  sprite("spr_wall", 32, 32, 0, 0);
  sprite("spr_win", 32, 32, 0, 0, 4);
  sprite("spr_win_final", 32, 32, 0, 0, 4);
  sprite("spr_push", 32, 32, 0, 0);
  sprite("spr_jump_boost", 32, 32, 0, 0);

  const auto partners = runner_partners();
  k.add<player>({.name = "player", .families = families_of("player"), .sprite = "spr_player",
                 .touches = partners});
  k.add<player1>({.name = "player1", .families = families_of("player1"), .sprite = "spr_player",
                  .touches = partners});
  k.add<control>({.name = "control"});

  k.add<player_start>({.name = "player_start", .families = families_of("player_start"),
                       .sprite = "spr_player", .touches = {roles::main_wall, roles::solid[0]}});
  k.add<move_to_me>({.name = "move_to_me", .families = families_of("move_to_me"),
                     .sprite = "spr_move_to_me", .touches = {"player_die"}});
  k.add<player_die>({.name = "player_die", .families = families_of("player_die"), .sprite = "spr_player"});
  k.add<line>({.name = "line", .depth = -10});
  k.add<dead_bodies>({.name = "dead_bodies"});
  k.add<checkpoint>({.name = "checkpoint", .sprite = "spr_checkpoint", .touches = {roles::running_player}});
  k.add<wight_bg>({.name = "wight_bg", .depth = -1000});
  k.add<player_talking>({.name = "player_talking", .families = families_of("player_talking"),
                         .sprite = "spr_player"});

  k.add<go>({.name = "go"});
  k.add<paused>({.name = "paused"});
  k.add<object163>({.name = "object163", .sprite = "spr_paused_quit"});
  k.add<object164>({.name = "object164", .sprite = "spr_paused_resume"});
  k.add<object165>({.name = "object165", .sprite = "spr_next"});

  k.add<wall>({.name = "wall", .solid = true, .sprite = "spr_wall"});
  k.add<win>({.name = "win", .sprite = "spr_win"});
  k.add<win_final>({.name = "win_final", .sprite = "spr_win_final"});
  k.add<push>({.name = "push", .sprite = "spr_push"});
  k.add<jump_boost>({.name = "jump_boost", .sprite = "spr_jump_boost"});
}

}  // namespace zt
