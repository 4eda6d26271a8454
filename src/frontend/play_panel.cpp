/*
 * Lays a settings screen over the title's options and draws two notices over the game: the name of
 * a track that has just begun and a mark for active assists. One Panel, held by the world, carries
 * the state that the input hook changes and the top-draw hook shows. Input reaches the panel
 * first; while open it acts on at most one command a frame and then empties the input for whatever
 * runs after it. The settings themselves are not kept in the panel: each change reads them from
 * the world, alters a copy, applies it and saves it.
 */
#include "frontend/play_panel.h"
#include <algorithm>
#include <array>
#include "frontend/caption_plate.h"
#include "runtime/assets.h"
#include "services/music.h"
#include "services/play_settings.h"

namespace zt {

namespace {

// Heard only: the world's sound model (and so a run's trace and dump) never
// knows of the screen.
void ui_sound(World& w, const char* name) {
  // An unknown sound name or a world without a platform plays nothing.
  const int s = sound_index(name);
  if (s >= 0 && w.platform) w.platform->sound_play(s, false);
}

// ---- The rows ----------------------------------------------------------------------

enum class Row { Music, Effects, Flashing, Hazards, LargeText, Extra, Speed, Invincible, Timer, Back };
// Must match the entries of kRowDefs. Too few entries would still compile and leave rows with a
// null label.
constexpr int kRows = 10;

// The table's order is the order on the screen, and the focus is an index into it. A null group
// means the row belongs to the heading above it.
struct RowDef {
  Row row;
  const char* group;  // the heading drawn left of the first row of a group
  const char* label;
};
constexpr std::array<RowDef, kRows> kRowDefs = {{
    {Row::Music, "VOLUME", "Music"},
    {Row::Effects, nullptr, "Effects"},
    {Row::Flashing, "COMFORT", "Reduce flashing"},
    {Row::Hazards, nullptr, "Colour-safe hazards"},
    {Row::LargeText, nullptr, "Larger dialogue text"},
    {Row::Extra, "FEEL", "Extra effects"},
    {Row::Speed, "ASSISTS", "Game speed"},
    {Row::Invincible, nullptr, "Invincibility"},
    {Row::Timer, "TIMER", "Speedrun timer"},
    {Row::Back, nullptr, "BACK"},
}};

bool is_number(Row r) { return r == Row::Music || r == Row::Effects || r == Row::Speed; }

// Layout from the view's top-left corner (the view is 640 by 480 in the title).
constexpr double kTop = 78, kStep = 34, kHeight = 28;
// Horizontal places, from the view's left edge. Downwards, row i starts at 78 + 34 i and is 28
// high, so BACK, row 9, runs from 384 to 412 and stays above the hint at 446.
constexpr double kGroupX = 40, kLabelX = 150, kValueL = 400, kValueR = 560;
constexpr double kBackL = 260, kBackR = 380;

constexpr Colour kCard = 0x180A06;     // deep night blue (blue high byte)
constexpr Colour kRim = 0xC08020;      // a blue rim
constexpr Colour kHeading = 0xFFE838;  // pale cyan
constexpr Colour kGroup = 0x38C8FF;    // amber
constexpr Colour kDim = 12632256;      // light grey
constexpr Colour kWarning = 0x6060FF;  // soft red
constexpr Colour kOn = 0x88FF4D;       // green
constexpr Colour kFocus = 0xFFE0A0;    // pale blue

std::string value_text(const PlaySettings& s, Row r) {
  auto onoff = [](bool b) { return std::string(b ? "ON" : "OFF"); };
  switch (r) {
    case Row::Music: return std::to_string(s.music) + " %";
    case Row::Effects: return std::to_string(s.effects) + " %";
    case Row::Flashing: return onoff(s.reduce_flashing);
    case Row::Hazards: return onoff(s.safe_hazards);
    case Row::LargeText: return onoff(s.large_text);
    case Row::Extra: return onoff(s.extra_effects);
    case Row::Speed: return std::to_string(s.speed) + " %";
    case Row::Invincible: return onoff(s.invincible);
    case Row::Timer: return onoff(s.timer);
    case Row::Back: return "";
  }
  return "";
}

// Whether a value is drawn in the "on" colour. Speed counts as on when it is below 100, since only
// then does it assist; the volumes are not lit at any value.
bool lit(const PlaySettings& s, Row r) {
  switch (r) {
    case Row::Flashing: return s.reduce_flashing;
    case Row::Hazards: return s.safe_hazards;
    case Row::LargeText: return s.large_text;
    case Row::Extra: return s.extra_effects;
    case Row::Invincible: return s.invincible;
    case Row::Timer: return s.timer;
    case Row::Speed: return s.speed < 100;
    default: return false;
  }
}

// One step of a row: -1 lower, +1 higher, 0 the press (a toggle, or a number
// one step up, round from its top to its bottom).
void change(PlaySettings& s, Row r, int dir) {
  // A press wraps while the arrows stop at the ends: for a volume at 100 a press gives 0 and right
  // leaves 100. Speed wraps from 100 to 50.
  auto step = [&](int& v, int lo, int hi) {
    if (dir == 0) v = v >= hi ? lo : v + 10;
    else v = std::clamp(v + 10 * dir, lo, hi);
  };
  // Left sets off and right sets on, whatever the value was; only a press flips it.
  auto toggle = [&](bool& b) { b = dir == 0 ? !b : dir > 0; };
  switch (r) {
    case Row::Music: step(s.music, 0, 100); break;
    case Row::Effects: step(s.effects, 0, 100); break;
    case Row::Flashing: toggle(s.reduce_flashing); break;
    case Row::Hazards: toggle(s.safe_hazards); break;
    case Row::LargeText: toggle(s.large_text); break;
    case Row::Extra: toggle(s.extra_effects); break;
    case Row::Speed: step(s.speed, 50, 100); break;
    case Row::Invincible: toggle(s.invincible); break;
    case Row::Timer: toggle(s.timer); break;
    case Row::Back: break;
  }
}

// ---- The track-name banner -----------------------------------------------------------

constexpr int64_t kBannerFrames = 150;  // three seconds at 50 frames a second

// Watches the world's sounds instead of being told of a change, so code that starts a track needs
// no call here.
struct Banner {
  int track = -1;  // the sound number last heard
  std::string text;
  int64_t until = -1;  // frame_count at which it is gone

