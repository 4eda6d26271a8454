/*
 * Rebinds actions through one piece of shared state, the panel's listening: a pressed row sets it
 * through listen(), and the panel's on_input turns the next accepted press into a binding in C()
 * and saves it at once. Opening destroys the options rows and creates the panel, which makes its
 * own rows and buttons; close() rebuilds the options and destroys the panel, whose on_destroy
 * removes what it made. Menu focus is held from listen() until a binding is accepted or given up,
 * so that the keys being tried do not also work the menu.
 */
#include "frontend/controls_screen.h"
#include <algorithm>
#include "frontend/options.h"
#include "runtime/world.h"
#include "state/controls.h"
#include "state/menu_focus.h"

namespace zt {

namespace {

// The panel's layout, from the top-left corner of the view it opened in.
constexpr double kRowLeft = 60, kRowTop = 104, kRowStep = 44, kRowHeight = 36;
// Offsets from a row's left edge. The headings and control_row::on_draw both subtract 60 and 40
// from them, so a change must be made in both places to keep the columns under their headings.
constexpr double kKeyColumn = 290, kPadColumn = 425;
constexpr double kButtonsY = 424, kResetX = 220, kBackX = 420;
// Row i starts at 104 + i * 44, so a sixth row starts at 324, clear of this line, while a seventh
// would start at 368, only 12 above it.
constexpr double kMessageY = 380;

constexpr Colour kHeading = 0xFFE838;  // pale cyan (blue high byte)
constexpr Colour kWarning = 0x6060FF;  // soft red
constexpr Colour kDim = 12632256;      // light grey

// The options panel's own rows, which the screen takes the place of.
const char* const kGrid[] = {"title_screen_full", "how_to_play", "title_press_full", "title_press_2",
                             "title_change_music", "music_choose", "BG_choose", "bg_color"};

// Null when no panel is open, so callers test the result. The cast relies on that kind name
// belonging to controls_panel alone.
controls_panel* panel_of(World& w) { return static_cast<controls_panel*>(w.first("controls_panel")); }

}  // namespace

// The how-to text takes the panel's place; the row steps aside with the grid.
void controls_button::on_frame() {
  visible = !world->exists("titlle_how_play");
  if (visible) HoverButton::on_frame();
}

void controls_button::on_input() {
  if (visible) HoverButton::on_input();
}

void controls_button::on_press() {
  World& w = *world;
  if (w.exists("controls_panel")) return;
  // These rows are destroyed, not hidden, and close() makes them anew. A kind that
  // create_options_grid makes but kGrid lacks would stay under the panel and be doubled on return.
  for (const char* k : kGrid) w.destroy_all(k);
  w.create<controls_panel>(w.view.x, w.view.y);
  destroy();
}

void controls_button::on_draw() {
  World& w = *world;
  const DrawState before = w.draw;
  draw_self();
  // The row's label, drawn like the panel's own labels: words on a dark
  // strip, never a button, readable on every background colour.
  w.set_alpha(std::min(1.0, alpha));
  w.set_colour(c_white);
  w.draw_sprite("spr_controls_label", 0, x - kLabelLeft, y);
  w.draw = before;
}

void controls_panel::visit_fields(FieldVisitor& v) {
  v.field("listening", listening);
  v.field("listen_from", listen_from);
  v.field("message", message);
  v.field("message_bad", message_bad);
}

void controls_panel::on_create() {
  World& w = *world;
  listening = -1;
  message = "Choose an action, then press its new key or button";
  // The way back and the options panel's other rows step aside.
  for (Entity* a : w.all("arrow_back_2")) a->visible = false;
  // The index is both the place and the Action value, so rows follow the enum's order; action 2
  // sits at y + 104 + 88. The action is set once create returns and is 0 until then.
  for (int i = 0; i < kActions; ++i) {
    auto* row = w.create<control_row>(x + kRowLeft, y + kRowTop + i * kRowStep);
    row->action = i;
  }
  w.create<controls_reset>(x + kResetX, y + kButtonsY);
  w.create<controls_back>(x + kBackX, y + kButtonsY);
}

void controls_panel::on_destroy() {
  // The panel may go while a row still waits; without this the menu focus would stay held on the
  // options screen.
  menu_focus_hold(*world, false);
  for (const char* k : {"control_row", "controls_reset", "controls_back"}) world->destroy_all(k);
}

void controls_panel::listen(int action) {
  listening = action;
  // A row chosen in frame 100 gives 101, so the panel skips frame 100 even if its on_input runs
  // after the row's.
  listen_from = world->frame_count + 1;  // the press that chose the row is no binding
  message = std::string(action_label(static_cast<Action>(action))) + ": press a key or a pad button (Backspace: keep it)";
  message_bad = 0;
  menu_focus_hold(*world, true);
}

void controls_panel::close() {
  World& w = *world;
  // The grid and the button were destroyed on opening and must be rebuilt, while the back arrow
  // was only hidden and is shown again.
  create_options_grid(*world);
  w.create<controls_button>(kControlsButtonX, kControlsButtonY);
  for (Entity* a : w.all("arrow_back_2")) a->visible = true;
  destroy();
}

void controls_panel::on_input() {
  World& w = *world;
  if (listening < 0 || w.frame_count < listen_from) return;
  const Action a = static_cast<Action>(listening);
  // Ends the wait after C() has been changed. If saving fails, the message is replaced but the new
  // binding stays in force in memory.
  auto done = [&](const std::string& what) {
    message = std::string(action_label(a)) + ": " + what;
    message_bad = 0;
    listening = -1;
    menu_focus_hold(w, false);
    if (!save_controls(w)) {
      message = "The controls could not be saved";
      message_bad = 1;
    }
  };
  // Tested before the key loop, so Backspace cannot itself be bound. Nothing has changed, so this
  // path skips done() and its save.
  if (w.key_pressed(K_BACKSPACE)) {
    message = std::string(action_label(a)) + " keeps its binding";
    message_bad = 0;
    listening = -1;
    menu_focus_hold(w, false);
    return;
  }
  for (int k = 1; k < K_COUNT; ++k) {
    // Keys without a name are passed over silently. If two named keys go down in one frame, the
    // lower-numbered one is taken.
    if (!w.key_pressed(static_cast<Key>(k)) || key_name(static_cast<Key>(k)) == "?") continue;
    const std::string why = key_conflict(a, static_cast<Key>(k));
    if (!why.empty()) {
      message = why;
      message_bad = 1;
      // A refusal leaves listening set, so the row goes on waiting and another key can be tried
      // straight away.
      return;
    }
    C()[a].key = static_cast<Key>(k);
    done(key_label(static_cast<Key>(k)));
    return;
  }
  // Reached only when no named key was pressed this frame, so the keyboard wins over the pad. The
  // other half of the binding is left alone: a new button does not change the key.
  for (int b = 1; b < kPadButtons; ++b) {
    if (!w.pad_pressed(b)) continue;
    const std::string why = pad_conflict(a, b);
    if (!why.empty()) {
      message = why;
      message_bad = 1;
      return;
    }
    C()[a].pad = b;
    done(pad_label(b));
    return;
  }
}

void controls_panel::on_draw() {
  World& w = *world;
  const DrawState before = w.draw;
  // Headings and message are placed from the current view, but the rows stay where on_create put
  // them, so the columns line up only while the view stays where the panel opened.
  const View& v = w.view;
  // An opaque card over the options panel.
  w.set_alpha(0.94);
  w.set_colour(0x180A06);  // deep night blue
  w.draw_rect(v.x, v.y, v.x + v.width, v.y + v.height);
  w.set_alpha(1);
  w.set_colour(0xC08020);  // a blue rim
  w.draw_rect(v.x + 16, v.y + 12, v.x + v.width - 16, v.y + v.height - 12, true);
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.set_font("fnt_title");
  w.set_colour(kHeading);
  w.draw_text(v.x + 320, v.y + 44, "CONTROLS");
  w.set_font("fnt_text");
  w.set_colour(kDim);
  w.set_halign(HAlign::Left);
  w.draw_text(v.x + kRowLeft + 12, v.y + 84, "ACTION");
  w.draw_text(v.x + kRowLeft + kKeyColumn - 60, v.y + 84, "KEY");
  w.draw_text(v.x + kRowLeft + kPadColumn - 40, v.y + 84, "PAD");
  w.set_halign(HAlign::Centre);
  w.set_colour(message_bad ? kWarning : c_white);
  w.draw_text(v.x + 320, v.y + kMessageY, message);
  w.draw = before;
}

void control_row::on_input() {
  World& w = *world;
  if (!w.pointer_pressed_on(*this)) return;
  if (controls_panel* p = panel_of(w)) {
    w.sound_play("snd_title_selected");
    // Pressing another row during a wait moves the wait to that action; the first keeps its
    // binding.
    p->listen(action);
  }
}

void control_row::on_draw() {
  World& w = *world;
  const DrawState before = w.draw;
  const controls_panel* p = panel_of(w);
  const bool waiting = p && p->listening == action;
  const Box b = box();
  w.set_alpha(waiting ? 0.5 : 0.22);
  w.set_colour(waiting ? 0x40C0FF : 0x803010);
  w.draw_rect(b.l, b.t, b.r, b.b);
  w.set_alpha(1);
  w.set_font("fnt_text");
  w.set_valign(VAlign::Middle);
  w.set_halign(HAlign::Left);
  const double cy = (b.t + b.b) / 2;
  const Action a = static_cast<Action>(action);
  w.set_colour(c_white);
  w.draw_text(b.l + 12, cy, action_label(a));
  w.set_colour(waiting ? 65535 : kHeading);
  // Labels are read from C() at each draw, so a new binding or a reset shows without the row being
  // told.
  w.draw_text(b.l + kKeyColumn - 60, cy, waiting ? "..." : key_label(C()[a].key));
  w.draw_text(b.l + kPadColumn - 40, cy, waiting ? "..." : pad_label(C()[a].pad));
  w.draw = before;
}

void controls_reset::on_press() {
  World& w = *world;
  C().bind = Controls::defaults();
  controls_panel* p = panel_of(w);
  // The defaults are already in C() by now, so a failed save changes the message but does not
  // bring the old bindings back.
  const bool saved = save_controls(w);
  if (p) {
    p->listening = -1;
    p->message = saved ? "Every action has its first key and button again" : "The controls could not be saved";
    p->message_bad = saved ? 0 : 1;
  }
}

void controls_back::on_press() {
  // Nothing is saved on leaving, as each accepted binding already was; an action still waiting
  // keeps its old one.
  if (controls_panel* p = panel_of(*world)) p->close();
}

}  // namespace zt
