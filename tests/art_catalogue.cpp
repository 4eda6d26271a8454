// The art catalogue: every sprite painted, every sound made at its stated
// length, the music numbered and long enough.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <future>
#include <set>
#include "art/music.h"
#include "art/synth.h"
#include "runtime/assets.h"
#include "state/subsystems.h"

namespace zt {
namespace {

bool visible(const SpriteDef& d, int frame) {
  Canvas c(d.width, d.height);
  d.painter(c, frame);
  return std::any_of(c.px.begin(), c.px.end(), [](uint32_t p) { return (p >> 24) > 32; });
}

TEST(ArtCatalogue, EverySpritePaintsVisibleFirstAndLastFrames) {
  register_all_kinds();
  ASSERT_FALSE(all_sprites().empty());
  // Frames that are drawn over something else and must stay empty: the
  // dialogue band's unused frame 0, and the name box's timer, which the
  // level name box draws over its own field.
  const std::set<std::pair<std::string, int>> empty = {{"spr_text", 0}, {"spr_namebox", -1}};  // -1: every frame
  for (const SpriteDef& d : all_sprites()) {
    SCOPED_TRACE(d.name);
    EXPECT_GT(d.width, 0);
    EXPECT_GT(d.height, 0);
    EXPECT_GT(d.frames, 0);
    ASSERT_TRUE(d.painter);
    for (int f : {0, 1, d.frames - 1}) {
      if (f >= d.frames) continue;
      bool blank = empty.count({d.name, f}) > 0 || empty.count({d.name, -1}) > 0;
      EXPECT_EQ(visible(d, f), !blank) << "frame " << f;
    }
  }
  // Sprites that scenes and menus name, with the frames the game relies on.
  struct Need {
    const char* name;
    int min_frames;
  } needs[] = {{"spr_level", 9}, {"spr_level_locked", 1}, {"spr_text", 2}, {"spr_namebox", 2}, {"sprite86", 2},
               {"sprite128", 1}, {"spr_player", 1},       {"spr_wall", 1}, {"spr_spikes", 1},  {"spr_spike_down", 1},
               {"spr_win", 1}};
  for (const Need& n : needs) {
    const SpriteDef* d = sprite_def(sprite_index(n.name));
    ASSERT_TRUE(d) << n.name;
    EXPECT_GE(d->frames, n.min_frames) << n.name;
  }
}

// Hazards and their shots are painted in hazard colours (red to orange,
// never the byte's cyan): their light, weighted by opacity, leans red.
TEST(ArtCatalogue, HazardsAndShotsArePaintedAsHazards) {
  register_all_kinds();
  for (const char* name : {"spr_bullet_body", "spr_boss_bullet_body", "spr_spike", "spr_spike_down", "spr_boss",
                           "spr_spike_move", "spr_spike_fall"}) {
    SCOPED_TRACE(name);
    const SpriteDef* d = sprite_def(sprite_index(name));
    ASSERT_TRUE(d);
    Canvas c(d->width, d->height);
    d->painter(c, 0);
    double r = 0, g = 0, b = 0;
    for (uint32_t p : c.px) {
      const double a = (p >> 24) / 255.0;
      r += a * (p & 0xFF), g += a * ((p >> 8) & 0xFF), b += a * ((p >> 16) & 0xFF);  // 0xAABBGGRR
    }
    EXPECT_GT(r, 1.3 * g);
    EXPECT_GT(r, 1.5 * b);
  }
}

TEST(ArtCatalogue, EverySoundIsMadeAtItsStatedLength) {
  register_all_kinds();
  const char* named[] = {"snd_die",          "snd_win",          "snd_fall",        "snd_found_item", "snd_checkpoint",
                         "snd_time_travel",  "snd_cancel",       "snd_crunchy",     "snd_shoot",      "snd_talk",
                         "snd_title_choose", "snd_title_selected", "snd_no_level",  "snd_choose",     "snd_click",
                         "snd_cannot",       "snd_logo",         "track_a",         "track_b",        "track_c",
                         "snd_unity",        "snd_timelapse",    "snd_Wolm"};
  for (const char* n : named) EXPECT_GE(sound_index(n), 0) << n;
  EXPECT_EQ(sound_def(sound_index("snd_talk"))->number, 2);
  for (auto [name, number] : {std::pair{"track_a", 23}, {"track_b", 24}, {"track_c", 25}})
    EXPECT_EQ(sound_by_number(number)->name, name);

  std::set<int> numbers;
  std::vector<std::future<std::vector<float>>> made;
  for (const SoundDef& d : all_sounds()) {
    EXPECT_TRUE(numbers.insert(d.number).second) << d.name << " shares number " << d.number;
    ASSERT_TRUE(d.synth) << d.name;
    if (d.music) {
      EXPECT_GE(d.seconds, 60) << d.name;
    }
    made.push_back(std::async(std::launch::async, d.synth));
  }
  for (size_t i = 0; i < made.size(); ++i) {
    const SoundDef& d = all_sounds()[i];
    std::vector<float> s = made[i].get();
    EXPECT_EQ(static_cast<double>(s.size()) / 44100.0, d.seconds) << d.name;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f) << d.name << " is silent";
    EXPECT_LE(peak, 1.0f) << d.name << " clips";
  }
}

// Every sound made once for the loudness and music tests (they are the same
// buffers the game plays).
const std::vector<std::vector<float>>& made_sounds() {
  static const std::vector<std::vector<float>> all = [] {
    register_all_kinds();
    std::vector<std::future<std::vector<float>>> f;
    for (const SoundDef& d : all_sounds()) f.push_back(std::async(std::launch::async, d.synth));
    std::vector<std::vector<float>> out;
    for (auto& x : f) out.push_back(x.get());
    return out;
  }();
  return all;
}

TEST(ArtSoundLevels, EveryEffectAndTrackSitsAtOneLoudnessUnderTheCeiling) {
  const auto& made = made_sounds();
  for (size_t i = 0; i < made.size(); ++i) {
    const SoundDef& d = all_sounds()[i];
    EXPECT_NEAR(art::rms_db(made[i]), art::kLevelRmsDb, 1.0) << d.name;
    EXPECT_LE(art::peak_db(made[i]), art::kCeilingDb + 0.01) << d.name;
  }
}

// Effects tell apart by ear: no two share their length (within a fifth),
// their brightness (within a tenth) and the way their brightness moves
// from the first half to the second (within a fifth).
TEST(ArtSoundLevels, EffectsAreDistinct) {
  const auto& made = made_sounds();
  auto bright = [](const std::vector<float>& b, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (b[i - 1] < 0) != (b[i] < 0);
    return (static_cast<double>(n) + 1) / static_cast<double>(to - from);
  };
  struct Look {
    double length, brightness, trend;
  };
  std::vector<Look> looks;
  for (const auto& b : made)
    looks.push_back({static_cast<double>(b.size()), bright(b, 0, b.size()),
                     bright(b, b.size() / 2, b.size()) / bright(b, 0, b.size() / 2)});
  const auto& sounds = all_sounds();
  auto near = [](double a, double b, double k) { return std::fabs(a - b) < k * std::max(a, b); };
  for (size_t i = 0; i < sounds.size(); ++i)
    for (size_t j = i + 1; j < sounds.size(); ++j) {
      if (sounds[i].music || sounds[j].music) continue;
      const Look &a = looks[i], &b = looks[j];
      EXPECT_FALSE(near(a.length, b.length, 0.2) && near(a.brightness, b.brightness, 0.1) &&
                   near(a.trend, b.trend, 0.2))
          << sounds[i].name << " and " << sounds[j].name;
    }
}

// Each track: a minute to two, a tempo of its own, an end that flows into
// its start (no click, no sudden silence), and sections that come back
// varied: the second playing of the first section follows the first
// closely but not exactly.
TEST(ArtMusic, TracksAreComposedLoopsOfTheirOwn) {
  const auto& made = made_sounds();
  std::set<double> tempos;
  for (const art::Piece& p : art::pieces()) {
    SCOPED_TRACE(p.name);
    const int i = sound_index(p.name);
    ASSERT_GE(i, 0);
    const std::vector<float>& b = made[static_cast<size_t>(i)];
    const double seconds = static_cast<double>(b.size()) / art::kRate;
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, 120);
    EXPECT_TRUE(tempos.insert(p.bpm).second) << "a tempo of its own";

    float inside = 0;
    for (size_t k = 1; k < b.size(); ++k) inside = std::max(inside, std::fabs(b[k] - b[k - 1]));
    EXPECT_LT(std::fabs(b.front() - b.back()), 0.25f * inside) << "no click at the seam";
    const size_t half_s = art::kRate / 2;
    std::vector<float> tail(b.end() - static_cast<long>(half_s), b.end()), head(b.begin(), b.begin() + static_cast<long>(half_s));
    EXPECT_GT(art::rms_db(tail), art::kLevelRmsDb - 12) << "the last half second still sounds";
    EXPECT_GT(art::rms_db(head), art::kLevelRmsDb - 12) << "the first half second sounds";

    // The form's first repeated letter: compare its two playings.
    const size_t bar = static_cast<size_t>(art::kRate * 4 * 60.0 / p.bpm);
    size_t first = 0, second = 0;
    for (size_t a = 0; a < p.form.size() && !second; ++a)
      for (size_t c = a + 1; c < p.form.size(); ++c)
        if (p.form[a] == p.form[c]) {
          first = a, second = c;
          break;
        }
    ASSERT_GT(second, first);
    // Bars 2 to 7 of each playing, clear of the tails that ring in from before.
    double xy = 0, xx = 0, yy = 0;
    for (size_t k = 2 * bar; k < 7 * bar; ++k) {
      const double x = b[first * 8 * bar + k], y = b[second * 8 * bar + k];
      xy += x * y, xx += x * x, yy += y * y;
    }
    const double corr = xy / std::sqrt(xx * yy);
    EXPECT_GT(corr, 0.3) << "the section comes back";
    EXPECT_LT(corr, 0.98) << "varied, not copied";
  }
}

}  // namespace
}  // namespace zt
