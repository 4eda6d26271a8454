// The title scene: the press prompt, the flying camera menu and its panels,
// the shared hover and fade-in, and the miniature run.
#include <cstdio>
#include "frontend/title.h"
#include "frontend/title_run.h"
#include "frontend/customise.h"
#include "frontend/hover_button.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  return b;
}

// Clicks (left press this frame, release the next) on the middle of `e`.
void click_on(TestWorld& t, const Entity& e) {
  const Entity::Box b = e.box();
  t.script("0 click " + num((b.l + b.r) / 2) + " " + num((b.t + b.b) / 2));
}

void point_at(TestWorld& t, double x, double y) { t.script("0 pointer " + num(x) + " " + num(y)); }

int sounds(TestWorld& t, const std::string& name) {
  int n = 0;
  for (const auto& e : t.events("sound"))
    if (e["name"] == name && e["action"] != "stop") ++n;
  return n;
}

// The title scene with the camera already at the main panel.
void to_main_panel(TestWorld& t) {
  t.start("room_title_screen");
  t.tap(K_SPACE);
  ASSERT_TRUE(t.run_until([&] { return t.count("title_play") == 1; }, 400));
  t.run(60);  // let the view settle and the buttons fade in
}

TEST(FrontendTitle, PressPromptHasTwoWaysOutAndBothRemoveIt) {
  struct Row {
    const char* input;
    bool keeper;         // a music_player takes over
    bool looping_track;  // the track loops by itself
  };
  for (const Row r : {Row{"space", true, false}, Row{"click", false, true}}) {
    TestWorld t;
    t.start("room_title_screen");
    ASSERT_EQ(t.count("press_title"), 1);
    if (std::string(r.input) == "space") t.tap(K_SPACE);
    else t.script("0 click 320 240");
    t.run(1);
    EXPECT_EQ(t.count("press_title"), 0) << r.input;
    EXPECT_EQ(t.first("camera_title")->path, "path0") << r.input;
    EXPECT_EQ(t.w.exists("music_player"), r.keeper) << r.input;
    bool looped = false, played_music = false;
    for (const auto& e : t.events("sound")) {
      const std::string n = e["name"];
      if (n == "track_a" || n == "track_b" || n == "track_c") {
        played_music = true;
        looped |= e["action"] == "loop";
      }
    }
    EXPECT_TRUE(played_music) << r.input;
    EXPECT_EQ(looped, r.looping_track) << r.input;
    EXPECT_EQ(sounds(t, "snd_title_selected"), r.keeper ? 1 : 0) << r.input;
    // A second press finds no prompt: the camera keeps its path.
    t.tap(K_SPACE);
    t.run(2);
    EXPECT_EQ(t.first("camera_title")->path, "path0");
  }
}

// A second Space, once the main panel's buttons have faded in, still does
// nothing: no button is pressed and the camera keeps its path.
TEST(FrontendTitle, SecondSpaceAtTheMainPanelPressesNothing) {
  TestWorld t;
  to_main_panel(t);
  ASSERT_GE(t.first("title_play")->alpha, 1.0);
  const std::string path = t.first("camera_title")->path;
  t.tap(K_SPACE);
  t.run(5);
  EXPECT_EQ(sounds(t, "snd_title_selected"), 1);
  EXPECT_EQ(t.first("camera_title")->path, path);
  for (const char* k : {"title_play", "title_Options", "title_credits"}) EXPECT_EQ(t.count(k), 1) << k;
  EXPECT_EQ(t.scene_changes().back(), "room_title_screen");
}

