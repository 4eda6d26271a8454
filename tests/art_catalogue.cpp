// The art catalogue: every sprite painted, every sound made at its stated
// length, the music numbered and long enough.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <future>
#include <set>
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
    if (d.music) EXPECT_GE(d.seconds, 60) << d.name;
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

}  // namespace
}  // namespace zt
