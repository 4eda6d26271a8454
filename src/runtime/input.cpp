#include <cmath>
#include "runtime/input.h"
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

Key key_from_name(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') return static_cast<Key>(c);
    if (c >= '0' && c <= '9') return static_cast<Key>(c);
  }
  for (const auto& k : kNamed)
    if (name == k.name) return k.key;
  return K_NONE;
}

std::string key_name(Key k) {
  if ((k >= 'a' && k <= 'z') || (k >= '0' && k <= '9')) return std::string(1, static_cast<char>(k));
  for (const auto& n : kNamed)
    if (n.key == k) return n.name;
  return "?";
}

void InputState::begin_frame() {
  pressed.fill(false);
  released.fill(false);
  mb_pressed.fill(false);
  mb_released.fill(false);
  pad_pressed.fill(false);
  pad_released.fill(false);
  stick_left = stick_right = false;
  any_pressed = false;
  typed.clear();
}

void InputState::key_down(Key k) {
  if (k <= K_NONE || k >= K_COUNT) return;
  if (!held[k]) {
    pressed[k] = true;
    any_pressed = true;
  }
  held[k] = true;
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
}

void InputState::mouse_up(int b) {
  if (b < 0 || b >= MB_COUNT) return;
  if (mb_held[b]) mb_released[b] = true;
  mb_held[b] = false;
}

void InputState::pad_down(int b) {
  if (b < 0 || b >= kPadButtons) return;
  if (!pad_held[b]) pad_pressed[b] = true;
  pad_held[b] = true;
}

void InputState::pad_up(int b) {
  if (b < 0 || b >= kPadButtons) return;
  if (pad_held[b]) pad_released[b] = true;
  pad_held[b] = false;
}

void InputState::stick(bool left, bool down) {
  bool& h = left ? stick_left_held : stick_right_held;
  if (down && !h) (left ? stick_left : stick_right) = true;
  h = down;
}

namespace {

bool parse_double(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}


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

std::optional<InputScript> parse_input_script(std::string_view text, std::string& error) {
  InputScript script;
  int64_t last = 0;
  int lineno = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& why) {
    error = "input script line " + std::to_string(lineno) + ": " + printable(why);
    return std::nullopt;
  };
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
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || frame < 0)
      return fail("bad frame '" + f + "'");
    if (rel && frame > std::numeric_limits<int64_t>::max() - last) return fail("frame '" + f + "' is too large");
    e.frame = rel ? last + frame : frame;
    if (e.frame < last) return fail("frame " + std::to_string(e.frame) + " goes back in time");
    last = e.frame;
    const std::string& act = words[1];
    auto need = [&](size_t n) { return words.size() == n; };
    if (act == "press" || act == "release" || act == "tap") {
      if (!need(3)) return fail("'" + act + "' takes one key");
      e.key = key_from_name(words[2]);
      if (e.key == K_NONE) return fail("unknown key '" + words[2] + "'");
      e.type = act == "press" ? ScriptEvent::Press : act == "release" ? ScriptEvent::Release : ScriptEvent::Tap;
    } else if (act == "type") {
      size_t q1 = line.find('"');
      size_t q2 = line.rfind('"');
      if (q1 == std::string::npos || q2 == q1) return fail("'type' takes a quoted text");
      e.type = ScriptEvent::Type_;
      e.text = line.substr(q1 + 1, q2 - q1 - 1);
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
      e.type = ScriptEvent::Pad;
      if (words.size() == 5 && words[2] == "button") {
        double n;
        if (!parse_double(words[3], n) || n < 0 || n >= kPadButtons || n != static_cast<int>(n))
          return fail("bad pad button '" + words[3] + "'");
        e.button = static_cast<int>(n);
      } else if (words.size() == 5 && words[2] == "stick" && (words[3] == "left" || words[3] == "right")) {
        e.button = words[3] == "left" ? -1 : -2;
      } else {
        return fail("'pad' takes 'button N' or 'stick left|right', then down or up");
      }
      if (words[4] != "down" && words[4] != "up") return fail("expected down or up");
      e.down = words[4] == "down";
    } else {
      return fail("unknown action '" + act + "'");
    }
    script.events.push_back(std::move(e));
  }
  return script;
}

std::string format_script_event(const ScriptEvent& e) {
  std::ostringstream o;
  o << e.frame << ' ';
  switch (e.type) {
    case ScriptEvent::Press: o << "press " << key_name(e.key); break;
    case ScriptEvent::Release: o << "release " << key_name(e.key); break;
    case ScriptEvent::Tap: o << "tap " << key_name(e.key); break;
    case ScriptEvent::Type_: o << "type \"" << e.text << '"'; break;
    case ScriptEvent::Pointer: o << "pointer " << e.x << ' ' << e.y; break;
    case ScriptEvent::PointerGui: o << "pointer-gui " << e.x << ' ' << e.y; break;
    case ScriptEvent::Click: o << "click " << e.x << ' ' << e.y; break;
    case ScriptEvent::Button: o << "button " << (e.button == MB_RIGHT ? "right" : "left") << ' ' << (e.down ? "down" : "up"); break;
    case ScriptEvent::Pad:
      if (e.button < 0) o << "pad stick " << (e.button == -1 ? "left" : "right");
      else o << "pad button " << e.button;
      o << ' ' << (e.down ? "down" : "up");
      break;
  }
  return o.str();
}

}  // namespace zt
