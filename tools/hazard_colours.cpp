// The measure behind the "Colour-safe hazards" option: plays every level's
// replay (tests/replays/levels_<level>.txt) and, at four moments along it,
// draws the frame and measures how far each hazard in view stands out from
// what surrounds it, as seen with normal colour vision and with protanopia,
// deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009,
// severity 1), as a CIEDE2000 colour difference; with the option off and on.
//   hazard_colours [--only LEVEL]
// Run from the source folder.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include "frontend/picture_measure.h"
#include "runtime/files.h"
#include "runtime/input.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/world.h"
#include "services/play_settings.h"
#include "state/game.h"

namespace {

// Plays each level's replay twice in the same headless platform, with the option off and then on,
// and collects the colour differences by vision. One call of measure covers one level and one
// setting: it starts from an empty save folder, stores the setting there, sets up the game and
// samples frames as the script runs. main prints a row per level and pools the samples for the
// closing row.
constexpr zt::Vision kVisions[] = {zt::Vision::Normal, zt::Vision::Protanopia, zt::Vision::Deuteranopia,
                                   zt::Vision::Tritanopia};

// Every hazard difference of the four moments, by vision.
std::map<zt::Vision, std::vector<double>> measure(zt::Platform& platform, const std::string& save,
                                                  const std::string& level, const std::string& text, bool safe) {
  std::map<zt::Vision, std::vector<double>> out;
  // Errors go into ec instead of being thrown. The folder is emptied so that nothing saved by the
  // run before reaches this one.
  std::error_code ec;
  std::filesystem::remove_all(save, ec);
  std::filesystem::create_directories(save, ec);
  zt::PlaySettings s;
  s.safe_hazards = safe;
  zt::save_play_settings(save, s);
  zt::reset_game_state();
  zt::World w;
  zt::GameSetup setup;
  setup.save_dir = save;
  std::string err;
  // A failed setup returns an empty map, which main prints as zeros.
  if (!zt::setup_game(w, setup, err)) return out;
  auto script = zt::parse_input_script(text, err);
  if (!script || script->events.empty()) return out;
  // Read before the script is moved into the world below; the check above guarantees that back()
  // exists.
  const int64_t last = script->events.back().frame;
  // The seed comes from the replay's own text, so "--seed 7 --scene" gives 7, because stoull stops
  // at the space. Both settings thus replay with the same random picks.
  uint64_t seed = 7;
  if (size_t at = text.find("--seed "); at != std::string::npos) seed = std::stoull(text.substr(at + 7));
  w.platform = &platform;
  w.rng.reseed(seed);
  w.set_script(std::move(*script));
  w.start(0);
  w.goto_scene(level);
  std::vector<uint32_t> px;
  int pw = 0, ph = 0;
  for (int64_t n = 0; n <= last; ++n) {
    // Picks the first frame at or past each fifth of the replay, leaving out both ends. n * 5
    // grows by 5 a frame, so its remainder falls below 5 once per fifth: with last = 1003, frame
    // 201 gives 1005, remainder 2, quotient 1. When last is 0 the n > 0 test stops the division.
    const bool sample = n > 0 && (n * 5) % last < 5 && n * 5 / last >= 1 && n * 5 / last <= 4;
    w.build_draw_lists = sample;
    w.step();
    if (!sample) continue;
    // Draws the frame if the step did not show it, so that the pixels read next belong to this
    // frame.
    if (!w.last_frame_shown()) w.render_frame();
    if (!platform.frame_pixels(px, pw, ph)) continue;
    for (zt::Vision v : kVisions)
      for (const zt::HazardContrast& h : zt::hazard_contrast(w, px, pw, ph, v)) out[v].push_back(h.delta_e);
  }
  return out;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper middle
// value: 10, 20, 30, 40 gives 30.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // With no value after it, --only falls through to the unknown argument branch.
    if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--help" || a == "-h") {
      std::printf("usage: hazard_colours [--only LEVEL]\n");
      return 0;
    } else {
      std::fprintf(stderr, "hazard_colours: unknown argument %s\nusage: hazard_colours [--only LEVEL]\n", a.c_str());
      return 2;
    }
  }
  zt::SdlOptions popts;
  popts.headless = true;
  popts.window_width = 640;
  popts.window_height = 480;
  std::string err;
  auto platform = zt::make_sdl_platform(popts, err);
  if (!platform) {
    std::fprintf(stderr, "hazard_colours: %s\n", err.c_str());
    return 1;
  }
  std::random_device rd;
  // The random suffix gives each run its own folder, which matters because measure deletes the
  // whole of it.
  const auto save = std::filesystem::temp_directory_path() / ("zantrel-hazards-" + std::to_string(rd()));
  static const char* const kLevels[] = {"level_one", "level_two",  "level_three", "level_four",
                                        "level_five", "level_six", "level_seven", "level_eight"};
  std::printf("CIEDE2000 of hazards against their surroundings (min / median over the hazards in view)\n");
  std::printf("%-12s %6s", "level", "n");
  for (zt::Vision v : kVisions) std::printf(" %23s", zt::vision_name(v));
  std::printf("\n%-12s %6s", "", "");
  for (size_t i = 0; i < std::size(kVisions); ++i) std::printf(" %11s %11s", "off", "on");
  std::printf("\n");
  std::map<zt::Vision, std::vector<double>> all_off, all_on;
  for (const char* level : kLevels) {
    if (!only.empty() && only != level) continue;
    auto text = zt::read_file(std::string("tests/replays/levels_") + level + ".txt");
    if (!text) {
      std::fprintf(stderr, "hazard_colours: no replay for %s (run from the source folder)\n", level);
      return 2;
    }
    auto off = measure(*platform, save.string(), level, *text, false);
    auto on = measure(*platform, save.string(), level, *text, true);
    // The count is that of the option-on run under normal vision.
    std::printf("%-12s %6zu", level, on[zt::Vision::Normal].size());
    for (zt::Vision v : kVisions) {
      const auto& a = off[v];
      const auto& b = on[v];
      // min_element of an empty list gives end(), which must not be dereferenced, hence the 0; the
      // conditional's type is still double, as the format needs.
      std::printf(" %5.1f / %4.1f %5.1f / %4.1f", a.empty() ? 0 : *std::min_element(a.begin(), a.end()), median(a),
                  b.empty() ? 0 : *std::min_element(b.begin(), b.end()), median(b));
      // Pooling the samples makes the last row's median one over hazards, so a level with more of
      // them weighs more.
      all_off[v].insert(all_off[v].end(), a.begin(), a.end());
      all_on[v].insert(all_on[v].end(), b.begin(), b.end());
    }
    std::printf("\n");
  }
  std::printf("%-12s %6zu", "all", all_on[zt::Vision::Normal].size());
  for (zt::Vision v : kVisions) {
    const auto& a = all_off[v];
    const auto& b = all_on[v];
    std::printf(" %5.1f / %4.1f %5.1f / %4.1f", a.empty() ? 0 : *std::min_element(a.begin(), a.end()), median(a),
                b.empty() ? 0 : *std::min_element(b.begin(), b.end()), median(b));
  }
  std::printf("\n");
  std::error_code ec;
  std::filesystem::remove_all(save, ec);
  return 0;
}
