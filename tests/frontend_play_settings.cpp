// The player's own settings (play.ini), the Your way screen that changes
// them, the measures behind the comfort options, and the promise that none
// of them but the assists changes what a frame does.
#include <regex>
#include "frontend/picture_measure.h"
#include "frontend/play_panel.h"
#include "runtime/sdl/sdl_platform.h"
#include "services/play_settings.h"
#include "runtime/contrast.h"
#include "story/text.h"
#include "progression/runs.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TempDir;
using test::TestWorld;

TEST(PlaySettings, AMissingFileGivesTheGameAsItIsAndAWrittenOneReadsBack) {
  TempDir dir;
  EXPECT_EQ(load_play_settings(dir.str()), PlaySettings{});
  EXPECT_FALSE(PlaySettings{}.assisted());
  PlaySettings s;
  s.music = 30, s.effects = 0, s.reduce_flashing = true, s.safe_hazards = true, s.large_text = true;
  s.extra_effects = false, s.speed = 60, s.invincible = true, s.timer = true;
  ASSERT_TRUE(save_play_settings(dir.str(), s));
  EXPECT_EQ(load_play_settings(dir.str()), s);
  EXPECT_TRUE(s.assisted());
}

TEST(PlaySettings, ValuesOffTheStepsOrOutOfRangeComeToTheNearestAllowed) {
  struct Case {
    const char* text;
    int music, speed;
  };
  const Case cases[] = {
      {"[volume]\nmusic=47\n[assists]\nspeed=84\n", 50, 80},
      {"[volume]\nmusic=-20\n[assists]\nspeed=10\n", 0, 50},
      {"[volume]\nmusic=900\n[assists]\nspeed=150\n", 100, 100},
      {"[volume]\nmusic=loud\n[assists]\nspeed=nan\n", 100, 100},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write(kPlaySettingsFile, c.text);
    const PlaySettings s = load_play_settings(dir.str());
    EXPECT_EQ(s.music, c.music) << c.text;
    EXPECT_EQ(s.speed, c.speed) << c.text;
  }
}

TEST(PlaySettings, ADamagedFileGivesTheDefaultsAndIsKeptAside) {
  TempDir dir;
  dir.write(kPlaySettingsFile, "[comfort]\nreduce_flashing=1\nthis line is no setting\n");
  EXPECT_EQ(load_play_settings(dir.str()), PlaySettings{});
  EXPECT_TRUE(file_exists(dir.file(std::string(kPlaySettingsFile) + ".damaged")));
}

struct VolumeProbe : NullPlatform {
  double music = -1, effects = -1;
  void set_volume(double m, double e) override { music = m, effects = e; }
};

TEST(PlaySettings, ApplyingThemSetsTheLoudnessThePictureAndTheAssists) {
  TestWorld t;
  VolumeProbe probe;
  t.w.platform = &probe;
  PlaySettings s;
  s.music = 40, s.effects = 70, s.reduce_flashing = true, s.speed = 60, s.invincible = true;
  apply_play_settings(t.w, s);
  EXPECT_DOUBLE_EQ(probe.music, 0.4);
  EXPECT_DOUBLE_EQ(probe.effects, 0.7);
  EXPECT_TRUE(t.w.presentation.calm_flashes);
  EXPECT_LT(t.w.presentation.view_turn, 1);
  EXPECT_DOUBLE_EQ(t.w.presentation.pace, 0.6);
  EXPECT_TRUE(t.w.assists.invincible);
  EXPECT_EQ(play_settings(t.w), s);
}

// ---- The screen ----------------------------------------------------------------------

// The title scene with its options panel showing, as a player reaches it.
void to_options(TestWorld& t) {
  t.boot();
  t.w.goto_scene("room_title_screen");
  t.run(2);
  t.script("20 tap space\n300 click 1248 660\n");
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("title_press_full"); }, 800));
  t.run(240);  // the camera settles on the panel
}

TEST(PlayPanel, KeysOpenItChangeARowAndCloseItWhileTheOptionsBehindSeeNothing) {
  TestWorld t;
  to_options(t);
  ASSERT_FALSE(play_panel_view(t.w).open);
  t.script("0 tap o\n+4 tap down\n+4 tap down\n+4 tap enter\n+4 tap left\n+4 tap right\n");
  t.run(30);
  EXPECT_TRUE(play_panel_view(t.w).open);
  EXPECT_EQ(play_panel_view(t.w).focus, 2);
  EXPECT_TRUE(load_play_settings(t.w.save_dir).reduce_flashing);
  EXPECT_TRUE(t.w.presentation.calm_flashes);
  // Escape closes the screen, and only the screen: the options stay.
  t.script("0 tap escape\n");
  t.run(4);
  EXPECT_FALSE(play_panel_view(t.w).open);
  EXPECT_TRUE(t.w.exists("title_press_full"));
  EXPECT_FALSE(t.w.exists("controls_panel"));
}

