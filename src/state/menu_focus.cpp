#include "state/menu_focus.h"
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <vector>
#include "runtime/world.h"

namespace zt {

namespace {

// The buttons that take the focus, by kind, in the order in which a screen
// gives its first focus. `back`: the screen's way back (Escape, east).
struct Focusable {
  const char* kind;
  bool back = false;
};
constexpr Focusable kFocusable[] = {
    // Title: the start prompt, then the panels.
    {"press_title"},
    {"title_play"}, {"title_Options"}, {"title_credits"}, {"title_Exit"},
    {"title_continue"}, {"title_press_new"}, {"title_load_press"},
    {"quorv_games"},
    // Controls screen (over the options panel).
    {"control_row"}, {"controls_reset"}, {"controls_back", true},
    // Options panel.
    {"title_press_full"}, {"title_press_2"}, {"music_choose"}, {"bg_color"}, {"ghost_choose"},
    {"controls_button"},
    // Customisation.
    {"c1_button"}, {"c2_button"}, {"c3_button"}, {"shape_button"}, {"decrease"}, {"increase"},
    {"object166"},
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
constexpr const char* kOwnsEnter[] = {"titlle_how_play", "namebox", "namebox_LC1", "arrow_one", "color_keys"};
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
    const bool left = in.pressed[K_LEFT] || in.stick_left;
    const bool right = in.pressed[K_RIGHT] || in.stick_right;
    const bool up = in.pressed[K_UP] || in.stick_up;
    const bool down = in.pressed[K_DOWN] || in.stick_down;
    // In a level (its controller is there, on the win screen too) the
    // arrows, the d-pad and the stick run the byte: the focus never takes them.
    if ((left || right || up || down) && !w.exists("go")) {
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
    const bool back = shown && ((in.pressed[K_ESCAPE] && !any_exists(w, kOwnsEscape)) ||
                                (in.pad_pressed[PB_EAST] && !any_exists(w, kOwnsEast)));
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

  void draw(World& w) {
    if (focus == 0 || !shown) return;
    // Looked up afresh: the frame's handlers may have removed it.
    Entity* e = w.find(focus);
    if (!e || !e->alive || !e->visible) return;
    const Entity::Box b = e->box();
    const Colour saved = w.draw.colour;
    const double saved_alpha = w.draw.alpha;
    // A bright frame with a glow of two wider, fainter ones around it,
    // breathing slowly.
    const double pulse = 0.8 + 0.2 * std::sin(static_cast<double>(w.frame_count) * 0.12);
    struct Ring {
      double margin, width, alpha;
      Colour colour;  // blue high byte, green, red low
    };
    const Ring rings[] = {{9, 6, 0.22, 0x00D0FF}, {6, 4, 0.5, 0x00E0FF}, {3, 3, 1.0, 0xA0FFFF}};
    for (const Ring& g : rings) {
      w.set_colour(g.colour);
      w.set_alpha(g.alpha * pulse);
      const double l = b.l - g.margin, t = b.t - g.margin, r = b.r + g.margin, bt = b.b + g.margin;
      w.draw_line(l - g.width / 2, t, r + g.width / 2, t, g.width);
      w.draw_line(r, t, r, bt, g.width);
      w.draw_line(r + g.width / 2, bt, l - g.width / 2, bt, g.width);
      w.draw_line(l, bt, l, t, g.width);
    }
    w.set_colour(saved);
    w.set_alpha(saved_alpha);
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
