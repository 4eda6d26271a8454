// The story scenes as the game lays them out: the intro, the first story
// scene, the malrus encounter, the hidden scene and the final credits.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include "story/characters.h"
#include "story/dialogue.h"
#include "test_support.h"

namespace zt {
namespace {

void enter(test::TestWorld& t) {
  t.tap(K_ENTER);
  t.run(2);
}

TEST(StoryIntro, MovesOnAtTheFirstEnterAfterItsFirstDraw) {
  test::TestWorld t;
  t.start("room_intro");
  auto* c = t.w.first<text_title>();
  ASSERT_NE(c, nullptr);
  const double x = c->x, y = c->y;
  t.tap(K_ENTER);
  t.run(1);  // the scene's first frame: the Enter only completes the empty typewriter
  EXPECT_EQ(t.w.scene_name(), "room_intro");
  EXPECT_EQ(G().talking, 1);
  t.run(20);
  EXPECT_FALSE(t.w.exists("text_next"));  // no marker, no panel, never moves
  EXPECT_DOUBLE_EQ(c->x, x);
  EXPECT_DOUBLE_EQ(c->y, y);
  t.tap(K_ENTER);
  t.run(1);
  EXPECT_EQ(t.w.scene_name(), "room_story_one");
  EXPECT_EQ(G().talking, 0);
}

// The sprites drawn in a frame, by name.
std::vector<std::string> drawn_sprites(test::TestWorld& t) {
  t.w.draw_frame();
  std::vector<std::string> out;
  for (const DrawCmd& d : t.w.scene_draw_list().cmds)
    if (d.type == DrawCmd::Sprite)
      if (const SpriteDef* s = sprite_def(d.sprite)) out.push_back(s->name);
  return out;
}
bool drawn(const std::vector<std::string>& v, const char* name) { return std::find(v.begin(), v.end(), name) != v.end(); }

// Each story scene stands in a setting, its characters are figures over
// their trails, and every text that waits for Enter shows the Enter cue.
TEST(StoryLook, SettingsFiguresAndTheEnterCue) {
  struct Row {
    const char* scene;
    std::vector<const char*> sprites;
    int frames;
  };
  for (const Row& r : {Row{"room_intro", {"spr_setting_galaxy", "spr_text_next"}, 3},
                       Row{"room_story_one", {"spr_setting_throne", "spr_king_figure", "spr_lory_figure"}, 3},
                       Row{"room_story_one", {"spr_text_next"}, 60}, Row{"rm_credits", {"spr_setting_stars"}, 3}}) {
    test::TestWorld t;
    t.start(r.scene);
    t.run(r.frames);
    const auto v = drawn_sprites(t);
    for (const char* s : r.sprites) EXPECT_TRUE(drawn(v, s)) << r.scene << ": " << s;
    // The setting lies behind everything: it is drawn first.
    if (drawn(v, "spr_setting_throne")) {
      EXPECT_EQ(v.front(), "spr_setting_throne");
    }
  }
  // The characters' figures are larger than their masks, which stay small.
  for (const char* k : {"king", "lory", "core", "jack", "malrus"}) {
    const SpriteDef* mask = sprite_def(sprite_index(std::string("spr_") + k));
    const SpriteDef* fig = sprite_def(sprite_index(std::string("spr_") + k + "_figure"));
    ASSERT_TRUE(mask && fig) << k;
    EXPECT_GT(fig->width, mask->width) << k;
  }
}

TEST(StoryFirstScene, LoryIsStoppedHearsTheKingAndRunsOffToEndTheScene) {
  test::TestWorld t;
  t.start("room_story_one");
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("story_text_one"); }, 200));
  Entity* l = t.first("lory");
  ASSERT_NE(l, nullptr);
  EXPECT_DOUBLE_EQ(l->vel_x, 0);  // stopped well inside the scene
  EXPECT_GT(l->x, 0);
  EXPECT_LT(l->x, t.w.scene_width());
  auto* c = t.w.first<story_text_one>();
  for (int line = 2; line <= 7; ++line) enter(t);
  EXPECT_EQ(c->paper_live, 7);
  EXPECT_DOUBLE_EQ(l->vel_x, 0);
  t.tap(K_ENTER);
  t.run(1);
  EXPECT_DOUBLE_EQ(l->vel_x, -4);
  // Further Enters only repeat the run; the dialogue never passes line 7.
  l->vel_x = 0;
  t.run(1);
  t.tap(K_ENTER);
  t.run(1);
  EXPECT_DOUBLE_EQ(l->vel_x, -4);
  EXPECT_EQ(c->paper_live, 7);
  EXPECT_TRUE(t.run_until([&] { return t.w.scene_name() != "room_story_one"; }, 300));
  EXPECT_EQ(t.w.scene_name(), "level_one");
}

