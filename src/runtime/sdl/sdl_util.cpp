// The SDL-free pieces of the platform: letterboxing, line breaking, pacing,
// WAV images and the controller button numbering.
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include "runtime/input.h"
#include "runtime/sdl/sdl_platform.h"

namespace zt {

// True when dev_dir holds an nvidia0 node or a dri entry starting with renderD. Errors go to ec
// instead of throwing, so a missing or unreadable folder counts as no device.
bool has_gpu_device(const std::string& dev_dir) {
  std::error_code ec;
  if (std::filesystem::exists(dev_dir + "/nvidia0", ec)) return true;
  for (std::filesystem::directory_iterator it(dev_dir + "/dri", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// The smaller of the two ratios fits the whole view: 640x480 in 1920x1200 gives min(3, 2.5) = 2.5,
// so 1600x1200 at x 160, y 0. A size of zero or less returns the default rectangle and avoids
// dividing by zero.
Rect4 letterbox(double out_w, double out_h, double view_w, double view_h) {
  Rect4 r;
  if (out_w <= 0 || out_h <= 0 || view_w <= 0 || view_h <= 0) return r;
  double s = std::min(out_w / view_w, out_h / view_h);
  r.w = view_w * s;
  r.h = view_h * s;
  r.x = (out_w - r.w) / 2;
  r.y = (out_h - r.h) / 2;
  return r;
}

// Splits at '#' and newline, then wraps each paragraph on its own. The result has at least one
// line, and empty paragraphs stay as empty lines: "a##b" gives "a", "" and "b". A width of zero or
// less turns wrapping off.
std::vector<std::string> break_lines(const std::string& text, double width,
                                     const std::function<double(const std::string&)>& measure) {
  std::vector<std::string> out;
  std::string para;
  auto wrap = [&](const std::string& p) {
    if (width <= 0 || measure(p) <= width) {
      out.push_back(p);
      return;
    }
    // Greedy word wrap; spaces at a break vanish, a word wider than the
    // width stands alone on its line.
    std::string line;
    size_t i = 0;
    while (i < p.size()) {
      size_t j = p.find(' ', i);
      if (j == std::string::npos) j = p.size();
      std::string word = p.substr(i, j - i);
      std::string trial = line.empty() ? word : line + " " + word;
      // With room for five equal letters, "aa bb cc" grows to "aa bb"; adding "cc" is too wide, so
      // "aa bb" is emitted and "cc" starts the next line. The empty check stops an overlong first
      // word from emitting a blank line.
      if (!line.empty() && measure(trial) > width) {
        out.push_back(line);
        line = word;
      } else {
        line = trial;
      }
      i = j + 1;
      if (j == p.size()) break;
    }
    out.push_back(line);
  };
  for (char ch : text) {
    if (ch == '#' || ch == '\n') {
      wrap(para);
      para.clear();
    } else if (ch != '\r') {
      para += ch;
    }
  }
  wrap(para);
  return out;
}

// Returns the seconds to sleep before the next frame. Deadlines advance by whole periods from the
// previous deadline, not from now, so small delays do not add up: at 50 fps a frame 5 ms late
// waits 15 ms instead of 20. An fps of zero or less means 60.
double Pacer::wait(double now, double fps) {
  double period = fps > 0 ? 1.0 / fps : 1.0 / 60;
  if (next_ < 0) next_ = now;
  next_ += period;
  double w = next_ - now;
  // Far behind (a stall, a dragged window): start a fresh grid rather than
  // running a burst of unpaced frames to make up the lost time.
  if (w < -3 * period) {
    next_ = now;
    return 0;
  }
  // Far ahead (fps lowered, clock jump): never sleep more than a frame.
  if (w > period) {
    next_ = now + period;
    return period;
  }
  // Up to three periods late, the grid is kept and frames run without sleep until they catch up.
  return std::max(0.0, w);
}

// Builds a 44-byte header and 16-bit mono samples, low byte first on any host. The sample data
// must fit the format's 32-bit sizes.
std::vector<uint8_t> wav_bytes(const std::vector<float>& samples, int rate) {
  std::vector<uint8_t> b;
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
  };
  b.reserve(44 + data);
  tag("RIFF");
  // The size leaves out the first 8 bytes, so 44 - 8 = 36 plus the data.
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(data);
  for (float s : samples) {
    float c = std::clamp(s, -1.0f, 1.0f);
    // Clamping first keeps loud samples from wrapping round; -1 becomes -32767, mirroring +1.
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return b;
}

// Face buttons map by position, with A at the bottom as south; a button not listed gives PB_NONE.
int pad_button_number(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_START: return PB_START;
    case SDL_CONTROLLER_BUTTON_B: return PB_EAST;
    case SDL_CONTROLLER_BUTTON_A: return PB_SOUTH;
    case SDL_CONTROLLER_BUTTON_Y: return PB_NORTH;
    case SDL_CONTROLLER_BUTTON_X: return PB_WEST;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PB_LB;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PB_RB;
    case SDL_CONTROLLER_BUTTON_BACK: return PB_BACK;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PB_L3;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PB_R3;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PB_DPAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PB_DPAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PB_DPAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PB_DPAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PB_GUIDE;
    default: return PB_NONE;
  }
}

}  // namespace zt