// Until the player moves the mouse (or touches) there is no pointer on the
// screen: no button shows itself lit and no hover sound plays, on any menu.
TEST(FrontendTitle, NoPointerInputLightsNoButtonAnywhere) {
  const char* scenes[] = {"room_title_screen", "room_level_choose", "rm_choose_color", "rm_level_creator_choose",
                          "rm_paused"};
  for (const char* scene : scenes) {
    SCOPED_TRACE(scene);
    TestWorld t;
    t.start(scene);
    if (std::string(scene) == "room_title_screen") {
      t.run(30);
      t.tap(K_SPACE);  // to the main panel, with its buttons
      ASSERT_TRUE(t.run_until([&] { return t.count("title_play") == 1; }, 400));
    }
    t.run(80);
    EXPECT_EQ(sounds(t, "snd_title_choose"), 0);
    for (const Entity* e : t.w.entities())
      if (const auto* h = dynamic_cast<const HoverButton*>(e)) {
        EXPECT_FALSE(h->hovered()) << e->kind_name();
      }
  }
}

TEST(FrontendTitle, ButtonHoversOncePerEntryAndFadesInUncapped) {
  TestWorld t;
  t.add_empty_scene("fx_buttons");
  t.start("fx_buttons");
  Entity* b = t.w.create("title_play", 100, 100);
  const Entity::Box box = b->box();
  t.run(11);
  EXPECT_DOUBLE_EQ(b->alpha, 0);
  t.run(1);  // 12 frames: the first tick
  EXPECT_TRUE(feq(b->alpha, 0.1));
  t.run(18);
  EXPECT_TRUE(feq(b->alpha, 1.9)) << "the rise is not capped";

  point_at(t, (box.l + box.r) / 2, (box.t + box.b) / 2);
  t.run(5);
  EXPECT_DOUBLE_EQ(b->frame, 1);
  EXPECT_EQ(sounds(t, "snd_title_choose"), 1);
  point_at(t, 600, 450);
  t.run(2);
  EXPECT_DOUBLE_EQ(b->frame, 0);
  point_at(t, box.l + 2, box.t + 2);
  t.run(2);
  EXPECT_EQ(sounds(t, "snd_title_choose"), 2) << "one sound per entry";
}

TEST(FrontendTitle, MainPanelLooksTheSameEachTimeItIsShown) {
  TestWorld t;
  to_main_panel(t);
  auto exit_and_backdrop_as_placed = [&](const char* when) {
    ASSERT_EQ(t.count("title_Exit"), 1) << when;
    ASSERT_EQ(t.count("title_background"), 1) << when;
    EXPECT_DOUBLE_EQ(t.first("title_Exit")->x, kExitX) << when;
    EXPECT_DOUBLE_EQ(t.first("title_Exit")->y, kExitY) << when;
    EXPECT_DOUBLE_EQ(t.first("title_background")->x, kBackdropX) << when;
    EXPECT_DOUBLE_EQ(t.first("title_background")->y, kBackdropY) << when;
  };
  exit_and_backdrop_as_placed("first showing");
  EXPECT_EQ(t.count("title_loading"), 0) << "the marker goes once the buttons are there";

  // Options, and back.
  click_on(t, *t.first("title_Options"));
  ASSERT_TRUE(t.run_until([&] { return t.count("arrow_back_2") == 1; }, 300));
  EXPECT_EQ(t.count("title_Exit"), 0);
  EXPECT_EQ(t.count("title_background"), 0);
  EXPECT_EQ(t.count("title_play"), 0);
  EXPECT_DOUBLE_EQ(t.first("arrow_back_2")->scale_x, -1);
  t.run(30);
  click_on(t, *t.first("arrow_back_2"));
  ASSERT_TRUE(t.run_until([&] { return t.count("title_play") == 1; }, 300));
  EXPECT_EQ(t.count("title_Options"), 1);
  EXPECT_EQ(t.count("title_credits"), 1);
  exit_and_backdrop_as_placed("back from the options");
  EXPECT_EQ(t.count("bg_color"), 1) << "the options grid stays where it is";

  // Start game, back again: still one of each, never two.
  t.run(30);
  click_on(t, *t.first("title_play"));
  ASSERT_TRUE(t.run_until([&] { return t.count("arrow_back_3") == 1; }, 300));
  t.run(30);
  click_on(t, *t.first("arrow_back_3"));
  ASSERT_TRUE(t.run_until([&] { return t.count("title_play") == 1; }, 300));
  exit_and_backdrop_as_placed("back from the start-game panel");

  // The credits panel's way back leads to a main panel whose exit button
  // and backdrop never left: they are not doubled.
  ASSERT_EQ(t.count("arrow_back"), 1);
  t.run(30);
  click_on(t, *t.first("arrow_back"));
  ASSERT_TRUE(t.run_until([&] { return t.count("title_play") == 2; }, 300));
  exit_and_backdrop_as_placed("back from the credits");
}