  // Runs once for each top draw. If several of the tracks play at once, the last in the list wins.
  void step(World& w) {
    int now = -1;
    for (double t : {static_cast<double>(track_a), static_cast<double>(track_b), static_cast<double>(track_c),
                     static_cast<double>(snd_unity_number()), static_cast<double>(snd_timelapse_number()),
                     static_cast<double>(snd_Wolm_number())})
      if (w.sound_playing(static_cast<int>(t))) now = static_cast<int>(t);
    // Only a different track starts the banner, so one that goes on playing does not keep it up.
    if (now >= 0 && now != track) {
      text = "Now playing: " + track_title(now);
      until = w.frame_count + kBannerFrames;
    }
    // Silence leaves the last track in place: the same track starting again after a pause is not
    // announced a second time.
    if (now >= 0) track = now;
  }

  void draw(World& w) const {
    if (w.frame_count >= until || text.empty()) return;
    // The drawing state is shared, so it is put back at the end for whatever draws next.
    const DrawState before = w.draw;
    const double left = static_cast<double>(until - w.frame_count);
    // Full strength until 25 frames are left, then falling evenly: 10 frames left give 0.4.
    const double a = std::min(1.0, left / 25.0);  // fades out over its last half second
    w.set_font("fnt_text");
    w.set_halign(HAlign::Right);
    w.set_valign(VAlign::Middle);
    // In the view's own coordinates: the overlay's shape differs from scene
    // to scene (a level's is tall and narrow), and text there would stretch.
    const View& v = w.view;
    // The text is right-aligned at x, so the plate reaches left by the text's width plus 14. The
    // font must be set before the width is measured.
    const double x = v.x + v.width - 16, y = v.y + v.height - 20, half = w.text_width(text) + 14;
    w.set_alpha(0.85 * a);
    w.set_colour(kCard);
    w.draw_rect(x - half, y - 13, x + 8, y + 13);
    w.set_alpha(a);
    w.set_colour(kRim);
    w.draw_rect(x - half, y - 13, x + 8, y + 13, true);
    w.set_colour(c_white);
    w.draw_text(x, y, text);
    w.draw = before;
  }
};

// ---- The assists' mark ---------------------------------------------------------------

// While an assist is on, a level says so in its lower left corner.
void draw_assist_mark(World& w) {
  const PlaySettings s = play_settings(w);
  // The entity "go" stands for being in a level; without it no mark is drawn.
  if (!s.assisted() || !w.exists("go")) return;
  std::string text = "ASSIST:";
  if (s.speed < 100) text += " speed " + std::to_string(s.speed) + " %";
  // The comma appears only after a speed: "ASSIST: speed 80 %, invincible", but "ASSIST:
  // invincible" alone.
  if (s.invincible) text += std::string(s.speed < 100 ? "," : "") + " invincible";
  const DrawState before = w.draw;
  const View& v = w.view;
  w.set_font("fnt_text");
  w.set_halign(HAlign::Left);
  w.set_valign(VAlign::Middle);
  // The 16 extra pixels leave 8 on each side, as the text starts 8 to the right of the plate's
  // left edge.
  const double x = v.x + 14, y = v.y + v.height - 20, width = w.text_width(text) + 16;
  w.set_alpha(0.85);
  w.set_colour(kCard);
  w.draw_rect(x - 6, y - 12, x + width - 6, y + 12);
  w.set_alpha(1);
  w.set_colour(kGroup);
  w.draw_rect(x - 6, y - 12, x + width - 6, y + 12, true);
  w.draw_text(x + 2, y, text);
  w.draw = before;
}

// ---- The screen ----------------------------------------------------------------------

struct Panel {
  // The screen's whole state between frames; both hooks and play_panel_view() work on the same
  // one.
  bool open = false;
  int focus = 0;
  std::string message;
  bool message_bad = false;
  double last_u = -1, last_v = -1;  // where the pointer was: it takes the focus only when it moves
  Banner banner;

