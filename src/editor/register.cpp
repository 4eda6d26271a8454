#include <string>
#include <vector>
#include "editor/editor.h"
#include "editor/level_kinds.h"
#include "editor/slots.h"
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "state/roles.h"
#include "state/subsystems.h"

namespace zt {

namespace {

// A sprite masked by its whole image.
void sprite(const char* name, int w, int h, double ox, double oy, int frames = 1) {
  declare_sprite(name, w, h, ox, oy, frames);
}

KindInfo kind(const char* name, const char* spr = "", double depth = 0,
              std::vector<std::string> touches = {}) {
  KindInfo k;
  k.name = name;
  k.sprite = spr;
  k.depth = depth;
  k.touches = std::move(touches);
  return k;
}

}  // namespace

void register_editor_sprites() {
  using namespace editor;
  // The tool panel: one 96 x 96 picture per tool of the cycle (start, wall,
  // spike, goal), drawn from the view's top-left corner.
  sprite(kPanelSprite, kPanelWidth, kPanelHeight, 0, 0, kPanelFrames);
  // The slot buttons' face (frame 1) with the caption centred on it.
  sprite("sprite86", 192, 64, 96, 32, 2);
  sprite("spr_LC_delete", 48, 48, 24, 24);
  // The menus' back arrow points right; the slot scene draws it mirrored
  // about its centre. Its owner declares it; this only fills a gap.
  if (sprite_index("spr_arrow_back") < 0) sprite("spr_arrow_back", 48, 48, 24, 24, 2);
  // The name box: its own panel, and the name field (frame 1 of spr_namebox).
  sprite("spr_namebox_LC1", 320, 160, 160, 80);
  if (sprite_index("spr_namebox") < 0) sprite("spr_namebox", 224, 48, 112, 24, 2);
  // The level kinds' pictures double as the cursor's and the markers'; their
  // owners declare them, this only fills a gap.
  for (const Tool& t : kTools)
    if (sprite_index(t.cursor_sprite) < 0) sprite(t.cursor_sprite, 32, 32, 0, 0);
}

void register_editor_kinds() {
  Kinds& k = Kinds::get();
  if (k.find("level_creator_main")) return;
  register_editor_sprites();

  // The editor. The cursor draws above the panel, the panel above the
  // blocks, the grid behind everything.
  k.add<level_creator>(kind("level_creator", editor::kPanelSprite, -100));
  k.add<level_creator_camera>(kind("level_creator_camera"));
  k.add<place>(kind("place", "spr_player", -110));
  k.add<put_player>(kind("put_player", "spr_player"));
  k.add<put_wall>(kind("put_wall", "spr_wall"));
  k.add<put_spike>(kind("put_spike", "spr_spikes"));
  k.add<put_spike_2>(kind("put_spike_2", "spr_spike_down"));
  k.add<put_win>(kind("put_win", "spr_win"));
  k.add<level_creator_main>(kind("level_creator_main", "", 1000));
  k.add<win_LC>(kind("win_LC", "spr_win", 0, {roles::running_player}));

  // The slot scene, the name box and the help panel.
  k.add<LC1_create>(kind("LC1_create", "sprite86"));
  k.add<LC1_name>(kind("LC1_name", "sprite86"));
  k.add<LC1_d>(kind("LC1_d", "spr_LC_delete"));
  k.add<LC_back>(kind("LC_back", "spr_arrow_back"));
  k.add<namebox_LC1>(kind("namebox_LC1", "spr_namebox_LC1"));
  k.add<how_to_LC>(kind("how_to_LC"));
}

}  // namespace zt
