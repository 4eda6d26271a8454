// Renders every scene of the game at a few telling moments (each level at its
// start, half-way along its replay, at a death and on the win screen; a
// checkpoint as it is touched, the talk with malrus; the menus, story scenes
// and prompts as a player meets them) and lays the
// pictures out on one contact sheet, so the whole game's look can be reviewed
// in one picture.
//   gallery OUT.png [--columns N] [--only TEXT] [--window WxH]
// Run from the source folder (or set ZANTREL_ASSETS); the levels' replays are
// read from tests/replays/.
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "progression/unlock.h"
#include "runtime/assets.h"
#include "runtime/files.h"
#include "runtime/input.h"
#include "runtime/sdl/canvas_text.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/world.h"
#include "state/game.h"

namespace {

namespace fs = std::filesystem;

struct Shot {
  std::string label, scene, script;
  int64_t frames = 60;        // frames to run (a cap when `until` is set)
  std::string until;          // run until an entity of this kind exists ("scene:NAME": the scene is
                              // entered, "fewer:KIND": one of those is gone)...
  int64_t after = 0;          // ...and this many frames more
  std::string save_ini;       // Save.ini to start from
  uint64_t seed = 7;
  std::string fallback;       // a second script to try when the moment never came
};

// A level's replay and the seed it was recorded with (its "--seed N" note).
struct Replay {
  std::string script;
  uint64_t seed = 7;
  bool ok = false;
};

Replay read_replay(const std::string& level) {
  Replay r;
  auto text = zt::read_file("tests/replays/levels_" + level + ".txt");
  if (!text) return r;
  r.script = *text;
  r.ok = true;
  if (size_t at = r.script.find("--seed "); at != std::string::npos) r.seed = std::stoull(r.script.substr(at + 7));
  return r;
}

// Runs one shot in a fresh world on the shared platform; true when the
// moment was reached and, given `png`, its picture was written there (while
// the world, whose drawing the platform holds, still lives).
bool run_shot(const Shot& s, zt::Platform& platform, const fs::path& save, const fs::path* png,
              int64_t* frames_run = nullptr) {
  std::error_code ec;
  fs::remove_all(save, ec);
  fs::create_directories(save, ec);
  if (!s.save_ini.empty()) std::ofstream(save / "Save.ini", std::ios::binary) << s.save_ini;
  zt::reset_game_state();
  zt::World world;
  zt::GameSetup setup;
  setup.save_dir = save.string();
  std::string err;
  if (!zt::setup_game(world, setup, err)) {
    std::fprintf(stderr, "gallery: %s\n", err.c_str());
    return false;
  }
  auto script = zt::parse_input_script(s.script, err);
  if (!script) {
    std::fprintf(stderr, "gallery: %s: %s\n", s.label.c_str(), err.c_str());
    return false;
  }
  world.platform = &platform;
  world.rng.reseed(s.seed);
  world.set_script(std::move(*script));
  world.start(0);
  world.goto_scene(s.scene);
  int64_t left = -1;
  int first_count = -1;
  for (int64_t n = 0; n < s.frames; ++n) {
    world.step();
    if (world.quit_requested) break;
    if (frames_run) *frames_run = world.frame_count;
    bool reached;
    if (s.until.rfind("scene:", 0) == 0) {
      reached = world.scene_name() == s.until.substr(6);
    } else if (s.until.rfind("fewer:", 0) == 0) {
      // One of these is gone (touched, taken): fewer than when first seen.
      const int n = world.count(s.until.substr(6));
      if (first_count <= 0) first_count = n;
      reached = first_count > 0 && n < first_count;
    } else {
      reached = world.exists(s.until);
    }
    if (!s.until.empty() && left < 0 && reached) left = s.after;
    if (left == 0) break;
    if (left > 0) --left;
  }
  if (!s.until.empty() && left != 0) return false;  // the moment never came
  return !png || platform.screenshot(png->string());
}

std::string without_jumps(const std::string& script) {
  std::string out, line;
  for (size_t a = 0; a <= script.size(); ++a) {
    if (a < script.size() && script[a] != '\n') {
      line += script[a];
      continue;
    }
    // Relative frames would shift once lines go: keep only absolute ones.
    const bool jump = line.find(" up") != std::string::npos || line.find(" w") != std::string::npos;
    if (!jump && (line.empty() || line[0] != '+')) out += line + "\n";
    line.clear();
  }
  return out;
}

// The replay with every jump pressed `late` frames late (absolute lines only,
// kept in frame order): a run that mistimes its jumps, for a level whose
// way on needs a jump before any hazard comes near.
std::string late_jumps(const std::string& script, int late) {
  std::vector<std::pair<long, std::string>> lines;
  std::string line;
  for (size_t a = 0; a <= script.size(); ++a) {
    if (a < script.size() && script[a] != '\n') {
      line += script[a];
      continue;
    }
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      long frame = std::atol(line.c_str());
      const std::string rest = line.substr(line.find(' '));
      if (rest == " press up" || rest == " release up" || rest == " press w" || rest == " release w") frame += late;
      lines.push_back({frame, std::to_string(frame) + rest});
    }
    line.clear();
  }
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& l : lines) out += l.second + "\n";
  return out;
}

