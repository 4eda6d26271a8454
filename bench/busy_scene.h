// A busy frame for the platform: 500 moving sprites, about 5,600 live trail
// particles from 12 trails of every shape, 20 lines of text in every font and
// an overlay. Shared by the busy-frame benchmark and tools/platform_showcase.
#pragma once
#include <cmath>
#include <string>
#include <vector>
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "runtime/world.h"
#include "state/subsystems.h"

namespace zt::busy {

struct Options {
  bool turning = true;     // sprites turn 2 degrees a frame
  bool particles = true;   // the trails emit
  double view_angle = 0;   // the whole view turned
};

inline Options& options() {
  static Options o;
  return o;
}

class busy_dot : public Entity {
 public:
  void on_create() override {
    vel_x = world->rng.real(4) - 2;
    vel_y = world->rng.real(4) - 2;
    angle = options().turning ? world->rng.real(360) : 0;
  }
  void on_frame() override {
    if (options().turning) angle += 2;
    if (x < 0 || x > 1280) vel_x = -vel_x;
    if (y < 0 || y > 480) vel_y = -vel_y;
  }
};

class busy_trail : public Entity {
 public:
  int sys = -1, type = -1;
  double t = 0;
  void on_create() override {
    sys = world->particles.system_create(-9);
    type = world->particles.type_create();
    static const int shapes[] = {PS_FLARE, PS_STAR, PS_SPARK, PS_RING, PS_SMOKE, PS_SNOW, PS_SQUARE, PS_LINE, PS_CIRCLE, PS_PIXEL};
    int i = static_cast<int>(world->count("busy_trail"));
    world->particles.type(type) = ParticleType::trail(shapes[i % 10], 0.6, 255, 65535, 16711680);
  }
  void on_frame() override {
    t += 0.03;
    x = 640 + std::cos(t + start_x) * 500;
    y = 240 + std::sin(t * 1.7 + start_x) * 180;
    if (options().particles) world->particles.emit(sys, type, x, y, 22);
  }
};

class busy_text : public Entity {
 public:
  void on_draw() override {
    static const char* fonts[] = {"fnt_title", "fnt_text", "fnt_LC", "font4", "0", "1", "2", "3"};
    World& w = *world;
    w.set_halign(HAlign::Left);
    w.set_valign(VAlign::Top);
    w.set_alpha(1);
    for (int i = 0; i < 20; ++i) {
      w.set_font(fonts[i % 8]);
      w.set_colour(i % 2 ? 65535 : 16777215);
      w.draw_text(w.view.x + 10 + (i / 10) * 320, w.view.y + 8 + (i % 10) * 46,
                  std::string(fonts[i % 8]) + ": glowing byte " + std::to_string(i));
    }
  }
  void on_overlay() override {
    World& w = *world;
    w.set_colour(0);
    w.set_alpha(0.6);
    w.draw_rect(0, 440, 639, 479);
    w.set_alpha(1);
    w.set_colour(65280);
    w.draw_line(0, 440, 639, 440, 3);
    w.set_font("fnt_title");
    w.set_colour(16777215);
    w.set_halign(HAlign::Centre);
    w.set_valign(VAlign::Middle);
    w.draw_text(320, 460, "OVERLAY: unturned, its own size");
  }
};

inline void register_kinds() {
  register_all_kinds();
  if (Kinds::get().find("busy_dot")) return;
  Kinds::get().add<busy_dot>({.name = "busy_dot"});
  Kinds::get().add<busy_trail>({.name = "busy_trail"});
  Kinds::get().add<busy_text>({.name = "busy_text", .depth = -100});
  Kinds::get().finalise();
}

// Builds the scene in `w` (whose platform is set) and runs 40 frames so the
// caches are warm and the trails full.
inline void build(World& w) {
  register_kinds();
  SceneDef def;
  def.name = "busy";
  def.width = 1280;
  def.height = 480;
  def.background = make_colour(10, 8, 30);
  def.view0 = View{320, 0, 640, 480, options().view_angle};
  w.add_scene(def);
  w.start(0);
  w.view.angle = options().view_angle;
  // Small, varied sprites of the catalogue.
  std::vector<int> picks;
  for (size_t i = 0; i < all_sprites().size(); ++i)
    if (all_sprites()[i].width <= 96 && all_sprites()[i].height <= 96 && all_sprites()[i].width >= 16)
      picks.push_back(static_cast<int>(i));
  for (int i = 0; i < 500; ++i) {
    Entity* e = w.create("busy_dot", w.rng.real(1280), w.rng.real(480));
    e->sprite = picks[static_cast<size_t>(i) % picks.size()];
    e->frame = i % 7;
  }
  for (int i = 0; i < 12; ++i) w.create("busy_trail", i * 0.52, 0);
  w.create("busy_text", 0, 0);
  for (int i = 0; i < 40; ++i) w.step();
}

}  // namespace zt::busy