// The Controls screen hides the options' back arrow; a click where the arrow
// was must not fly the camera to the main panel with the screen still up.
TEST(FrontendTitle, HiddenBackArrowUnderTheControlsScreenTakesNoClick) {
  TestWorld t;
  to_main_panel(t);
  click_on(t, *t.first("title_Options"));
  ASSERT_TRUE(t.run_until([&] { return t.count("arrow_back_2") == 1 && t.count("controls_button") == 1; }, 300));
  t.run(30);
  click_on(t, *t.first("controls_button"));
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("controls_panel"); }, 10));
  Entity* arrow = t.first("arrow_back_2");
  ASSERT_FALSE(arrow->visible);
  const std::string path = t.first("camera_title")->path;
  click_on(t, *arrow);
  t.run(120);
  EXPECT_TRUE(t.w.exists("controls_panel"));
  EXPECT_EQ(t.count("arrow_back_2"), 1);
  EXPECT_EQ(t.count("title_play"), 0);
  EXPECT_EQ(t.first("camera_title")->path, path);
}

TEST(FrontendTitle, BackArrowWhileFlyingReplacesThePathAtOnce) {
  TestWorld t;
  to_main_panel(t);
  click_on(t, *t.first("title_play"));
  ASSERT_TRUE(t.run_until([&] { return t.count("arrow_back_3") == 1; }, 300));
  click_on(t, *t.first("arrow_back_3"));
  t.run(1);
  EXPECT_EQ(t.first("camera_title")->path, "path_start_back");
}

TEST(FrontendTitle, ZoomLeadsOnlyToThePressedButtonsScene) {
  struct Row {
    const char* button;
    const char* scene;
  };
  for (const Row r : {Row{"title_press_new", "room_namebox"}, Row{"title_load_press", "rm_level_creator_choose"}}) {
    TestWorld t;
    to_main_panel(t);
    click_on(t, *t.first("title_play"));
    ASSERT_TRUE(t.run_until([&] { return t.count("arrow_back_3") == 1; }, 300));
    t.run(40);
    const size_t before = t.scene_changes().size();
    click_on(t, *t.first(r.button));
    ASSERT_TRUE(t.run_until([&] { return t.w.scene_name() != "room_title_screen"; }, 100)) << r.button;
    EXPECT_EQ(t.w.scene_name(), r.scene);
    const auto changes = t.scene_changes();
    EXPECT_EQ(changes.size(), before + 1) << "exactly one scene change for " << r.button;
  }
}

TEST(FrontendTitle, JumpAskedInMidAirWaitsForTheTitleByteButNotThePreview) {
  for (const char* kind : {"title_player", "choose_color"}) {
    TestWorld t;
    t.add_empty_scene("fx_run");
    t.start("fx_run");
    for (int x = 0; x < 640; x += 32) t.w.create("wall_title", x, 416);
    Entity* b = t.w.create(kind, 160, 300);  // in the air
    t.run(2);
    ASSERT_TRUE(b->is_free(b->x, b->y + 1));
    if (auto* p = dynamic_cast<title_player*>(b)) p->jump = 1;
    if (auto* c = dynamic_cast<choose_color*>(b)) c->jump = 1;
    ASSERT_TRUE(t.run_until([&] { return !b->is_free(b->x, b->y + 1); }, 200)) << kind;
    t.run(2);
    const bool jumped = b->y < 402;
    EXPECT_EQ(jumped, std::string(kind) == "title_player") << kind;
  }
}

}  // namespace
}  // namespace zt
