#include "state/init.h"
#include <cmath>
#include "runtime/world.h"
#include "state/controls.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

void text_defaults(World& w) {
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.set_font("fnt_title");
  w.set_colour(16777215);
}

void init::on_create() {
  World& w = *world;
  GameState& g = G();
  g.verso = 0;
  g.wtp = 0;
  g.Which = 0;
  g.talking = 0;
  text_defaults(w);
  // Takes effect once this handler has finished: the reads below come first.
  w.next_scene();

  IniHandle save(w, save_files::kSave);
  g.Music = 23;  // track_a; nothing reads a stored track back

  static const char* coins[] = {"Coins One", "Coins Two",  "Coins Three", "Coins Four",
                                "Coins Five", "Coins Six", "Coins Seven"};
  if (save.section_exists("Coins")) {
    for (const char* k : coins) (void)save.read_text("Coins", k, "");
  } else {
    for (const char* k : coins) save.write_text("Coins", k, "0");
  }

  static const char* levels[] = {"Level One:",  "Level Two:",   "Level Three:",
                                 "Level Four:", "Level Five:",  "Level Six:",
                                 "Level Seven:", "Level Eight:", "Level Nine:"};
  (void)save.read_text("Unlocked", levels[0], "");  // level one is always open
  for (int i = 2; i <= 9; ++i) g.L(i) = save.read_text("Unlocked", levels[i - 1], "");

  // A stored number outside what its use can take (a colour beyond 24 bits,
  // a shape code the particles do not have) reads as the default, as an
  // unreadable one does.
  auto in = [](double v, Range r, bool whole, double def) {
    return v >= r.lo && v <= r.hi && (!whole || v == std::floor(v)) ? v : def;
  };
  auto colour = [&](const char* section, double def) {
    return save.key_exists(section, "Choosen") ? in(save.read_number(section, "Choosen", def), kColourRange, true, def)
                                               : def;
  };
  g.c1 = colour("Color", 255);
  g.c2 = colour("Color2", 32768);
  g.c3 = colour("Color3", 16711680);
  g.shape = in(save.read_number("Choose", "Shape", 8), kShapeRange, true, 8);
  g.size = in(save.read_number("Size", "Numb", 0.7), kSizeRange, false, 0.7);
  g.BG = in(save.read_number("BG", "color", 0), kColourRange, true, 0);
  g.can_LC1 = save.read_number("can_LC1", "color", 0);
  g.can_LC2 = save.read_number("can_LC2", "color", 0);
  g.can_LC3 = save.read_number("can_LC3", "color", 0);
  g.LC1 = save.section_exists("LC1") ? save.read_text("LC1", "name", "") : "Empty";
  g.LC2 = save.section_exists("LC2") ? save.read_text("LC2", "name", "") : "Empty";
  g.LC3 = save.section_exists("LC3") ? save.read_text("LC3", "name", "") : "Empty";
  save.close();

  if (w.save_file_exists(save_files::kScore)) {
    IniHandle score(w, save_files::kScore);
    g.voto = score.read_number("score", "highscore", 0);
    score.close();
  } else {
    g.voto = 0;
  }
  // The player's own bindings, from their own file.
  load_controls(w);
}

}  // namespace zt
