/*
 * Keeps the held state and per-frame edges of keys, mouse, pads and sticks, and turns input
 * scripts into events and back. begin_frame saves what was held, clears the one-frame flags and
 * carries out releases owed from the frame before; the down and up calls after it raise an edge
 * only where the held state changes. Pad and stick calls record the state per pad first, then
 * merge it into one. parse_input_script reads text with the name tables, format_script_event
 * writes lines in the same words, and edge_sequence finds an order of events from a frame's flags.
 */
#include <cmath>
#include "runtime/input.h"
#include "runtime/float_chars.h"
#include "runtime/ini.h"
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <sstream>

namespace zt {

namespace {
struct KeyName { const char* name; Key key; };
const KeyName kNamed[] = {
    {"left", K_LEFT},   {"right", K_RIGHT},   {"up", K_UP},       {"down", K_DOWN},
    {"enter", K_ENTER}, {"escape", K_ESCAPE}, {"space", K_SPACE}, {"shift", K_SHIFT},
    {"backspace", K_BACKSPACE},
    {"f1", K_F1}, {"f2", K_F2}, {"f3", K_F3}, {"f4", K_F4}, {"f5", K_F5}, {"f6", K_F6},
    {"f7", K_F7}, {"f8", K_F8}, {"f9", K_F9}, {"f10", K_F10}, {"f11", K_F11}, {"f12", K_F12},
};
}  // namespace

// Any letter case names the same key: "Enter", "ENTER" and "enter" alike.
Key key_from_name(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // One character can only name a letter or a digit, whose Key is its ASCII code: "A" becomes 'a',
  // 97. Other single characters match no name in the table and give K_NONE.
  if (lower.size() == 1) {
    char c = lower[0];
    if (c >= 'a' && c <= 'z') return static_cast<Key>(c);
    if (c >= '0' && c <= '9') return static_cast<Key>(c);
  }
  for (const auto& k : kNamed)
    if (lower == k.name) return k.key;
  return K_NONE;
}

std::string key_names() {
  std::string out = "a to z, 0 to 9";
  for (const auto& k : kNamed) out += std::string(", ") + k.name;
  return out;
}

std::string key_name(Key k) {
  if ((k >= 'a' && k <= 'z') || (k >= '0' && k <= '9')) return std::string(1, static_cast<char>(k));
  for (const auto& n : kNamed)
    if (n.key == k) return n.name;
  return "?";
}

// The order matters: the held copies come before the owed releases, so those count as events of
// the new frame, and the flags are cleared before key_up and mouse_up set released again. Space
// pressed and let go in frame 10 is held through 10; in 11 held_before is true, released is true
// and held is false.
void InputState::begin_frame() {
  held_before = held;
  mb_held_before = mb_held;
  pad_held_before = pad_held;
  stick_held_before = {stick_left_held, stick_right_held, stick_up_held, stick_down_held};
  pressed.fill(false);
  released.fill(false);
  mb_pressed.fill(false);
  mb_released.fill(false);
  pad_pressed.fill(false);
  pad_released.fill(false);
  stick_left = stick_right = stick_up = stick_down = false;
  stick_let_go.fill(false);
  any_pressed = false;
  hidden = false;
  touch_pressed = false;
  window_resized = false;
  typed.clear();
  for (int k = 0; k < K_COUNT; ++k)
    if (up_due[static_cast<size_t>(k)]) {
      up_due[static_cast<size_t>(k)] = false;
      key_up(static_cast<Key>(k));
    }
  for (int b = 0; b < MB_COUNT; ++b)
    if (mb_up_due[static_cast<size_t>(b)]) {
      mb_up_due[static_cast<size_t>(b)] = false;
      mouse_up(b);
    }
}

void InputState::key_down(Key k) {
  if (k <= K_NONE || k >= K_COUNT) return;
  if (!held[k]) {
    pressed[k] = true;
    any_pressed = true;
  }
  held[k] = true;
  // A new down cancels an owed release: down, let go and down again within one frame leaves the
  // key held into the next.
  up_due[k] = false;
}

void InputState::key_up(Key k) {
  if (k <= K_NONE || k >= K_COUNT) return;
  if (held[k]) released[k] = true;
  held[k] = false;
}

void InputState::mouse_down(int b) {
  if (b < 0 || b >= MB_COUNT) return;
  if (!mb_held[b]) mb_pressed[b] = true;
  mb_held[b] = true;
  mb_up_due[static_cast<size_t>(b)] = false;
}

// The release waits only when the press came in this frame and the key is still down; begin_frame
// then calls key_up. Otherwise key_up runs at once.
void InputState::key_let_go(Key k) {
  if (k <= K_NONE || k >= K_COUNT) return;
  if (pressed[k] && held[k]) up_due[k] = true;
  else key_up(k);
}

void InputState::mouse_let_go(int b) {
  if (b < 0 || b >= MB_COUNT) return;
  if (mb_pressed[b] && mb_held[b]) mb_up_due[static_cast<size_t>(b)] = true;
  else mouse_up(b);
}

void InputState::mouse_up(int b) {
  if (b < 0 || b >= MB_COUNT) return;
  if (mb_held[b]) mb_released[b] = true;
  mb_held[b] = false;
}

namespace {
struct PadName { const char* name; int b; };
const PadName kPadNames[] = {
    {"start", PB_START}, {"b", PB_EAST}, {"a", PB_SOUTH}, {"y", PB_NORTH}, {"x", PB_WEST},
    {"lb", PB_LB}, {"rb", PB_RB}, {"back", PB_BACK}, {"l3", PB_L3}, {"r3", PB_R3},
    {"dpad_up", PB_DPAD_UP}, {"dpad_down", PB_DPAD_DOWN}, {"dpad_left", PB_DPAD_LEFT},
    {"dpad_right", PB_DPAD_RIGHT}, {"guide", PB_GUIDE}, {"lt", PB_LT}, {"rt", PB_RT},
};
}  // namespace

std::string pad_button_name(int b) {
  for (const auto& n : kPadNames)
    if (n.b == b) return n.name;
  return "";
}

int pad_button_from_name(std::string_view name) {
  std::string low(name);
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& n : kPadNames)
    if (low == n.name) return n.b;
  return PB_NONE;
}