std::vector<Shot> shots() {
  std::vector<Shot> v;
  const std::string aqua = "[BG]\ncolor=16776960\n";
  v.push_back({"logo", "room_logo", "", 30});
  v.push_back({"maker's card", "room_presents", "", 130});
  v.push_back({"title: start", "room_title_screen", "", 90});
  v.push_back({"title: main panel", "room_title_screen", "20 tap space\n", 320});
  v.push_back({"title: start game", "room_title_screen", "20 tap space\n300 click 1248 596\n", 520});
  v.push_back({"title: options (aqua)", "room_title_screen", "20 tap space\n300 click 1248 660\n", 600, "", 0, aqua});
  v.push_back({"title: how to play", "room_title_screen", "20 tap space\n300 click 1248 660\n600 click 2208 784\n",
               900});
  v.push_back({"title: back to main", "room_title_screen",
               "20 tap space\n300 click 1248 660\n600 click 1856 576\n", 900});
  v.push_back({"name box", "room_namebox", "10 type \"ada\"\n", 60});
  v.push_back({"customise", "rm_choose_color", "", 120});
  v.push_back({"loading", "room_loading", "", 40});
  v.push_back({"intro", "room_intro", "", 120});
  v.push_back({"story: the king", "room_story_one", "", 160});
  v.push_back({"story: lory runs", "room_story_one",
               "120 tap enter\n+20 tap enter\n+20 tap enter\n+20 tap enter\n+20 tap enter\n+20 tap enter\n"
               "+20 tap enter\n",
               250});
  static const char* const kLevels[] = {"level_one", "level_two",  "level_three", "level_four",
                                        "level_five", "level_six", "level_seven", "level_eight"};
  for (const char* level : kLevels) {
    const Replay r = read_replay(level);
    v.push_back({std::string(level) + ": start", level, "", 150, "", 0, "", r.seed});
    if (r.ok) {
      v.push_back({std::string(level) + ": middle", level, r.script, -1, "", 0, "", r.seed});  // frames set below
      // The last level ends in the credits, not on a win screen.
      const bool last = std::string(level) == "level_eight";
      v.push_back({std::string(level) + (last ? ": the end" : ": win"), level, r.script, 20000,
                   last ? "scene:rm_credits" : "win_follow", last ? 40 : 110, "", r.seed});
    }
    // The first checkpoint the run touches: its burst and lit flag.
    if (r.ok && std::string(level) == "level_one")
      v.push_back({std::string(level) + ": checkpoint", level, r.script, 20000, "fewer:checkpoint", 6, "", r.seed});
    // The last level's talk with malrus.
    if (r.ok && std::string(level) == "level_eight")
      v.push_back({std::string(level) + ": malrus", level, r.script, 20000, "malrus", 12, "", r.seed});
    // A death: the replay without its jumps (its other keys, Enter for a
    // dialogue among them, still pressed); where that never meets a hazard,
    // the replay with its jumps mistimed.
    Shot death{std::string(level) + ": a death", level, without_jumps(r.script), 6000, "player_die", 4, "", r.seed};
    death.fallback = late_jumps(r.script, 8);
    v.push_back(death);
  }
  v.push_back({"paused", "level_three", "150 tap escape\n", 200});
  // The level select with levels two to four unlocked (one is always open).
  std::string unlocked = "[Unlocked]\n";
  for (int level = 2; level <= 4; ++level)
    unlocked += std::string(zt::unlock_key_of(level)) + "=" + std::string(zt::marker_of(level)) + "\n";
  v.push_back({"level select", "room_level_choose", "", 60, "", 0, unlocked});
  v.push_back({"rate us", "rate", "", 60});
  v.push_back({"level creator slots", "rm_level_creator_choose", "", 60});
  v.push_back({"level editor", "rm_level_creator_one", "", 100});
  v.push_back({"nothing to load", "room_no_save", "", 40});
  v.push_back({"hidden scene", "room_scary", "", 400});
  v.push_back({"credits", "rm_credits", "", 300});
  return v;
}

