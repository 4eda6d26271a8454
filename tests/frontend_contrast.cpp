// Captions read on every background colour the options offer, measured on
// the pixels the game shows: the options panel's rows and the win screen of
// level one, drawn by the real game over each of the five colours.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include "runtime/assets.h"
#include "runtime/contrast.h"
#include "state/subsystems.h"
#include "test_support.h"

namespace zt {
namespace {

constexpr double kBackgrounds[] = {0, 16776960, 16711935, 4210752, 128};

struct Area {
  std::string what;
  double l, t, r, b;  // in the scene
  // The caption's colour (0xRRGGBB) where the area holds more than the
  // caption, say a backdrop behind plain words: its pixel nearest that colour
  // is the caption's core. -1: the pixel that stands out most.
  int64_t ink = -1;
};

// A screenshot and the world dumped at the same frame.
struct Shown {
  std::vector<uint32_t> px;  // 0xRRGGBB
  int w = 0, h = 0;
  nlohmann::json dump;

  // The colour most pixels of the area share (a caption's plate), and the
  // contrast to it of the pixel that stands out most (the caption's core).
  double contrast(const Area& a) const {
    const auto& v = dump["view"];
    const double sx = w / v["width"].get<double>(), sy = h / v["height"].get<double>();
    const int l = std::max(0, static_cast<int>((a.l - v["x"].get<double>()) * sx));
    const int r = std::min(w, static_cast<int>((a.r - v["x"].get<double>()) * sx));
    const int t = std::max(0, static_cast<int>((a.t - v["y"].get<double>()) * sy));
    const int b = std::min(h, static_cast<int>((a.b - v["y"].get<double>()) * sy));
    std::map<uint32_t, std::vector<uint32_t>> buckets;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) {
        const uint32_t p = px[static_cast<size_t>(y * w + x)];
        buckets[(p >> 4) & 0x0F0F0F].push_back(p);
      }
    if (buckets.empty()) return 0;
    const std::vector<uint32_t>* most = &buckets.begin()->second;
    for (const auto& [key, pixels] : buckets)
      if (pixels.size() > most->size()) most = &pixels;
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t p : *most)
      for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFF;
    const auto n = static_cast<uint64_t>(most->size());
    // The game's colours are 0xBBGGRR.
    const Colour plate = static_cast<Colour>(sum[2] / n << 16 | sum[1] / n << 8 | sum[0] / n);
    auto game_colour = [](uint32_t p) { return static_cast<Colour>((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF)); };
    double best = 1;
    int64_t nearest = -1;
    for (const auto& [key, pixels] : buckets)
      for (uint32_t p : pixels) {
        if (a.ink < 0) {
          best = std::max(best, contrast_ratio(game_colour(p), plate));
          continue;
        }
        int64_t d = 0;
        for (int c = 0; c < 3; ++c) {
          const int64_t k = static_cast<int64_t>((p >> (8 * c)) & 0xFF) - ((a.ink >> (8 * c)) & 0xFF);
          d += k * k;
        }
        if (nearest < 0 || d < nearest) nearest = d, best = contrast_ratio(game_colour(p), plate);
      }
    return best;
  }

  const nlohmann::json* first(const std::string& kind) const {
    for (const auto& e : dump["entities"])
      if (e["kind"] == kind) return &e;
    return nullptr;
  }
  // The area of an entity's picture, less `inset` scene pixels each side
  // (a button's rim is no caption).
  Area picture(const std::string& kind, double inset_x, double inset_y) const {
    const nlohmann::json* e = first(kind);
    if (!e) return {kind + " (missing)", 0, 0, 0, 0};
    const SpriteDef* d = sprite_def(sprite_index((*e)["sprite_name"].get<std::string>()));
    if (!d) return {kind + " (no sprite)", 0, 0, 0, 0};
    const double x = (*e)["x"].get<double>() - d->origin_x, y = (*e)["y"].get<double>() - d->origin_y;
    return {kind, x + inset_x, y + inset_y, x + d->width - inset_x, y + d->height - inset_y};
  }
};

// Runs the game headless to `frames` with `input` over background `bg`.
Shown show(double bg, const std::string& scene, int frames, const std::string& input) {
  test::TempDir dir;
  Shown s;
  char ini[64];
  std::snprintf(ini, sizeof ini, "[BG]\ncolor=%.0f\n", bg);
  dir.write("Save.ini", ini);
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames " + std::to_string(frames) +
                          " --scene " + scene + " --save-dir " + dir.str() + " --input " + input +
                          " --screenshot " + dir.file("shot.png") + " --dump " + dir.file("dump.json") + " > " +
                          dir.file("out.txt") + " 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << cmd << "\n" << dir.read("out.txt");
    return s;
  }
  s.dump = nlohmann::json::parse(dir.read("dump.json"));
  SDL_Surface* img = IMG_Load(dir.file("shot.png").c_str());
  if (!img) {
    ADD_FAILURE() << "no screenshot";
    return s;
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(img);
  s.w = rgb->w, s.h = rgb->h;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const auto* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
      s.px.push_back(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
    }
  SDL_FreeSurface(rgb);
  return s;
}