// Each pad's own state is kept apart from the merged one: a second pad pressing a button already
// held sets pad_dev but no new pad_pressed.
void InputState::pad_down(int b, int pad) {
  if (b < 0 || b >= kPadButtons || pad < 0 || pad >= kMaxPads) return;
  pad_dev[static_cast<size_t>(pad)][static_cast<size_t>(b)] = true;
  if (!pad_held[b]) pad_pressed[b] = true;
  pad_held[b] = true;
}

// This pad's flag is cleared before the search, so the loop finds only other holders. With pads 0
// and 1 both on button 3, the first pad_up returns from the loop and the second raises
// pad_released.
void InputState::pad_up(int b, int pad) {
  if (b < 0 || b >= kPadButtons || pad < 0 || pad >= kMaxPads) return;
  pad_dev[static_cast<size_t>(pad)][static_cast<size_t>(b)] = false;
  for (const auto& dev : pad_dev)
    if (dev[static_cast<size_t>(b)]) return;  // another pad still holds it
  if (pad_held[b]) pad_released[b] = true;
  pad_held[b] = false;
}

// Works from the merged state: the first pad to push a direction raises its event, the last to let
// go sets stick_let_go, and repeated calls with the same state change nothing.
void InputState::stick_dir(int dir, bool down, int pad) {
  if (dir < 0 || dir >= STICK_DIRS || pad < 0 || pad >= kMaxPads) return;
  stick_dev[static_cast<size_t>(pad)][static_cast<size_t>(dir)] = down;
  bool any = false;
  for (const auto& dev : stick_dev) any = any || dev[static_cast<size_t>(dir)];
  // Both tables follow StickDir order; this held hides the member of the same name.
  bool* held[] = {&stick_left_held, &stick_right_held, &stick_up_held, &stick_down_held};
  bool* event[] = {&stick_left, &stick_right, &stick_up, &stick_down};
  if (any && !*held[dir]) *event[dir] = true;
  if (!any && *held[dir]) stick_let_go[static_cast<size_t>(dir)] = true;
  *held[dir] = any;
}

