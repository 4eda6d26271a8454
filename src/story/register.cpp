// Registers the story's kinds and declares their sprites.
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "state/roles.h"
#include "state/subsystems.h"
#include "story/characters.h"
#include "story/dialogue.h"
#include "story/skip.h"
#include "runtime/world.h"
#include "state/game.h"
#include "story/text.h"

namespace zt {

namespace {

void sprite(const char* name, int w, int h, double ox, double oy, int frames = 1) {
  if (sprite_index(name) < 0) declare_sprite(name, w, h, ox, oy, frames);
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

// Dialogue pieces stand above everything in the scene; the lines and the
// marker above the panel.
constexpr double kPanelDepth = -1000;
// Characters over their own trails (particles at depth -9); settings behind all.
constexpr double kFigureDepth = -10;
constexpr double kSettingDepth = 100000;
constexpr double kLineDepth = -1010;

}  // namespace

void register_story_kinds() {
  Kinds& k = Kinds::get();
  if (k.find("text_box")) return;

  // A story scene seen before may be skipped by a long hold.
  k.add<story_skip>(kind("story_skip"));
  for (const char* scene : {"room_intro", "room_story_one"}) add_scene_code(scene, offer_story_skip);

  sprite("spr_text", 640, 128, 0, 0, 2);
  // The continue cue: the word ENTER left of a bobbing chevron, which
  // stands where the marker's corner is.
  sprite("spr_text_next", 96, 24, 72, 0, 4);
  sprite("spr_text_summon", 32, 32, 0, 0);
  sprite("spr_king", 32, 32, 16, 16);
  sprite("spr_lory", 16, 16, 8, 8);
  sprite("spr_core", 16, 16, 8, 8);
  sprite("spr_jack", 16, 16, 8, 8);
  sprite("spr_malrus", 32, 32, 16, 16, 4);
  sprite("spr_scary", 96, 96, 48, 48, 4);
  // The characters' figures, drawn over their trails; larger than their
  // masks, which stay as they are.
  sprite("spr_king_figure", 64, 72, 32, 50);
  sprite("spr_lory_figure", 40, 44, 20, 22, 4);
  sprite("spr_core_figure", 32, 32, 16, 16);
  sprite("spr_jack_figure", 40, 44, 20, 22, 4);
  sprite("spr_malrus_figure", 64, 64, 32, 32, 4);
  for (const char* s : {"spr_setting_throne", "spr_setting_galaxy", "spr_setting_stars"}) sprite(s, 640, 480, 0, 0);
  sprite("spr_credits", 640, static_cast<int>(credits_final::height()), 0, 0);

  k.add<text_box>(kind("text_box", "", kLineDepth));
  k.add<text_next>(kind("text_next", "spr_text_next", kLineDepth));
  k.add<text_summon>(kind("text_summon", "spr_text_summon", 0, {roles::running_player, story_walker}));
  k.add<text_title>(kind("text_title", "", kPanelDepth));
  k.add<story_text_one>(kind("story_text_one", "", kPanelDepth));
  k.add<story_text_two>(kind("story_text_two", "", kPanelDepth));
  k.add<text_eight>(kind("text_eight", "", kPanelDepth));

  k.add<king>(kind("king", "spr_king", kFigureDepth));
  k.add<lory>(kind("lory", "spr_lory", kFigureDepth));
  k.add<core>(kind("core", "spr_core", kFigureDepth, {roles::shot_stop}));
  k.add<jack>(kind("jack", "spr_jack", kFigureDepth));
  k.add<malrus>(kind("malrus", "spr_malrus", kFigureDepth));
  k.add<scary>(kind("scary", "spr_scary"));
  k.add<text_scary_2>(kind("text_scary_2", "", kLineDepth));
  k.add<scary_exit>(kind("scary_exit"));
  k.add<story_setting>(kind("story_setting", "", kSettingDepth));
  k.add<credits_final>(kind("credits_final", "spr_credits"));
}

}  // namespace zt
