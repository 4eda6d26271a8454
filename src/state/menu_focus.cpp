#include "state/menu_focus.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <vector>
#include "runtime/assets.h"
#include "runtime/world.h"

namespace zt {

namespace {

// The buttons that take the focus, by kind, in the order in which a screen
// gives its first focus. `back`: the screen's way back (Escape, east).
// `look`: the picture the button is seen as, where that is not its mask (a
// caption's chip drawn at (look_dx, look_dy) from the button), which the
// focus frame hugs; null: the mask's box.
struct Focusable {
  const char* kind;
  bool back = false;
  const char* look = nullptr;
  double look_dx = 0, look_dy = 0;
};
constexpr Focusable kFocusable[] = {
    // Title: the start prompt, then the panels.
    {"press_title"},
    {"title_play"}, {"title_Options"}, {"title_credits"}, {"title_Exit"},
    {"title_continue"}, {"title_press_new"}, {"title_load_press"},
    {"quorv_games"},
    // Controls screen (over the options panel).
    {"control_row"}, {"controls_reset"}, {"controls_back", true},
    // Options panel, top to bottom, so its first focus is the top row; the
    // full-screen toggle, which changes the window, is never the first.
    {"controls_button"}, {"ghost_choose"}, {"title_press_2"}, {"music_choose"},
    {"bg_color", false, "spr_bg_color_frame", 32, 16}, {"title_press_full"},
    // Customisation: the choices are seen as their chips, right of their labels.
    {"c1_button", false, "spr_choice_frame", 32, 16}, {"c2_button", false, "spr_choice_frame", 32, 16},
    {"c3_button", false, "spr_choice_frame", 32, 16}, {"shape_button", false, "spr_choice_frame", 32, 16},
    {"decrease"}, {"increase"}, {"object166"},
    // Level select.
    {"level_one_button"}, {"level_two_button"}, {"level_three_button"}, {"level_four_button"},
    {"level_five_button"}, {"level_six_button"}, {"level_seven_button"}, {"level_eight_button"},
    {"level_nine_button"}, {"level_select_back", true},
    // Win screen.
    {"next"}, {"win_menu"},
    // Pause: resume is the way back to the level.
    {"object164", true}, {"object163"}, {"object165"},
    // Rating.
    {"rate_back", true},
    // Level-creator slots.
    {"LC1_create"}, {"LC1_name"}, {"LC1_d"}, {"LC_back", true},
    // The title's back arrows come last: a panel's first focus is one of its buttons.
    {"arrow_back", true}, {"arrow_back_2", true}, {"arrow_back_3", true},
};

// While one of these is in the scene, it answers the key itself, so the
// focus leaves that key alone: a press never counts twice.
// (The customisation's Enter goes on only while no focus shows: with the
// focus shown it presses the focused button, see color_keys.)
constexpr const char* kOwnsEnter[] = {"titlle_how_play", "namebox", "namebox_LC1", "arrow_one"};
// Space in the title scene belongs to its start prompt alone: once the prompt
// is gone a second Space does nothing there (Enter and the pad press the focus).
// The customisation's keys are its own (A, Shift, Enter): Space changes nothing there.
constexpr const char* kOwnsSpace[] = {"press_title", "camera_title", "namebox", "namebox_LC1", "titlle_how_play",
                                      "color_keys"};
// The pause scene keeps Escape inert, as it always was: a second Escape
// never resumes by accident (Z, the resume button and the pad's east button do).
constexpr const char* kOwnsEscape[] = {"rate_back", "paused", "titlle_how_play"};
constexpr const char* kOwnsEast[] = {"titlle_how_play"};
constexpr const char* kOwnsSouth[] = {"namebox", "namebox_LC1", "arrow_one", "votami", "titlle_how_play"};

// Frames after a change of the window's size in which the pointer's moves
// are the window's, not the player's.
constexpr int64_t kResizeSettle = 5;

template <size_t N>
bool any_exists(const World& w, const char* const (&kinds)[N]) {
  for (const char* k : kinds)
    if (w.exists(k)) return true;
  return false;
}

struct FocusState {
  int64_t focus = 0;
  bool chosen = false;          // the player put the focus there (else it rests on the screen's first button)
  bool keys = false;            // the keys or pad moved the focus last: the pointer follows it
  // The player has steered the focus with the arrows, the d-pad or the stick
  // on this screen and not moved the pointer since. Only then does the frame
  // show and do Enter, Space, the pad's south button, Escape and its east
  // button act on it: until a player asks for the keyboard way, every key
  // means exactly what it means without the focus (most mean nothing).
  bool shown = false;
  double set_u = -1, set_v = -1;  // where the focus last put the pointer
  int64_t release_at = -1;      // a press of the focus lets go of the button in this frame
  int64_t resized_at = -1000;   // the last frame the window changed size in
  int scene = -1;
  bool hold = false;