void InputState::stick(bool left, bool down, int pad) { stick_dir(left ? STICK_LEFT : STICK_RIGHT, down, pad); }

// Goes through pad_up and stick_dir, so a button or direction that another pad still holds stays
// held and raises no release.
void InputState::pad_gone(int pad) {
  if (pad < 0 || pad >= kMaxPads) return;
  for (int b = 0; b < kPadButtons; ++b)
    if (pad_dev[static_cast<size_t>(pad)][static_cast<size_t>(b)]) pad_up(b, pad);
  for (int d = 0; d < STICK_DIRS; ++d)
    if (stick_dev[static_cast<size_t>(pad)][static_cast<size_t>(d)]) stick_dir(d, false, pad);
}

namespace {

bool parse_double(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto r = shortest_from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}


// Knows nothing of quotes: a quoted text with spaces falls into several words, so the 'type'
// action cuts its text from the line instead.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Text from the script as it may stand in a one-line message: bytes that
// are not printable ASCII (a NUL, a line break, an escape) appear as \xNN,
// and a long message is cut.
std::string printable(std::string_view s) {
  // Counts bytes of the input; an escaped byte takes four characters, so the result may reach 4 *
  // 160 + 3 = 643.
  constexpr size_t kLongest = 160;
  std::string out;
  for (unsigned char c : s.substr(0, kLongest)) {
    if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  if (s.size() > kLongest) out += "...";
  return out;
}

}  // namespace

// Stops at the first error and gives no partial script. Blank and comment lines add no event but
// are counted, so the number in a message matches the text. Frames may not go back, which keeps
// the events sorted without a sort.
std::optional<InputScript> parse_input_script(std::string_view text, std::string& error) {
  InputScript script;
  int64_t last = 0;
  int lineno = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& why) {
    error = "input script line " + std::to_string(lineno) + ": " + printable(why);
    return std::nullopt;
  };
  // With <=, an empty text or the end after a last newline is read as one more empty line and
  // skipped; pos is then size + 1, which ends the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? text.size() - pos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineno;
    // A '#' starts a comment, except inside a quoted text.
    std::string line;
    bool quoted = false;
    for (char c : raw) {
      if (c == '"') quoted = !quoted;
      if (c == '#' && !quoted) break;
      if (c != '\r') line.push_back(c);
    }
    auto words = split_words(line);
    if (words.empty()) continue;
    if (words.size() < 2) return fail("expected '<frame> <action> ...'");
    ScriptEvent e;
    const std::string& f = words[0];
    int64_t frame = 0;
    bool rel = f[0] == '+';
    std::string_view digits = rel ? std::string_view(f).substr(1) : std::string_view(f);
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), frame);
    // Refuses a lone '+', trailing characters as in '12x', and a negative number, also after the
    // plus.
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || frame < 0)
      return fail("bad frame '" + f + "'");
    // Tested before the addition, because signed overflow is undefined.
    if (rel && frame > std::numeric_limits<int64_t>::max() - last) return fail("frame '" + f + "' is too large");
    // A '+' frame counts from the previous event: '100 press a', then '+5 release a' and '+5 tap
    // b' give 100, 105 and 110.
    e.frame = rel ? last + frame : frame;
    if (e.frame < last) return fail("frame " + std::to_string(e.frame) + " goes back in time");
    last = e.frame;
    const std::string& act = words[1];
    auto need = [&](size_t n) { return words.size() == n; };
    if (act == "press" || act == "release" || act == "tap") {
      if (!need(3)) return fail("'" + act + "' takes one key");
      e.key = key_from_name(words[2]);
      if (e.key == K_NONE) return fail("unknown key '" + words[2] + "' (keys: " + key_names() + ")");
      e.type = act == "press" ? ScriptEvent::Press : act == "release" ? ScriptEvent::Release : ScriptEvent::Tap;
    } else if (act == "type") {
      // First and last quote of the line, so quotes in between belong to the text. One quote alone
      // gives q1 == q2 and fails; two side by side give an empty text.
      size_t q1 = line.find('"');
      size_t q2 = line.rfind('"');
      if (q1 == std::string::npos || q2 == q1) return fail("'type' takes a quoted text");
      e.type = ScriptEvent::Type_;
      e.text = line.substr(q1 + 1, q2 - q1 - 1);
    } else if (act == "type-bytes") {
      if (!need(3) || words[2].size() % 2 != 0) return fail("'type-bytes' takes the text's bytes in hex");
      e.type = ScriptEvent::Type_;
      for (size_t i = 0; i < words[2].size(); i += 2) {
        unsigned v = 0;
        auto h = std::from_chars(words[2].data() + i, words[2].data() + i + 2, v, 16);
        // Both digits must be read: '4g' stops after the 4 and fails. 'c3a9' gives the bytes c3
        // and a9.
        if (h.ec != std::errc() || h.ptr != words[2].data() + i + 2) return fail("'type-bytes' takes the text's bytes in hex");
        e.text.push_back(static_cast<char>(v));
      }
    } else if (act == "pointer-screen") {
      if (!need(4) || !parse_double(words[2], e.x) || !parse_double(words[3], e.y))
        return fail("'" + act + "' takes two numbers");
      e.type = ScriptEvent::PointerScreen;
    } else if (act == "pointer" || act == "pointer-gui" || act == "click") {
      if (!need(4) || !parse_double(words[2], e.x) || !parse_double(words[3], e.y))
        return fail("'" + act + "' takes two numbers");
      e.type = act == "pointer" ? ScriptEvent::Pointer : act == "pointer-gui" ? ScriptEvent::PointerGui : ScriptEvent::Click;
    } else if (act == "button") {
      if (!need(4)) return fail("'button' takes <left|right> <down|up>");
      if (words[2] == "left") e.button = MB_LEFT;
      else if (words[2] == "right") e.button = MB_RIGHT;
      else return fail("unknown mouse button '" + words[2] + "'");
      if (words[3] != "down" && words[3] != "up") return fail("expected down or up");
      e.down = words[3] == "down";
      e.type = ScriptEvent::Button;
    } else if (act == "pad") {
      // pad [P] <button N | stick DIR | NAME> <down|up>: P (1 to kMaxPads)
      // picks the pad, the first by default.
      e.type = ScriptEvent::Pad;
      size_t at = 2;
      // No button name begins with a digit, so a leading digit can only be a pad number. 'pad 2 a
      // down' gives e.pad = 1.
      if (words.size() > at && !words[at].empty() && std::isdigit(static_cast<unsigned char>(words[at][0]))) {
        double n;
        // The range tests come before the cast, since converting a double that does not fit an int
        // is undefined; the last test refuses fractions such as 1.5.
        if (!parse_double(words[at], n) || n < 1 || n > kMaxPads || n != static_cast<int>(n))
          return fail("bad pad number '" + words[at] + "' (1 to " + std::to_string(kMaxPads) + ")");
        e.pad = static_cast<int>(n) - 1;
        ++at;
      }
      // Words left, the final down or up included: three for 'button N' and 'stick DIR', two for a
      // name. Each accepted branch moves at on to that final word.
      const size_t rest = words.size() - at;
      static const char* kDirs[] = {"left", "right", "up", "down"};
      if (rest == 3 && words[at] == "button") {
        double n;
        if (!parse_double(words[at + 1], n) || n < 0 || n >= kPadButtons || n != static_cast<int>(n))
          return fail("bad pad button '" + words[at + 1] + "'");
        e.button = static_cast<int>(n);
        at += 2;
      } else if (rest == 3 && words[at] == "stick") {
        int dir = -1;
        for (int d = 0; d < STICK_DIRS; ++d)
          if (words[at + 1] == kDirs[d]) dir = d;
        if (dir < 0) return fail("'stick' takes left, right, up or down");
        // Stick directions are stored below zero so one field serves both: left -1, right -2, up
        // -3, down -4.
        e.button = -1 - dir;
        at += 2;
      } else if (rest == 2 && pad_button_from_name(words[at]) != PB_NONE) {
        e.button = pad_button_from_name(words[at]);
        at += 1;
      } else {
        std::string names;
        for (int b = 1; b < kPadButtons; ++b)
          if (!pad_button_name(b).empty()) names += (names.empty() ? "" : " ") + pad_button_name(b);
        return fail("'pad' takes 'button N', 'stick left|right|up|down' or a button name (" + names +
                    "), then down or up");
      }
      if (words[at] != "down" && words[at] != "up") return fail("expected down or up");
      e.down = words[at] == "down";
    } else {
      return fail("unknown action '" + act + "'");
    }
    script.events.push_back(std::move(e));
  }
  return script;
}