TEST(PlayPanel, APointerOnANumbersHalvesLowersOrRaisesItAndTheMoreButtonOpensIt) {
  TestWorld t;
  to_options(t);
  const View v = t.w.view;
  char buf[256];
  // MORE, then the music row's left half twice and its right half once.
  std::snprintf(buf, sizeof buf, "0 click %g %g\n+4 click %g %g\n+4 click %g %g\n+4 click %g %g\n",
                kMoreButtonX + 10, kMoreButtonY + 10, v.x + 420, v.y + 90, v.x + 420, v.y + 90, v.x + 540, v.y + 90);
  t.script(buf);
  t.run(20);
  ASSERT_TRUE(play_panel_view(t.w).open);
  EXPECT_EQ(load_play_settings(t.w.save_dir).music, 90);
  // The pad's east button backs out.
  t.script("0 pad b down\n+1 pad b up\n");
  t.run(3);
  EXPECT_FALSE(play_panel_view(t.w).open);
}

// The title's music starts, then F5 moves to the next track: each time the
// track's name shows for a few seconds.
TEST(PlayPanel, TheTracksNameShowsWhenTheMusicChanges) {
  TestWorld t;
  to_options(t);
  t.run(200);
  EXPECT_EQ(play_panel_view(t.w).banner, "") << "gone after a few seconds";
  t.script("0 tap f5\n");
  t.run(4);
  const std::string now = play_panel_view(t.w).banner;
  EXPECT_EQ(now.rfind("Now playing: ", 0), 0u) << now;
  EXPECT_NE(now, "Now playing: ");
}

// ---- Nothing but an assist changes a frame -----------------------------------------------

// Every replay, played by the game with the settings left alone, with the
// extra effects off, and with every option that is no assist turned on and
// the game at 60 % speed: the dumps are the same byte for byte.
TEST(PlaySettings, EveryReplayLeavesTheSameWorldWhateverTheSettingsThatAreNoAssist) {
  struct Config {
    const char* name;
    const char* ini;
  };
  const Config configs[] = {
      {"defaults", ""},
      {"effects off", "[feel]\nextra_effects=0\n"},
      {"comfort on, 60 %", "[comfort]\nreduce_flashing=1\nsafe_hazards=1\nlarge_text=1\n[assists]\nspeed=60\n"
                           "[timer]\nshow=1\n[volume]\nmusic=20\neffects=50\n"},
  };
  TempDir dir;
  std::vector<std::string> names;
  std::string cmd;
  for (const auto& entry : std::filesystem::directory_iterator(test::test_dir() + "/replays")) {
    const std::string replay = entry.path().string(), name = entry.path().stem().string();
    const std::string text = read_file(replay).value_or("");
    std::smatch m;
    std::string opts;
    if (std::regex_search(text, m, std::regex("--scene-file ([^ )\n]+)"))) opts = "--scene-file " + m[1].str();
    else if (std::regex_search(text, m, std::regex("--scene ([a-z_]+)"))) opts = "--scene " + m[1].str();
    names.push_back(name);
    for (size_t c = 0; c < std::size(configs); ++c) {
      const std::string save = dir.file(name + "-" + std::to_string(c));
      std::filesystem::create_directories(save);
      std::ofstream(save + "/" + kPlaySettingsFile) << configs[c].ini;
      // Run from the source folder, as the replays' scene files are named from there.
      cmd += "(cd " + test::test_dir() + "/.. && " + ZANTREL_BIN + " --headless --seed 7 --frames 4200 " + opts +
             " --save-dir " + save + " --input " + replay + " --dump " + save + ".json >/dev/null 2>&1) &\n";
    }
  }
  cmd += "wait\n";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // A scheduled notification carries the wall clock: only its stamps may differ.
  const std::regex clock("\"fire_time\": *[0-9.e+]*");
  for (const std::string& name : names) {
    const std::string base = std::regex_replace(dir.read(name + "-0.json"), clock, "");
    ASSERT_FALSE(base.empty()) << name;
    for (size_t c = 1; c < std::size(configs); ++c)
      EXPECT_EQ(std::regex_replace(dir.read(name + "-" + std::to_string(c) + ".json"), clock, ""), base)
          << name << " with " << configs[c].name;
  }
}

// ---- Measures --------------------------------------------------------------------------

TEST(PictureMeasure, ColourDifferencesMatchPublishedPairs) {
  // CIEDE2000 test data of Sharma, Wu and Dalal (2005), pairs 1, 7, 17 and 25.
  struct Pair {
    Lab a, b;
    double de;
  };
  const Pair pairs[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 0, 0}, {50, -1, 2}, 2.3669},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
  };
  for (const Pair& p : pairs) EXPECT_NEAR(delta_e2000(p.a, p.b), p.de, 1e-4);
  // Grey stays grey in every simulation; red and green meet under deuteranopia.
  for (Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
    EXPECT_EQ(simulate_vision(0x000000, v), 0x000000u) << vision_name(v);
    EXPECT_EQ(simulate_vision(0xFFFFFF, v), 0xFFFFFFu) << vision_name(v);
  }
  const double normal = delta_e2000(to_lab(0xD03020), to_lab(0x30A030));
  const double deutan = delta_e2000(to_lab(simulate_vision(0xD03020, Vision::Deuteranopia)),
                                    to_lab(simulate_vision(0x30A030, Vision::Deuteranopia)));
  EXPECT_LT(deutan, normal / 2);
}