  struct Candidate {
    Entity* e;
    bool back;
    double cx, cy;
  };
  std::vector<Candidate> list;

  void gather(World& w) {
    list.clear();
    for (const Focusable& f : kFocusable) {
      for (Entity* e : w.all(f.kind)) {
        if (!e->active || !e->has_mask() || !e->visible) continue;
        // A button still fading in, or away from the screen, waits.
        if (e->alpha < 0.5) continue;
        const Entity::Box b = e->box();
        if (!(b.r > b.l && b.b > b.t)) continue;
        const View& v = w.view;
        if (b.r <= v.x || b.l >= v.x + v.width || b.b <= v.y || b.t >= v.y + v.height) continue;
        list.push_back({e, f.back, (b.l + b.r) / 2, (b.t + b.b) / 2});
      }
    }
  }
  const Candidate* find(int64_t id) const {
    for (const Candidate& c : list)
      if (c.e->id == id) return &c;
    return nullptr;
  }

  // The nearest button whose middle lies in the direction (dx, dy) from the
  // focus, within a wide cone (no more than twice as far across the way as
  // along it): distance along the way plus twice the distance across it.
  // Nothing that way: the focus stays.
  const Candidate* step(const Candidate& from, double dx, double dy) const {
    const Candidate* best = nullptr;
    double best_cost = 0;
    for (const Candidate& c : list) {
      if (&c == &from) continue;
      const double ox = c.cx - from.cx, oy = c.cy - from.cy;
      const double along = ox * dx + oy * dy;
      if (along <= 1) continue;
      const double across = std::fabs(ox * dy - oy * dx);
      if (across > 2 * along) continue;
      const double cost = along + 2 * across;
      if (!best || cost < best_cost) best = &c, best_cost = cost;
    }
    if (best || dy != 0) return best;
    // Nothing to the side (a screen of one column, the end of a row): left
    // and right step to the button before or after it in reading order, so
    // both pairs of arrows walk every screen.
    auto before = [](const Candidate& a, const Candidate& b) {
      return std::fabs(a.cy - b.cy) <= 1 ? a.cx < b.cx : a.cy < b.cy;
    };
    for (const Candidate& c : list) {
      if (&c == &from) continue;
      if (dx > 0 ? !before(from, c) : !before(c, from)) continue;
      if (!best || (dx > 0 ? before(c, *best) : before(*best, c))) best = &c;
    }
    return best;
  }

  void click(World& w, const Candidate& c) {
    w.set_pointer_scene(c.cx, c.cy);
    set_u = w.input.ptr_u;
    set_v = w.input.ptr_v;
    keys = true;
    w.input.mouse_down(MB_LEFT);
    release_at = w.frame_count + 1;
  }

