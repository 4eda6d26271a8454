#include "frontend/feel.h"
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "player/player.h"
#include "runtime/assets.h"
#include "runtime/world.h"

namespace zt {

namespace {

constexpr int kSquashFrames = 8;    // a squash or stretch eases back over these
constexpr int kDustPerLanding = 8;
constexpr int kDustLife = 18;       // frames
constexpr int kPauseFade = 10;      // frames of the fade into and out of the pause screen
constexpr int kRewindTick = 8;      // frames between the rewind's ticks
constexpr Colour kDust = 0xD0D8E0;  // pale warm grey
constexpr Colour kRewindTint = 0xFF9040;  // a cold blue (blue high byte)

struct Mote {
  double x, y, vx, vy;
  int life;
};

void heard(World& w, const char* name) {
  const int s = sound_index(name);
  if (s >= 0 && w.platform) w.platform->sound_play(s, false);
}

struct Feel {
  EntityId seen = 0;  // the byte watched last frame
  int was_jump = 1;
  int64_t squash_from = -1000;
  bool stretch = false;  // a jump stretches, a landing squashes
  double head_x = 0, head_y = 0;
  bool have_head = false;
  int64_t rewind_frames = 0;
  std::vector<Mote> dust;
  std::string scene, came_from;  // the scene watched, and the one before it
  int64_t entered = 0;           // the frame it was first watched

  // After the frame's simulation (phase 9, before the draw hooks below).
  void watch(World& w) {
    // A resumed level comes back from its snapshot at the scene frame it
    // left, so the scene's own frame count cannot say it was just entered.
    if (w.scene_name() != scene) {
      came_from = scene;
      scene = w.scene_name();
      entered = w.frame_count;
    }
    if (!w.presentation.extra_effects) {
      dust.clear();
      have_head = false;
      return;
    }
    for (Mote& m : dust) {
      m.x += m.vx, m.y += m.vy;
      m.vy += 0.05;
      --m.life;
    }
    std::erase_if(dust, [](const Mote& m) { return m.life <= 0; });
    auto* p = w.first<player>();
    have_head = p != nullptr;
    if (!p) {
      seen = 0;
      rewind_frames = 0;
      return;
    }
    head_x = p->x, head_y = p->y;
    if (p->time_travel == 1) {
      if (rewind_frames % kRewindTick == 0) heard(w, "snd_click");
      ++rewind_frames;
    } else {
      rewind_frames = 0;
    }
    if (p->id == seen && p->time_travel == 0) {
      if (was_jump == 1 && p->jump == 0 && p->vel_y * p->grav_collision < 0) {
        heard(w, "snd_feel_jump");
        squash_from = w.frame_count;
        stretch = true;
      } else if (was_jump == 0 && p->jump == 1) {
        heard(w, "snd_feel_land");
        squash_from = w.frame_count;
        stretch = false;
        // Dust at the feet: below the byte, or above it on the ceiling.
        const double feet = p->y + 8 * p->grav_collision;
        for (int i = 0; i < kDustPerLanding; ++i) {
          const double side = i % 2 == 0 ? 1 : -1;
          const double speed = 0.6 + 0.25 * (i / 2);
          dust.push_back({p->x, feet, side * speed, -0.35 * p->grav_collision * (1 + (i % 3) * 0.3), kDustLife});
        }
      }
    }
    seen = p->id;
    was_jump = p->jump;
  }

  void draw_scene(World& w) const {
    if (!w.presentation.extra_effects) return;
    const DrawState before = w.draw;
    for (const Mote& m : dust) {
      const double a = 0.6 * m.life / kDustLife, r = 1.5 + (kDustLife - m.life) * 0.08;
      w.set_alpha(a);
      w.set_colour(kDust);
      w.draw_rect(m.x - r, m.y - r, m.x + r, m.y + r);
    }
    if (have_head) {
      // The core eases from its squash (or stretch) back to round.
      const double t = std::clamp(static_cast<double>(w.frame_count - squash_from) / kSquashFrames, 0.0, 1.0);
      const double k = (1 - t) * (1 - t) * 0.35;
      const double sx = stretch ? 1 - k : 1 + k, sy = stretch ? 1 + k : 1 - k;
      w.draw_sprite("spr_title_player", 0, head_x, head_y, sx, sy, 0, c_white, 1);
    }
    w.draw = before;
  }

  void draw_overlay(World& w) const {
    if (!w.presentation.extra_effects) return;
    const DrawState before = w.draw;
    const double gw = w.gui_w(), gh = w.gui_h();
    if (rewind_frames > 0) {
      w.set_alpha(0.14);
      w.set_colour(kRewindTint);
      w.draw_rect(0, 0, gw, gh);
    }
    // Into the pause screen, and back out of it into the level.
    const bool into = scene == "rm_paused";
    const bool out = !into && came_from == "rm_paused";
    const int64_t since = w.frame_count - entered;
    if ((into || out) && since < kPauseFade) {
      w.set_alpha(0.6 * (1 - static_cast<double>(since) / kPauseFade));
      w.set_colour(0);
      w.draw_rect(0, 0, gw, gh);
    }
    w.draw = before;
  }
};

}  // namespace

void install_feel(World& w) {
  Feel* f = &w.feature<Feel>();  // owned by the world, as its hooks are
  w.on_top_draw.add([f](World& world) {
    f->watch(world);
    f->draw_scene(world);
  });
  w.on_overlay_draw.add([f](World& world) { f->draw_overlay(world); });
}

}  // namespace zt