void expect_readable(const Shown& s, const std::vector<Area>& areas, double bg) {
  std::string line;
  for (const Area& a : areas) {
    const double c = s.contrast(a);
    EXPECT_GE(c, 4.5) << a.what << " on background " << bg;
    char buf[96];
    std::snprintf(buf, sizeof buf, " %s %.1f", a.what.c_str(), c);
    line += buf;
  }
  std::printf("background %8.0f:%s\n", bg, line.c_str());
}

TEST(CaptionContrast, OptionsRowsReadOnEveryBackgroundTheyOffer) {
  register_all_kinds();
  test::TempDir dir;
  dir.write("in.txt", "20 tap space\n300 click 1248 660\n");
  for (double bg : kBackgrounds) {
    const Shown s = show(bg, "room_title_screen", 600, dir.file("in.txt"));
    if (s.px.empty()) continue;
    std::vector<Area> areas;
    for (const char* label : {"title_screen_full", "how_to_play", "title_change_music", "BG_choose"})
      areas.push_back(s.picture(label, 10, 6));
    for (const char* button : {"title_press_full", "title_press_2", "music_choose", "controls_button",
                               "ghost_choose", "bg_color"})
      areas.push_back(s.picture(button, 10, 6));
    // The two rows whose labels their buttons draw, 224 to 48 left of them.
    for (const char* row : {"controls_button", "ghost_choose"}) {
      const nlohmann::json* e = s.first(row);
      ASSERT_NE(e, nullptr) << row;
      const double x = (*e)["x"].get<double>(), y = (*e)["y"].get<double>();
      areas.push_back({std::string(row) + " label", x - 214, y + 6, x - 58, y + 26});
    }
    expect_readable(s, areas, bg);
  }
}

// The how-to text takes the options panel's place over the same background.
TEST(CaptionContrast, HowToTextReadsOnEveryBackground) {
  register_all_kinds();
  test::TempDir dir;
  dir.write("in.txt", "20 tap space\n300 click 1248 660\n600 click 2208 784\n");
  for (double bg : kBackgrounds) {
    const Shown s = show(bg, "room_title_screen", 900, dir.file("in.txt"));
    if (s.px.empty()) continue;
    const nlohmann::json* e = s.first("titlle_how_play");
    ASSERT_NE(e, nullptr);
    const double x = (*e)["x"].get<double>(), y = (*e)["y"].get<double>();
    expect_readable(s, {{"how-to text", x + 10, y + 10, x + 190, y + 160, 0xFFFFFF}}, bg);
  }
}

TEST(CaptionContrast, WinScreenReadsOnEveryBackground) {
  register_all_kinds();
  for (double bg : kBackgrounds) {
    const Shown s = show(bg, "level_one", 1800, test::test_dir() + "/replays/levels_level_one.txt");
    if (s.px.empty()) continue;
    ASSERT_NE(s.first("deaths_panel"), nullptr);
    std::vector<Area> areas = {s.picture("win_title", 60, 20), s.picture("next", 8, 8),
                               s.picture("win_menu", 8, 8)};
    const Area panel = s.picture("deaths_panel", 6, 6);
    areas.push_back({"deaths count", panel.l, panel.t, panel.l + 60, panel.b});
    areas.push_back({"deaths caption", panel.l + 60, panel.t, panel.r, panel.b});
    // The time line under the panel.
    const double cx = (*s.first("deaths_panel"))["x"].get<double>() + 90;
    const double cy = (*s.first("deaths_panel"))["y"].get<double>() + 84;
    areas.push_back({"time", cx - 50, cy - 9, cx + 50, cy + 9, 0xFFFFFF});
    expect_readable(s, areas, bg);
  }
}

// The title scene takes the chosen background too: its heading, the start
// prompt and the start-game heading must read on each of them.
TEST(CaptionContrast, TitleCaptionsReadOnEveryBackground) {
  register_all_kinds();
  test::TempDir dir;
  dir.write("in.txt", "# the start prompt first, then the start-game panel\n");
  dir.write("play.txt", "20 tap space\n300 click 1152 572\n");
  for (double bg : kBackgrounds) {
    const Shown prompt = show(bg, "room_title_screen", 200, dir.file("in.txt"));
    if (prompt.px.empty()) continue;
    expect_readable(prompt, {prompt.picture("game_title_2", 20, 10), prompt.picture("press_title", 8, 4)}, bg);
    const Shown start = show(bg, "room_title_screen", 560, dir.file("play.txt"));
    if (start.px.empty()) continue;
    expect_readable(start, {start.picture("start_game_title", 8, 4)}, bg);
  }
}

}  // namespace
}  // namespace zt