  void input(World& w) {
    if (release_at >= 0 && release_at <= w.frame_count) {
      w.input.mouse_up(MB_LEFT);
      release_at = -1;
    }
    if (w.scene_index(w.scene_name()) != scene) {
      scene = w.scene_index(w.scene_name());
      focus = 0;
      chosen = false;
      keys = false;
      shown = false;
      hold = false;
      // Where the pointer happens to rest as a screen opens picks nothing.
      set_u = w.input.ptr_u;
      set_v = w.input.ptr_v;
    }
    gather(w);
    if (list.empty()) {
      focus = 0;
      return;
    }
    // Until the player picks a button the focus rests on the screen's first
    // one, even when another finished fading in before it.
    if (!chosen || !find(focus)) {
      focus = list.front().e->id;
      chosen = false;
    }
    // A window that changes size (full screen toggled by the focus itself)
    // moves the pointer under it in this frame or the next few: that is not
    // the player's move, and the focus stays where it is, shown.
    if (w.input.window_resized) resized_at = w.frame_count;
    if (w.frame_count - resized_at <= kResizeSettle) {
      set_u = w.input.ptr_u;
      set_v = w.input.ptr_v;
    }
    // The player moved the pointer: the focus goes where it points.
    if (w.input.ptr_u != set_u || w.input.ptr_v != set_v) {
      keys = false;
      shown = false;
      set_u = w.input.ptr_u;
      set_v = w.input.ptr_v;
      for (const Candidate& c : list)
        if (w.pointer_on(*c.e)) focus = c.e->id, chosen = true;
    }
    const Candidate* cur = find(focus);
    if (hold) return;

    const InputState& in = w.input;
    // The d-pad as its buttons too: an input script presses them without the
    // stick the platform makes of them.
    const bool left = in.pressed[K_LEFT] || in.stick_left || in.pad_pressed[PB_DPAD_LEFT];
    const bool right = in.pressed[K_RIGHT] || in.stick_right || in.pad_pressed[PB_DPAD_RIGHT];
    const bool up = in.pressed[K_UP] || in.stick_up || in.pad_pressed[PB_DPAD_UP];
    const bool down = in.pressed[K_DOWN] || in.stick_down || in.pad_pressed[PB_DPAD_DOWN];
    // In a level (its controller is there) the arrows, the d-pad and the
    // stick run the byte: the focus never takes them while the level runs.
    // Once the goal is touched the byte is gone and the win screen's buttons
    // take them, as every other screen's do.
    if ((left || right || up || down) && (!w.exists("go") || w.exists("win_follow"))) {
      // The first press shows the focus where it rests; later ones step it.
      if (shown) {
        const Candidate* to = step(*cur, right ? 1 : left ? -1 : 0, down ? 1 : up ? -1 : 0);
        if (to) cur = to;
      }
      focus = cur->e->id;
      chosen = true;
      keys = true;
      shown = true;
    }

    const bool press = shown && ((in.pressed[K_ENTER] && !any_exists(w, kOwnsEnter)) ||
                                 (in.pressed[K_SPACE] && !any_exists(w, kOwnsSpace)) ||
                                 (in.pad_pressed[PB_SOUTH] && !any_exists(w, kOwnsSouth)));
    // The way back needs no focus shown: Escape and the east button mean
    // "back" wherever a screen has one, and nothing else anywhere.
    const bool back = (in.pressed[K_ESCAPE] && !any_exists(w, kOwnsEscape)) ||
                      (in.pad_pressed[PB_EAST] && !any_exists(w, kOwnsEast));
    if (press) {
      click(w, *cur);
    } else if (back) {
      for (const Candidate& c : list)
        if (c.back) {
          focus = c.e->id;
          chosen = true;
          click(w, c);
          break;
        }
    } else if (keys) {
      // The pointer rests on the focus, so the button shows itself lit as
      // it does under the pointer.
      w.set_pointer_scene(cur->cx, cur->cy);
      set_u = w.input.ptr_u;
      set_v = w.input.ptr_v;
    }
  }