  // The full-screen button stands for the whole options grid. The test decides whether the screen
  // may open, whether it must close and whether the MORE button is drawn.
  static bool options_showing(const World& w) {
    return w.scene_name() == "room_title_screen" && w.exists("title_press_full") && !w.exists("controls_panel") &&
           !w.exists("titlle_how_play");
  }

  // In room coordinates, the same ones draw_more() draws the button with; the rows are placed from
  // the view's corner instead.
  static bool on_more(const World& w) {
    const double px = w.pointer_x(), py = w.pointer_y();
    return px >= kMoreButtonX && px < kMoreButtonX + kMoreButtonW && py >= kMoreButtonY &&
           py < kMoreButtonY + kMoreButtonH;
  }

  // The row under the pointer, or -1. Rows are 34 apart but 28 high, so the 6 pixels between two
  // rows hit nothing. The sizes are those draw() uses and must change with it.
  int row_at(const World& w) const {
    const double px = w.pointer_x() - w.view.x, py = w.pointer_y() - w.view.y;
    for (int i = 0; i < kRows; ++i) {
      const double t = kTop + i * kStep;
      const bool back = kRowDefs[static_cast<size_t>(i)].row == Row::Back;
      const double l = back ? kBackL : kLabelX - 8, r = back ? kBackR : kValueR;
      if (py >= t && py < t + kHeight && px >= l && px < r) return i;
    }
    return -1;
  }

  void set(World& w, const PlaySettings& s) {
    // Applied before saving, so a failed write does not hold the change back; only the message
    // tells of it. A later save that succeeds replaces that message.
    apply_play_settings(w, s);
    if (save_play_settings(w.save_dir, s)) {
      message = s.assisted() ? "Assists on: runs are kept apart from the records" : "";
      message_bad = false;
    } else {
      message = "The settings could not be saved";
      message_bad = true;
    }
  }

  void press(World& w, int row, int dir) {
    const Row r = kRowDefs[static_cast<size_t>(row)].row;
    // BACK has nothing to save, since each change was saved when it was made.
    if (r == Row::Back) {
      open = false;
      ui_sound(w, "snd_title_selected");
      return;
    }
    PlaySettings s = play_settings(w);
    change(s, r, dir);
    ui_sound(w, "snd_title_choose");
    set(w, s);
  }

  // The screen takes this frame's presses; nothing behind it sees them.
  static void swallow(InputState& in) {
    // Only this frame's events are emptied. The pointer's position stays, as the drawing still
    // needs it.
    in.pressed.fill(false);
    in.released.fill(false);
    in.mb_pressed.fill(false);
    in.mb_released.fill(false);
    in.pad_pressed.fill(false);
    in.pad_released.fill(false);
    in.stick_left = in.stick_right = in.stick_up = in.stick_down = false;
    in.any_pressed = false;
    in.typed.clear();
  }