TEST(StoryMalrus, ShowsThePlayersNameAndLeapsAwayAtTheEnd) {
  test::TestWorld t;
  t.add_empty_scene("story_wide", 8000, 640);
  t.start("story_wide");
  G().player_name = "Zedbyte";
  t.w.create<text_eight>(0, 0);
  auto* m = t.w.first<malrus>();
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(m->x, 7360);
  EXPECT_DOUBLE_EQ(m->y, 320);
  EXPECT_DOUBLE_EQ(m->alpha, 0);  // hidden until someone comes near
  EXPECT_EQ(t.w.first<text_box>()->tw.text.rfind("    Zedbyte##", 0), 0u);
  t.run(1);
  for (int line = 2; line <= 8; ++line) enter(t);
  EXPECT_EQ(t.w.all<text_box>()[1]->tw.text.rfind("    Malrus##", 0), 0u);
  EXPECT_EQ(t.w.all<text_box>()[2]->tw.text.rfind("    Zedbyte##", 0), 0u);
  EXPECT_DOUBLE_EQ(m->vel_y, 0);
  t.tap(K_ENTER);
  t.run(1);
  EXPECT_FALSE(t.w.exists("text_eight"));
  EXPECT_EQ(G().talking, 0);
  EXPECT_DOUBLE_EQ(m->vel_x, -2);
  EXPECT_DOUBLE_EQ(m->gravity, 0.5);
  EXPECT_DOUBLE_EQ(m->gravity_dir, 270);
  EXPECT_LT(m->vel_y, 0);  // still rising in its first frame
  EXPECT_TRUE(t.run_until([&] { return !t.w.exists("malrus"); }, 200));  // fell out
}

TEST(StoryScary, ShakesOnlyWithoutADialogueAndWritesItsTextAtTheThirteenth) {
  test::TestWorld t;
  t.start("room_scary");
  auto* s = t.w.first<scary>();
  ASSERT_NE(s, nullptr);
  G().talking = 1;
  t.run(150);
  EXPECT_DOUBLE_EQ(s->scale_x, 1);
  EXPECT_EQ(t.w.view.angle, 0);
  G().talking = 0;
  int shakes = 0;
  double last = s->scale_x;
  while (!t.w.exists("text_scary_2") && shakes < 20) {
    t.run(1);
    if (s->scale_x != last) {
      ++shakes;
      last = s->scale_x;
      EXPECT_GE(t.w.view.angle, -20);  // tilted for this frame only
      EXPECT_LT(t.w.view.angle, 10);
      t.run(1);
      EXPECT_EQ(t.w.view.angle, 0);
    }
  }
  EXPECT_EQ(shakes, 13);
  EXPECT_DOUBLE_EQ(t.first("text_scary_2")->x, 80);
  EXPECT_TRUE(t.run_until([&] { return s->scale_x > 2.65; }, 400));
  EXPECT_EQ(t.count("text_scary_2"), 1);
  // The way out: Escape goes back to the title.
  t.tap(K_ESCAPE);
  t.run(1);
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");
}

TEST(StoryCredits, RollUpAndLeaveForTheTitleOnlyWhenWhollyOut) {
  test::TestWorld t;
  t.start("rm_credits");
  auto* c = t.w.first<credits_final>();
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->vel_y, -2);
  // What the credits clear on their way out: the level controller, the music
  // and every sound.
  for (const char* kind : {"go", "music_player"}) {
    ASSERT_NE(Kinds::get().find(kind), nullptr) << kind;
    t.w.create(kind, 0, 0);
  }
  t.w.sound_play("snd_talk", true);
  ASSERT_TRUE(t.w.sound_playing("snd_talk"));
  double bottom = 0;
  for (int i = 0; i < 2000 && t.w.scene_name() == "rm_credits"; ++i) {
    bottom = c->y + credits_final::height();
    t.run(1);
  }
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");
  // The last frame in the credits began with the bottom row still in.
  EXPECT_GE(bottom, 0);
  EXPECT_LT(bottom, 2 + 1e-9);
  EXPECT_TRUE(t.w.sounds_playing().empty());
  EXPECT_EQ(t.count("go"), 0);
  EXPECT_EQ(t.count("music_player"), 0);
}

// The real program, headless, through the intro and the first story scene.
TEST(StoryReplay, IntroAndFirstStorySceneLeadIntoLevelOne) {
  test::TempDir dir;
  const std::string trace = dir.file("trace.jsonl");
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 200 --scene room_intro" +
                          " --save-dir " + dir.str() + " --input " + test::test_dir() +
                          "/replays/story_intro.txt --trace " + trace + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<std::string> scenes;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["event"] == "scene") scenes.push_back(j["to"].get<std::string>());
  }
  auto at = std::find(scenes.begin(), scenes.end(), "room_intro");
  ASSERT_NE(at, scenes.end());
  ASSERT_GE(scenes.end() - at, 3);
  EXPECT_EQ(at[1], "room_story_one");
  EXPECT_EQ(at[2], "level_one");
}

// The thanks at the end name the player, or stand without a name when the
// game went to the levels without asking for one (CONTINUE).
TEST(StoryCredits, TheThanksNameThePlayerOrNoOne) {
  for (const char* name : {"Zoébyte", ""}) {
    test::TestWorld t;
    G().player_name = name;
    t.start("rm_credits");
    auto* c = t.w.first<credits_final>();
    ASSERT_NE(c, nullptr);
    c->y = 0;  // every row in the scene
    t.w.draw_frame();
    std::string thanks;
    for (const DrawCmd& d : t.w.scene_draw_list().cmds)
      if (d.type == DrawCmd::Text && d.text.rfind("Thank you", 0) == 0) thanks = d.text;
    EXPECT_EQ(thanks, *name ? "Thank you for playing, Zoébyte!" : "Thank you for playing!") << name;
  }
}

}  // namespace
}  // namespace zt
