#include "progression/practice.h"
#include <string>
#include "runtime/world.h"

namespace zt {

namespace {

struct Practice {
  bool on = false;
  bool entering = false, leaving = false;  // asked for on the pause screen, done back in the level
  bool flag_asked = false;
  std::string before;  // the level as it was when practice began
  std::string flag;    // the last flag's snapshot
  double flag_x = 0, flag_y = 0;
  int restores = 0;

  static bool in_level(const World& w) { return w.exists("go") && w.scene_name() != "rm_paused"; }

  static bool asked(const World& w) { return w.key_pressed(K_P) || w.pad_pressed(PB_NORTH); }

  // As the frame's input is ready, before any handler.
  void input(World& w) {
    if (w.scene_name() == "rm_paused" && asked(w)) {
      if (on) leaving = true;
      else entering = true;
      // Resume as Z does: the pause scene takes the level back from its snapshot.
      w.input.pressed[K_Z] = true;
      return;
    }
    if (on && in_level(w) && asked(w)) flag_asked = true;
  }

  // After the frame's simulation: a whole frame is done, so a snapshot now
  // is the game at a frame's end, and a load asked now is applied as the
  // next frame begins.
  void after(World& w) {
    if (!in_level(w)) return;
    const Entity* byte = w.first("player");
    auto place = [&] {
      flag = w.snapshot_bytes();
      if (byte) flag_x = byte->x, flag_y = byte->y;
    };
    if (entering) {
      entering = false;
      on = true;
      w.assists.practice = true;
      before = w.snapshot_bytes();
      restores = 0;
      place();
      return;
    }
    if (leaving) {
      leaving = false;
      on = false;
      w.assists.practice = false;
      const std::string back = std::move(before);
      flag.clear();
      before.clear();
      if (!back.empty()) w.load_snapshot_bytes(back);
      return;
    }
    if (!on) return;
    if (flag_asked && byte) {
      flag_asked = false;
      place();
    }
    if (w.exists("player_die") && !flag.empty() && w.load_snapshot_bytes(flag)) ++restores;
  }

  void draw(World& w) const {
    if (w.scene_name() == "rm_paused") {
      // The pause screen names the way in and out of practice.
      const DrawState keep = w.draw;
      const View& v = w.view;
      w.set_font("fnt_text");
      w.set_halign(HAlign::Centre);
      w.set_valign(VAlign::Middle);
      w.set_alpha(1);
      w.set_colour(0x88FF4D);
      w.draw_text(v.x + v.width / 2, v.y + v.height - 24, on ? "P / Y: leave practice" : "P / Y: practice");
      w.draw = keep;
      return;
    }
    if (!on || !in_level(w)) return;
    const DrawState before_draw = w.draw;
    if (!flag.empty()) w.draw_sprite("spr_flag_lit", static_cast<double>((w.frame_count / 6) % 4), flag_x, flag_y);
    const View& v = w.view;
    w.set_font("fnt_text");
    w.set_halign(HAlign::Right);
    w.set_valign(VAlign::Middle);
    const std::string text = "PRACTICE   P / Y: flag";
    const double x = v.x + v.width - 96, y = v.y + 52, width = w.text_width(text) + 16;
    w.set_alpha(0.85);
    w.set_colour(0x180A06);
    w.draw_rect(x - width + 6, y - 12, x + 8, y + 12);
    w.set_alpha(1);
    w.set_colour(0x88FF4D);
    w.draw_text(x, y, text);
    w.draw = before_draw;
  }
};

}  // namespace

void install_practice(World& w) {
  Practice* p = &w.feature<Practice>();  // owned by the world, as its hooks are
  w.on_input_ready.add([p](World& world) { p->input(world); });
  w.on_top_draw.add([p](World& world) {
    p->after(world);
    p->draw(world);
  });
}

PracticeView practice_view(World& w) {
  PracticeView v;
  const Practice& p = w.feature<Practice>();
  v.on = p.on;
  v.flag = !p.flag.empty();
  v.restores = p.restores;
  return v;
}

}  // namespace zt