  // While closed it looks only for the opening command and leaves all other input to the title.
  void input(World& w) {
    InputState& in = w.input;
    if (!open) {
      if (!options_showing(w)) return;
      if (in.pressed[K_O] || in.pad_pressed[PB_NORTH] || (in.mb_pressed[MB_LEFT] && on_more(w))) {
        open = true;
        focus = 0;
        message.clear();
        // Remembers where the pointer rests, so that a still pointer lying over a row does not
        // take the focus from the first row on the next frame.
        last_u = in.ptr_u, last_v = in.ptr_v;
        ui_sound(w, "snd_title_selected");
        // The opening press is used up here; otherwise a click or key would also act on the
        // options behind.
        swallow(in);
      }
      return;
    }
    // The options went away while the screen was open. It closes without a sound and leaves the
    // input to whatever shows now.
    if (!options_showing(w)) {
      open = false;
      return;
    }
    const bool up = in.pressed[K_UP] || in.pad_pressed[PB_DPAD_UP] || in.stick_up;
    const bool down = in.pressed[K_DOWN] || in.pad_pressed[PB_DPAD_DOWN] || in.stick_down;
    const bool left = in.pressed[K_LEFT] || in.pad_pressed[PB_DPAD_LEFT] || in.stick_left;
    const bool right = in.pressed[K_RIGHT] || in.pad_pressed[PB_DPAD_RIGHT] || in.stick_right;
    const bool enter = in.pressed[K_ENTER] || in.pressed[K_SPACE] || in.pad_pressed[PB_SOUTH];
    // The key and pad button that open the screen also close it.
    const bool back = in.pressed[K_ESCAPE] || in.pressed[K_BACKSPACE] || in.pad_pressed[PB_EAST] ||
                      in.pressed[K_O] || in.pad_pressed[PB_NORTH];
    const int hit = row_at(w);
    // Comes before the commands, so a key pressed in the same frame acts on the row the pointer
    // has just reached.
    if (hit >= 0 && (in.ptr_u != last_u || in.ptr_v != last_v)) focus = hit;
    last_u = in.ptr_u, last_v = in.ptr_v;
    // The chain takes one command a frame, and leaving wins over all the others.
    if (back) {
      open = false;
      ui_sound(w, "snd_title_selected");
    } else if (up) {
      // Adding kRows first keeps the number from going below zero: from row 0 it goes to 9.
      focus = (focus + kRows - 1) % kRows;
    } else if (down) {
      focus = (focus + 1) % kRows;
    } else if (left || right) {
      // BACK ignores left and right; press() would close the screen on any direction.
      if (kRowDefs[static_cast<size_t>(focus)].row != Row::Back) press(w, focus, left ? -1 : 1);
    } else if (enter) {
      press(w, focus, 0);
    } else if (in.mb_pressed[MB_LEFT] && hit >= 0) {
      // A click takes the row under the pointer even if the pointer has not moved since the keys
      // shifted the focus.
      focus = hit;
      const Row r = kRowDefs[static_cast<size_t>(hit)].row;
      const double px = w.pointer_x() - w.view.x;
      // A number: the left half of its value lowers it, the right half raises it.
      int dir = 0;
      // The middle is at 480. There is no lower limit, so a click on the label lowers the number
      // too. Toggles keep 0 and flip.
      if (is_number(r)) dir = px < (kValueL + kValueR) / 2 ? -1 : 1;
      press(w, hit, dir);
    }
    // Reached also when nothing was pressed for the panel or when it has just closed, so the
    // Escape that leaves the screen does not act on the title as well.
    swallow(in);
  }

  // Not drawn while the screen is open, since the card covers the options.
  void draw_more(World& w) const {
    if (open || !options_showing(w)) return;
    const DrawState before = w.draw;
    const bool hot = on_more(w);
    const double l = kMoreButtonX, t = kMoreButtonY, r = l + kMoreButtonW, b = t + kMoreButtonH;
    w.set_alpha(1);
    w.set_colour(hot ? 0x603010 : 0x301808);
    w.draw_rect(l, t, r, b);
    w.set_colour(hot ? 0xFFFFA0 : 0xFFC850);
    w.draw_rect(l, t, r, b, true);
    w.draw_rect(l + 1, t + 1, r - 1, b - 1, true);
    w.set_font("fnt_text");
    w.set_halign(HAlign::Centre);
    w.set_valign(VAlign::Middle);
    w.set_colour(c_white);
    w.draw_text((l + r) / 2, (t + b) / 2, "MORE O/Y");
    w.draw = before;
  }

