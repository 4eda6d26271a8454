// Measures every sound effect and music track as the game makes them: length,
// loudness (RMS over the parts that sound, and sample peak, in dBFS), a
// brightness figure (mean zero-crossing rate, in Hz) that tells effects apart,
// for tracks the tempo and the jump across the loop's seam, and how each
// sound ends (its last 50 ms in dBFS, and its last sample).
//   sound_levels          prints one table
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <vector>
#include "art/music.h"
#include "art/synth.h"
#include "runtime/assets.h"
#include "state/subsystems.h"

namespace {

double crossings_hz(const std::vector<float>& b) {
  size_t n = 0, active = 0;
  for (size_t i = 1; i < b.size(); ++i) {
    if (std::fabs(b[i]) < 1e-3f && std::fabs(b[i - 1]) < 1e-3f) continue;
    ++active;
    n += (b[i - 1] < 0) != (b[i] < 0);
  }
  return active ? 0.5 * static_cast<double>(n) * zt::art::kRate / static_cast<double>(active) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::string(argv[1]) == "--help";
    if (!help) std::fprintf(stderr, "sound_levels: unknown argument %s\n", argv[1]);
    std::fprintf(help ? stdout : stderr,
                 "usage: sound_levels\n"
                 "Prints every sound effect and music track with its length, RMS and peak (dBFS),\n"
                 "brightness (Hz) and, for tracks, tempo and the step across the loop's seam.\n");
    return help ? 0 : 2;
  }
  zt::register_all_kinds();
  const auto& sounds = zt::all_sounds();
  std::vector<std::future<std::vector<float>>> made;
  for (const zt::SoundDef& d : sounds) made.push_back(std::async(std::launch::async, d.synth));
  std::printf("%-20s %-6s %8s %9s %9s %10s %6s %12s %12s\n", "sound", "kind", "seconds", "RMS dBFS", "peak dBFS",
              "bright Hz", "bpm", "seam", "end");
  for (size_t i = 0; i < sounds.size(); ++i) {
    const zt::SoundDef& d = sounds[i];
    const std::vector<float> b = made[i].get();
    double bpm = 0;
    for (const auto& p : zt::art::pieces())
      if (d.name == p.name) bpm = p.bpm;
    // The seam: the step from the last sample back to the first, beside the
    // largest step anywhere inside the track.
    std::string seam = "-";
    if (d.music && b.size() > 2) {
      float inside = 0;
      for (size_t k = 1; k < b.size(); ++k) inside = std::max(inside, std::fabs(b[k] - b[k - 1]));
      char s[32];
      std::snprintf(s, sizeof s, "%.3f/%.3f", std::fabs(b.front() - b.back()), inside);
      seam = s;
    }
    // How the sound ends when it is played once and stops (the music keeper
    // then starts a track afresh): the last 50 ms, and the last sample.
    std::string tail = "-";
    if (b.size() > 2) {
      const size_t n = std::min(b.size(), static_cast<size_t>(zt::art::kRate / 20));
      const std::vector<float> last(b.end() - static_cast<std::ptrdiff_t>(n), b.end());
      char s[32];
      std::snprintf(s, sizeof s, "%.1f/%.3f", zt::art::rms_db(last), std::fabs(b.back()));
      tail = s;
    }
    std::printf("%-20s %-6s %8.2f %9.1f %9.1f %10.0f %6s %12s %12s\n", d.name.c_str(), d.music ? "track" : "effect",
                d.seconds, zt::art::rms_db(b), zt::art::peak_db(b), crossings_hz(b),
                bpm > 0 ? std::to_string(static_cast<int>(bpm)).c_str() : "-", seam.c_str(), tail.c_str());
  }
  return 0;
}
