// A busy scene for the platform: 500 moving sprites, about 5,000 live trail
// particles, 20 lines of text in every font, an overlay and a turned view.
// Prints the median cost of a full frame (simulate and draw, headless
// software surface) and writes a screenshot.
//   platform_showcase [--angle DEG] [--frames N] [--screenshot FILE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "runtime/kinds.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/world.h"
#include "state/subsystems.h"

namespace zt {

class showcase_dot : public Entity {
 public:
  void on_create() override {
    vel_x = W().rng.real(4) - 2;
    vel_y = W().rng.real(4) - 2;
    angle = std::getenv("SHOWCASE_STILL") ? 0 : W().rng.real(360);
  }
  void on_frame() override {
    if (!std::getenv("SHOWCASE_STILL")) angle += 2;
    if (x < 0 || x > 1280) vel_x = -vel_x;
    if (y < 0 || y > 480) vel_y = -vel_y;
  }
};

class showcase_trail : public Entity {
 public:
  int sys = -1, type = -1;
  double t = 0;
  void on_create() override {
    sys = W().particles.system_create(-9);
    type = W().particles.type_create();
    static const int shapes[] = {PS_FLARE, PS_STAR, PS_SPARK, PS_RING, PS_SMOKE, PS_SNOW, PS_SQUARE, PS_LINE, PS_CIRCLE, PS_PIXEL};
    int i = static_cast<int>(W().count("showcase_trail"));
    W().particles.type(type) = ParticleType::trail(shapes[i % 10], 0.6, 255, 65535, 16711680);
  }
  void on_frame() override {
    t += 0.03;
    x = 640 + std::cos(t + start_x) * 500;
    y = 240 + std::sin(t * 1.7 + start_x) * 180;
    if (!std::getenv("SHOWCASE_NO_PARTICLES")) W().particles.emit(sys, type, x, y, 22);
  }
};

class showcase_text : public Entity {
 public:
  void on_draw() override {
    static const char* fonts[] = {"fnt_title", "fnt_text", "fnt_LC", "font4", "0", "1", "2", "3"};
    World& w = W();
    w.set_halign(HAlign::Left);
    w.set_valign(VAlign::Top);
    w.set_alpha(1);
    for (int i = 0; i < 20; ++i) {
      w.set_font(fonts[i % 8]);
      w.set_colour(i % 2 ? 65535 : 16777215);
      w.draw_text(w.view.x + 10 + (i / 10) * 320, w.view.y + 8 + (i % 10) * 46, std::string(fonts[i % 8]) + ": glowing byte " + std::to_string(i));
    }
  }
  void on_overlay() override {
    World& w = W();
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

}  // namespace zt

int main(int argc, char** argv) {
  using namespace zt;
  double angle = 0;
  int frames = 300;
  std::string shot;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--angle")) angle = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--screenshot")) shot = argv[i + 1];
  }
  register_all_kinds();
  Kinds::get().add<showcase_dot>({.name = "showcase_dot"});
  Kinds::get().add<showcase_trail>({.name = "showcase_trail"});
  Kinds::get().add<showcase_text>({.name = "showcase_text", .depth = -100});
  Kinds::get().finalise();

  SdlOptions o;
  o.headless = true;
  o.window_width = 640;
  o.window_height = 480;
  o.headless_draws_every_frame = true;  // time the drawing, not only the simulation
  std::string err;
  auto p = make_sdl_platform(o, err);
  if (!p) {
    std::fprintf(stderr, "platform_showcase: %s\n", err.c_str());
    return 1;
  }
  World w;
  set_current_world(&w);
  w.platform = p.get();
  SceneDef def;
  def.name = "showcase";
  def.width = 1280;
  def.height = 480;
  def.background = make_colour(10, 8, 30);
  def.view0 = View{320, 0, 640, 480, angle};
  w.add_scene(def);
  w.start(0);
  w.view.angle = angle;
  // Small, varied sprites of the catalogue.
  std::vector<int> picks;
  for (size_t i = 0; i < all_sprites().size(); ++i)
    if (all_sprites()[i].width <= 96 && all_sprites()[i].height <= 96 && all_sprites()[i].width >= 16) picks.push_back(static_cast<int>(i));
  for (int i = 0; i < 500; ++i) {
    Entity* e = w.create("showcase_dot", w.rng.real(1280), w.rng.real(480));
    e->sprite = picks[static_cast<size_t>(i) % picks.size()];
    e->frame = i % 7;
  }
  for (int i = 0; i < 12; ++i) w.create("showcase_trail", i * 0.52, 0);
  w.create("showcase_text", 0, 0);

  for (int i = 0; i < 40; ++i) w.step();  // warm caches, fill the particle systems
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    w.step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  double med = ms[ms.size() / 2];
  std::printf("frames %d, sprites 500, live particles %zu, text lines 20, view angle %g\n", frames,
              w.particles.total_particles(), angle);
  std::printf("median frame %.3f ms = %.1f %% of a 60 fps frame (16.7 ms); p90 %.3f ms\n", med, med / (1000.0 / 60) * 100,
              ms[ms.size() * 9 / 10]);
  if (!shot.empty() && !p->screenshot(shot)) {
    std::fprintf(stderr, "platform_showcase: cannot write %s\n", shot.c_str());
    return 1;
  }
  return 0;
}