  void draw(World& w) const {
    draw_more(w);
    if (!open) return;
    const DrawState before = w.draw;
    const View& v = w.view;
    // Read afresh for each draw, so the rows show the settings in force and not a copy of the
    // panel's own.
    const PlaySettings s = play_settings(w);
    w.set_alpha(1);
    w.set_colour(kCard);
    // Opaque and as large as the view, so it has to come before everything else on the screen.
    w.draw_rect(v.x, v.y, v.x + v.width, v.y + v.height);
    w.set_alpha(1);
    w.set_colour(kRim);
    w.draw_rect(v.x + 16, v.y + 12, v.x + v.width - 16, v.y + v.height - 12, true);
    w.set_halign(HAlign::Centre);
    w.set_valign(VAlign::Middle);
    w.set_font("fnt_title");
    w.set_colour(kHeading);
    w.draw_text(v.x + 320, v.y + 42, "YOUR WAY");
    w.set_font("fnt_text");
    for (int i = 0; i < kRows; ++i) {
      const RowDef& d = kRowDefs[static_cast<size_t>(i)];
      const double t = v.y + kTop + i * kStep, cy = t + kHeight / 2;
      const bool focused = i == focus;
      // Drawn as a button without a value, hence the early continue. It relies on the alpha of 1
      // that the row before it leaves.
      if (d.row == Row::Back) {
        w.set_colour(focused ? 0x603010 : 0x301808);
        w.draw_rect(v.x + kBackL, t, v.x + kBackR, t + kHeight);
        w.set_colour(focused ? kFocus : kRim);
        w.draw_rect(v.x + kBackL, t, v.x + kBackR, t + kHeight, true);
        w.set_halign(HAlign::Centre);
        w.set_colour(c_white);
        w.draw_text(v.x + (kBackL + kBackR) / 2, cy, d.label);
        continue;
      }
      if (d.group) {
        w.set_halign(HAlign::Left);
        w.set_colour(kGroup);
        w.draw_text(v.x + kGroupX, cy, d.group);
      }
      w.set_alpha(focused ? 0.5 : 0.22);
      w.set_colour(focused ? 0x806020 : 0x803010);
      w.draw_rect(v.x + kLabelX - 8, t, v.x + kValueR, t + kHeight);
      // The row's body is see-through; its rim and text need full strength again.
      w.set_alpha(1);
      if (focused) {
        w.set_colour(kFocus);
        w.draw_rect(v.x + kLabelX - 8, t, v.x + kValueR, t + kHeight, true);
      }
      w.set_halign(HAlign::Left);
      w.set_colour(c_white);
      w.draw_text(v.x + kLabelX, cy, d.label);
      w.set_halign(HAlign::Centre);
      const double mid = v.x + (kValueL + kValueR) / 2;
      // The arrows mark the rows where the side of a click matters.
      if (is_number(d.row)) {
        w.set_colour(kDim);
        w.draw_text(v.x + kValueL + 14, cy, "<");
        w.draw_text(v.x + kValueR - 14, cy, ">");
      }
      w.set_colour(lit(s, d.row) ? kOn : kHeading);
      w.draw_text(mid, cy, value_text(s, d.row));
    }
    w.set_halign(HAlign::Centre);
    // A message takes the hint's place until a later change replaces or clears it, or the screen
    // is opened again.
    const std::string hint = message.empty() ? "Up, down: choose   Left, right, Enter: change   Escape: back" : message;
    w.set_colour(message_bad ? kWarning : message.empty() ? kDim : kGroup);
    w.draw_text(v.x + 320, v.y + 446, hint);
    w.draw = before;
  }
};

}  // namespace

// Empty for any other sound. The banner asks only for the six numbers it watches, all of which are
// named here.
std::string track_title(int n) {
  if (n == track_a) return "Run of Bytes";
  if (n == track_b) return "Broken Beat";
  if (n == track_c) return "Title Lilt";
  if (n == snd_unity_number()) return "Unity";
  if (n == snd_timelapse_number()) return "Timelapse";
  if (n == snd_Wolm_number()) return "Wolm";
  return "";
}

// Call it once for a world: each call adds another pair of hooks on the same Panel.
void install_play_panel(World& w) {
  Panel* p = &w.feature<Panel>();  // owned by the world, as its hooks are
  w.on_input_ready.add([p](World& world) { p->input(world); });
  w.on_top_draw.add([p](World& world) {
    // The order sets what lies on top: the banner and the assist mark come after the screen, whose
    // card would hide them.
    p->banner.step(world);
    p->draw(world);
    p->banner.draw(world);
    draw_assist_mark(world);
  });
}

PlayPanelView play_panel_view(World& w) {
  PlayPanelView v;
  const Panel& p = w.feature<Panel>();
  v.open = p.open;
  v.focus = p.focus;
  v.message = p.message;
  const Banner& b = p.banner;
  // The same limit as in Banner::draw(), so the text is reported only while the banner is up and
  // is empty afterwards.
  if (w.frame_count < b.until) v.banner = b.text;
  return v;
}

}  // namespace zt