// Half-scale copy of a screenshot into the sheet at (x, y), 2x2 averaged.
void place(zt::Canvas& sheet, SDL_Surface* shot, int x, int y, int w, int h) {
  SDL_Surface* s = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ABGR8888, 0);
  if (!s) return;
  const double kx = static_cast<double>(s->w) / w, ky = static_cast<double>(s->h) / h;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int dy = 0; dy < static_cast<int>(ky + 0.5); ++dy)
        for (int dx = 0; dx < static_cast<int>(kx + 0.5); ++dx) {
          const int sx = std::min(s->w - 1, static_cast<int>(i * kx) + dx);
          const int sy = std::min(s->h - 1, static_cast<int>(j * ky) + dy);
          const uint32_t p = static_cast<const uint32_t*>(s->pixels)[sy * (s->pitch / 4) + sx];
          r += p & 0xFF, g += (p >> 8) & 0xFF, b += (p >> 16) & 0xFF, ++n;
        }
      if (n == 0) continue;
      sheet.set(x + i, y + j, 0xFF000000u | (b / n) << 16 | (g / n) << 8 | (r / n));
    }
  SDL_FreeSurface(s);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, only;
  int columns = 6;
  int win_w = 640, win_h = 480;  // the window the game draws into
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::printf("usage: gallery OUT.png [--columns N] [--only TEXT] [--window WxH]\n"
                  "Renders every scene at a few moments into one contact-sheet PNG;\n"
                  "--window sets the window the game draws into (default 640x480).\n");
      return 0;
    }
    if (a == "--columns" && i + 1 < argc) columns = std::max(1, std::atoi(argv[++i]));
    else if (a == "--window" && i + 1 < argc) {
      const std::string size = argv[++i];
      const size_t x = size.find('x');
      win_w = x == std::string::npos ? 0 : std::atoi(size.c_str());
      win_h = x == std::string::npos ? 0 : std::atoi(size.c_str() + x + 1);
      if (win_w < 64 || win_h < 64 || win_w > 4096 || win_h > 4096) {
        std::fprintf(stderr, "gallery: --window wants WIDTHxHEIGHT, 64 to 4096 each (as 1280x720)\n");
        return 2;
      }
    }
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (out.empty() && a.rfind("--", 0) != 0) out = a;
    else {
      std::fprintf(stderr, "gallery: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: gallery OUT.png [--columns N] [--only TEXT] [--window WxH]\n");
    return 2;
  }
  zt::SdlOptions popts;
  popts.headless = true;
  popts.window_width = win_w;
  popts.window_height = win_h;
  std::string err;
  auto platform = zt::make_sdl_platform(popts, err);
  if (!platform) {
    std::fprintf(stderr, "gallery: %s\n", err.c_str());
    return 1;
  }
  std::random_device rd;
  const fs::path tmp = fs::temp_directory_path() / ("zantrel-gallery-" + std::to_string(rd()));
  const fs::path save = tmp / "save", png = tmp / "shot.png";

  // Each picture at half the default window's width, in the window's shape.
  const int kW = 320, kH = std::max(1, kW * win_h / win_w), kLabel = 22, kPad = 8;
  std::vector<std::pair<std::string, SDL_Surface*>> pictures;
  for (Shot s : shots()) {
    if (!only.empty() && s.label.find(only) == std::string::npos) continue;
    if (s.frames < 0) {
      // Half-way along the replay: first find where it reaches the goal.
      Shot probe = s;
      probe.frames = 20000, probe.until = "win_follow", probe.after = 0;
      int64_t goal = 0;
      if (!run_shot(probe, *platform, save, nullptr, &goal)) continue;
      s.frames = std::max<int64_t>(1, goal / 2);
    }
    bool shown = run_shot(s, *platform, save, &png);
    if (!shown && !s.fallback.empty()) {
      s.script = s.fallback;
      shown = run_shot(s, *platform, save, &png);
    }
    if (!shown) {
      std::fprintf(stderr, "gallery: %s: not reached, left out\n", s.label.c_str());
      continue;
    }
    SDL_Surface* img = IMG_Load(png.string().c_str());
    if (!img) continue;
    pictures.push_back({s.label, img});
    std::printf("%s\n", s.label.c_str());
  }
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  const int sw = kPad + columns * (kW + kPad), sh = kPad + rows * (kH + kLabel + kPad);
  zt::Canvas sheet(sw, std::max(sh, 1));
  std::fill(sheet.px.begin(), sheet.px.end(), 0xFF140A08u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int x = kPad + static_cast<int>(i) % columns * (kW + kPad);
    const int y = kPad + static_cast<int>(i) / columns * (kH + kLabel + kPad);
    place(sheet, pictures[i].second, x, y, kW, kH);
    zt::canvas_text(sheet, x + 4, y + kH + kLabel / 2.0 + 1, pictures[i].first, "fnt_text", 14, 0xF0E0D0, 1,
                    zt::HAlign::Left, zt::VAlign::Middle);
    SDL_FreeSurface(pictures[i].second);
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(sheet.px.data(), sw, sheet.h, 32, sw * 4,
                                                      SDL_PIXELFORMAT_ABGR8888);
  const bool ok = s && IMG_SavePNG(s, out.c_str()) == 0;
  if (s) SDL_FreeSurface(s);
  std::error_code ec;
  fs::remove_all(tmp, ec);
  if (!ok) {
    std::fprintf(stderr, "gallery: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu pictures\n", out.c_str(), pictures.size());
  return 0;
}