// Three events are enough: two raise both flags and a third ends in the other state, after which
// longer runs repeat the same results. Held before and after with both flags set gives up, down;
// held before, both flags and up after gives up, down, up.
std::vector<bool> edge_sequence(bool before, bool pressed, bool released, bool after) {
  // The shortest run of alternating downs and ups from `before` that gives
  // the flags: a down sets pressed only from up, an up sets released only
  // from down, exactly as key_down and key_up do.
  for (size_t n = 0; n <= 3; ++n) {
    std::vector<bool> seq;
    bool held = before, p = false, r = false;
    for (size_t i = 0; i < n; ++i) {
      const bool down = !held;
      seq.push_back(down);
      if (down) p = true;
      else r = true;
      held = down;
    }
    if (p == pressed && r == released && held == after) return seq;
  }
  // Flags no run of events gives (released from up): the edges as flagged.
  std::vector<bool> seq;
  if (pressed) seq.push_back(true);
  if (released) seq.push_back(false);
  return seq;
}

std::string format_script_event(const ScriptEvent& e) {
  std::ostringstream o;
  o << e.frame << ' ';
  switch (e.type) {
    case ScriptEvent::Press: o << "press " << key_name(e.key); break;
    case ScriptEvent::Release: o << "release " << key_name(e.key); break;
    case ScriptEvent::Tap: o << "tap " << key_name(e.key); break;
    case ScriptEvent::Type_: {
      // Between quotes only what reads back the same: no quote, no control byte.
      const bool plain = !e.text.empty() && std::none_of(e.text.begin(), e.text.end(), [](char c) {
        // Without the cast, bytes of UTF-8 text would be negative where char is signed and pass
        // for control bytes.
        const auto u = static_cast<unsigned char>(c);
        return c == '"' || u < 0x20 || u == 0x7f;
      });
      if (plain) {
        o << "type \"" << e.text << '"';
      } else {
        o << "type-bytes ";
        for (unsigned char c : e.text) {
          char b[3];
          std::snprintf(b, sizeof b, "%02x", c);
          o << b;
        }
      }
      break;
    }
    // Numbers in shortest round-trip form: they read back as the same doubles.
    case ScriptEvent::Pointer: o << "pointer " << format_number(e.x) << ' ' << format_number(e.y); break;
    case ScriptEvent::PointerGui: o << "pointer-gui " << format_number(e.x) << ' ' << format_number(e.y); break;
    case ScriptEvent::PointerScreen: o << "pointer-screen " << format_number(e.x) << ' ' << format_number(e.y); break;
    case ScriptEvent::Click: o << "click " << format_number(e.x) << ' ' << format_number(e.y); break;
    case ScriptEvent::Button: o << "button " << (e.button == MB_RIGHT ? "right" : "left") << ' ' << (e.down ? "down" : "up"); break;
    case ScriptEvent::Pad: {
      static const char* kDirs[] = {"left", "right", "up", "down"};
      o << "pad ";
      // Pads count from 1 in scripts, and the first is left out as the parser's default.
      if (e.pad > 0) o << e.pad + 1 << ' ';
      // Undoes -1 - dir: -3 gives 2, 'up'. The clamp keeps the index within kDirs for numbers
      // below -4.
      if (e.button < 0) o << "stick " << kDirs[std::clamp(-1 - e.button, 0, STICK_DIRS - 1)];
      else if (!pad_button_name(e.button).empty()) o << pad_button_name(e.button);
      else o << "button " << e.button;
      o << ' ' << (e.down ? "down" : "up");
      break;
    }
  }
  return o.str();
}

}  // namespace zt