  // The box the focused button is seen as: its look's picture where it has
  // one, else its mask.
  static Entity::Box seen_box(const Entity& e) {
    for (const Focusable& f : kFocusable) {
      if (!f.look || e.kind_name() != f.kind) continue;
      const SpriteDef* d = sprite_def(sprite_index(f.look));
      if (!d) break;
      const double l = e.x + f.look_dx - d->origin_x, t = e.y + f.look_dy - d->origin_y;
      return {l, t, l + d->width, t + d->height};
    }
    return e.box();
  }

  void draw(World& w) {
    if (focus == 0 || !shown) return;
    // Looked up afresh: the frame's handlers may have removed it.
    Entity* e = w.find(focus);
    if (!e || !e->alive || !e->visible) return;
    const Entity::Box b = seen_box(*e);
    const Colour saved = w.draw.colour;
    const double saved_alpha = w.draw.alpha;
    // A bright frame with a glow of two wider, fainter ones around it,
    // breathing slowly. It follows the button's rounded corners (a pill or a
    // round button gets a pill or a ring) and keeps close to it, so that the
    // labels beside a button stay clear.
    const double pulse = 0.8 + 0.2 * std::sin(static_cast<double>(w.frame_count) * 0.12);
    struct Ring {
      double margin, width, alpha;
      Colour colour;  // blue high byte, green, red low
    };
    const Ring rings[] = {{5.5, 3, 0.22, 0x00D0FF}, {3.5, 2.5, 0.5, 0x00E0FF}, {1.5, 2, 1.0, 0xA0FFFF}};
    // Long buttons are pills, the others tiles with softly rounded corners.
    const double bw = b.r - b.l, bh = b.b - b.t;
    const double corner = bw >= 2.5 * bh ? bh / 2 : 8;
    for (const Ring& g : rings) {
      w.set_colour(g.colour);
      w.set_alpha(g.alpha * pulse);
      rounded_frame(w, b.l - g.margin, b.t - g.margin, b.r + g.margin, b.b + g.margin, corner + g.margin, g.width);
    }
    w.set_colour(saved);
    w.set_alpha(saved_alpha);
  }

  // A rectangle with rounded corners of radius `rad`, drawn as lines.
  static void rounded_frame(World& w, double l, double t, double r, double b, double rad, double width) {
    rad = std::min({rad, (r - l) / 2, (b - t) / 2});
    constexpr int kSteps = 6;  // segments per quarter circle
    constexpr double kQuarter = 1.5707963267948966;
    const double cx[] = {r - rad, l + rad, l + rad, r - rad}, cy[] = {t + rad, t + rad, b - rad, b - rad};
    double px = r, py = b - rad;  // the right edge's lower end
    for (int c = 0; c < 4; ++c) {
      // Corners in turn: top right, top left, bottom left, bottom right,
      // each from its straight edge into its arc.
      const double a0 = c * kQuarter;
      for (int i = 0; i <= kSteps; ++i) {
        const double a = a0 + kQuarter * i / kSteps;
        const double qx = cx[c] + rad * std::cos(a), qy = cy[c] - rad * std::sin(a);
        w.draw_line(px, py, qx, qy, width);
        px = qx, py = qy;
      }
    }
  }
};

std::map<const World*, std::shared_ptr<FocusState>>& states() {
  // One a thread: each world lives on the thread that made it.
  thread_local std::map<const World*, std::shared_ptr<FocusState>> m;
  return m;
}

}  // namespace

void install_menu_focus(World& w) {
  auto st = std::make_shared<FocusState>();
  states()[&w] = st;
  w.on_input_ready.add([st](World& world) { st->input(world); });
  w.on_top_draw.add([st](World& world) { st->draw(world); });
}

void menu_focus_hold(World& w, bool hold) {
  auto it = states().find(&w);
  if (it != states().end()) it->second->hold = hold;
}

int64_t menu_focus_id(const World& w) {
  auto it = states().find(&w);
  return it == states().end() ? 0 : it->second->focus;
}

bool menu_focus_shown(const World& w) {
  auto it = states().find(&w);
  return it != states().end() && it->second->focus != 0 && it->second->shown;
}

}  // namespace zt