TEST(PictureMeasure, FlashesAreCountedAsPairsOfOpposingChanges) {
  // A white flash fading out is one flash; a steady scene none; a strobe at
  // 25 frames a second is many.
  std::vector<double> fade(100), steady(100, 0.2), strobe(50);
  for (int i = 0; i < 100; ++i) fade[static_cast<size_t>(i)] = i == 0 ? 0.02 : 1 - i * 0.01;
  for (int i = 0; i < 50; ++i) strobe[static_cast<size_t>(i)] = i % 2 ? 0.5 : 0.05;
  EXPECT_EQ(most_flashes(fade, 50), 1);
  EXPECT_EQ(most_flashes(steady, 50), 0);
  EXPECT_GE(most_flashes(strobe, 50), 20);
}

// With the option on, level_one's spikes are drawn with their safe copies,
// and only then.
TEST(PictureMeasure, ColourSafeHazardsDrawTheSafeCopiesOfTheHazardSprites) {
  for (bool safe : {false, true}) {
    TestWorld t;
    PlaySettings s;
    s.safe_hazards = safe;
    apply_play_settings(t.w, s);
    t.start("level_one");
    t.run(200);
    int plain = 0, copies = 0;
    for (const DrawCmd& c : t.w.scene_draw_list().cmds) {
      if (c.type != DrawCmd::Sprite) continue;
      const std::string& name = sprite_def(c.sprite)->name;
      if (name == "spr_spike") ++plain;
      if (name == "spr_spike#safe") ++copies;
    }
    EXPECT_EQ(plain > 0, !safe);
    EXPECT_EQ(copies > 0, safe);
  }
}

TEST(PictureMeasure, LargerDialogueTextKeepsSevenToOneOnItsPlate) {
  EXPECT_GE(contrast_ratio(kLargeLineColour, kDarkPlate), 7.0);
}

// level_one's replay drawn every frame: its start flash is far over the
// threshold as specified, and gone with flashes calmed.
TEST(PictureMeasure, CalmFlashesKeepLevelOnesBrightnessStepsUnderTheThreshold) {
  SdlOptions o;
  o.headless = true;
  o.window_width = 320, o.window_height = 240;
  o.headless_draws_every_frame = true;
  std::string err;
  auto platform = make_sdl_platform(o, err);
  ASSERT_TRUE(platform) << err;
  TempDir dir;
  const std::string script = read_file(test::test_dir() + "/replays/levels_level_one.txt").value_or("");
  const FlashFigure off = flash_over_run(*platform, dir.file("off"), "level_one", script, 7, false, 200);
  const FlashFigure on = flash_over_run(*platform, dir.file("on"), "level_one", script, 7, true, 200);
  ASSERT_TRUE(off.ok && on.ok);
  EXPECT_GT(off.largest_step, kFlashLuminanceStep);
  EXPECT_LT(on.largest_step, kFlashLuminanceStep);
  EXPECT_EQ(on.most_flashes_a_second, 0);
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// ---- Assists -----------------------------------------------------------------------------

// A byte running into a spike on the floor: it dies, unless invincible, when
// it runs on through; a fall out of the level is still a death.
TEST(PlayAssists, InvincibilityLetsTheByteRunThroughHazardsButNotOutOfTheLevel) {
  for (bool invincible : {false, true}) {
    TestWorld t;
    t.add_empty_scene("t_assist", 1600, 480);
    t.start("t_assist");
    for (double x = 0; x < 1600; x += 32) t.w.create("wall", x, 416);
    t.w.create("spike", 304, 400);
    t.w.assists.invincible = invincible;
    t.w.create("player", 96, 408);
    t.run(120);
    // A death with no respawn point starts the scene again, without the byte.
    Entity* p = t.w.first("player");
    EXPECT_EQ(p != nullptr, invincible);
    if (p) {
      EXPECT_GT(p->x, 400) << "ran on past the spike";
    }
  }
  TestWorld t;
  t.add_empty_scene("t_pit", 640, 480);
  t.start("t_pit");
  t.w.assists.invincible = true;
  t.w.create("player", 96, 300);
  t.run(120);
  EXPECT_FALSE(t.w.exists("player"));
}

// A run won at 60 % speed is kept, with its time, apart from the records.
TEST(PlayAssists, ARunMadeWithAnAssistIsKeptApartFromTheRecords) {
  TempDir save;
  save.write(kPlaySettingsFile, "[assists]\nspeed=60\n");
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --scene level_one --frames 1300 " +
                          "--save-dir " + save.str() + " --input " + test::test_dir() +
                          "/replays/levels_level_one.txt > " + save.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << save.read("out.txt");
  EXPECT_FALSE(std::filesystem::exists(level_records_dir(save.str(), "level_one")));
  EXPECT_TRUE(load_best_times(save.str()).empty());
  const std::string apart = save.file(kAssistedRunsDir);
  EXPECT_TRUE(file_exists(level_records_dir(apart, "level_one") + "/best.run"));
  ASSERT_TRUE(load_best_times(apart).count("level_one"));
}

}  // namespace
}  // namespace zt
