// The photosensitivity check of the "Reduce flashing" option: plays every
// level's replay (tests/replays/levels_<level>.txt, from the level's first
// frame to some frames past its goal) drawing every frame, and reports the
// largest frame-to-frame change of the frame's mean relative luminance with
// the option off and on, against WCAG 2.2's general flash threshold (10 %).
//   flash_check [--only LEVEL] [--after N]
// Run from the source folder. Exit status 1 when a level goes over the
// threshold with the option on.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include "frontend/picture_measure.h"
#include "runtime/files.h"
#include "runtime/input.h"
#include "runtime/sdl/sdl_platform.h"

int main(int argc, char** argv) {
  std::string only;
  long after = 200;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--after" && i + 1 < argc) after = std::atol(argv[++i]);
    else if (a == "--help" || a == "-h") {
      std::printf("usage: flash_check [--only LEVEL] [--after N]\n");
      return 0;
    } else {
      std::fprintf(stderr, "flash_check: unknown argument %s\nusage: flash_check [--only LEVEL] [--after N]\n", a.c_str());
      return 2;
    }
  }
  zt::SdlOptions popts;
  popts.headless = true;
  popts.window_width = 640;
  popts.window_height = 480;
  popts.headless_draws_every_frame = true;
  std::string err;
  auto platform = zt::make_sdl_platform(popts, err);
  if (!platform) {
    std::fprintf(stderr, "flash_check: %s\n", err.c_str());
    return 1;
  }
  std::random_device rd;
  const auto save = std::filesystem::temp_directory_path() / ("zantrel-flash-" + std::to_string(rd()));
  static const char* const kLevels[] = {"level_one", "level_two",  "level_three", "level_four",
                                        "level_five", "level_six", "level_seven", "level_eight"};
  int rc = 0;
  double worst_off = 0, worst_on = 0;
  std::printf("threshold: %.3f (WCAG 2.2 general flash: a change of 10 %% of the largest relative luminance)\n",
              zt::kFlashLuminanceStep);
  std::printf("%-12s %7s %22s %22s %16s\n", "level", "frames", "off: largest (frame)", "on: largest (frame)",
              "flashes/s off on");
  for (const char* level : kLevels) {
    if (!only.empty() && only != level) continue;
    auto text = zt::read_file(std::string("tests/replays/levels_") + level + ".txt");
    if (!text) {
      std::fprintf(stderr, "flash_check: no replay for %s (run from the source folder)\n", level);
      return 2;
    }
    uint64_t seed = 7;
    if (size_t at = text->find("--seed "); at != std::string::npos) seed = std::stoull(text->substr(at + 7));
    std::string perr;
    auto script = zt::parse_input_script(*text, perr);
    const int64_t last = script && !script->events.empty() ? script->events.back().frame : 0;
    const int64_t frames = last + after;
    const zt::FlashFigure off = zt::flash_over_run(*platform, save.string(), level, *text, seed, false, frames);
    const zt::FlashFigure on = zt::flash_over_run(*platform, save.string(), level, *text, seed, true, frames);
    if (!off.ok || !on.ok) {
      std::fprintf(stderr, "flash_check: %s could not be played\n", level);
      return 1;
    }
    std::printf("%-12s %7lld %14.3f (%5lld) %14.3f (%5lld) %9d %3d%s\n", level, static_cast<long long>(on.frames),
                off.largest_step, static_cast<long long>(off.at_frame), on.largest_step,
                static_cast<long long>(on.at_frame), off.most_flashes_a_second, on.most_flashes_a_second,
                on.largest_step < zt::kFlashLuminanceStep ? "" : "  OVER");
    worst_off = std::max(worst_off, off.largest_step);
    worst_on = std::max(worst_on, on.largest_step);
    if (on.largest_step >= zt::kFlashLuminanceStep) rc = 1;
  }
  std::printf("all levels: off %.3f, on %.3f\n", worst_off, worst_on);
  std::error_code ec;
  std::filesystem::remove_all(save, ec);
  return rc;
}
