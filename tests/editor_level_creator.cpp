// The level editor: tools, placing and removing blocks, play-testing through
// the autosave, leaving, and a stored slot played without the editor.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include "editor/editor.h"
#include "editor/level_kinds.h"
#include "test_support.h"

namespace zt {
namespace {

class EditorTest : public ::testing::Test {
 protected:
  test::TestWorld t;

  void SetUp() override { t.start("rm_level_creator_one"); }

  // Moves the pointer to a scene point and clicks the left button there, as
  // a user does: the cursor reaches the pointer before the button goes down.
  void click(double x, double y, const char* button = "left") {
    t.script("0 pointer " + std::to_string(x) + " " + std::to_string(y) + "\n+1 button " + button +
             " down\n+1 button " + button + " up\n");
    t.run(3);
  }
  void pick_tool(int wtp) {
    for (int i = 0; i < 4 && G().wtp != wtp; ++i) {
      t.tap(K_A);
      t.run(2);
    }
    ASSERT_EQ(G().wtp, wtp);
  }
  void put(int wtp, double x, double y) {
    pick_tool(wtp);
    click(x, y);
  }
  // A start over a floor of walls from x 0 to 608 at y 320, a goal at the far end.
  void build_small_level(bool with_goal = true) {
    put(0, 100, 200);
    pick_tool(1);
    for (double x = 0; x <= 608; x += 32) click(x + 5, 325);
    if (with_goal) put(4, 520, 293);
  }
  void tap_and_run(Key k, int frames = 2) {
    t.tap(k);
    t.run(frames);
  }
  // Runs until the next autosave has been made and written to the disk (the
  // autosave is written in the background; the test reads the file itself).
  void wait_autosave() {
    size_t n = t.events("snapshot").size();
    ASSERT_TRUE(t.run_until([&] { return t.events("snapshot").size() > n; }, 20));
    EXPECT_TRUE(t.w.finish_background_saves());
  }
  bool editing() {
    return t.count("level_creator") == 1 && t.count("place") == 1 &&
           t.count("level_creator_camera") == 1 && t.w.background == 128;
  }
};

TEST_F(EditorTest, ToolCycleSkipsTheCeilingSpikeAndThePanelShowsTheTool) {
  ASSERT_EQ(G().wtp, 0);
  Entity* panel = t.first("level_creator");
  ASSERT_NE(panel, nullptr);
  const int cycle[] = {1, 2, 4, 0, 1};
  for (int i = 0; i < 5; ++i) {
    tap_and_run(K_A);
    EXPECT_EQ(G().wtp, cycle[i]) << "press " << i + 1;
    // The panel's pictures are in cycle order: the frame shown names the tool.
    EXPECT_EQ(static_cast<int>(panel->frame) % 4, (i + 1) % 4);
  }
  // The cursor wears the tool's picture.
  EXPECT_EQ(t.first("place")->sprite_name(), "spr_wall");
  // A value outside the cycle stays.
  G().wtp = 3;
  tap_and_run(K_A);
  EXPECT_EQ(G().wtp, 3);
}

TEST_F(EditorTest, PlacingSnapsToTheGridAndTheRightButtonRemoves) {
  put(1, 100, 300);
  Entity* wall = t.first("put_wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->x, 96);
  EXPECT_EQ(wall->y, 288);
  EXPECT_FALSE(t.first("place")->visible) << "the cursor hides after the release";

  // Held away from the panel the cursor shows its picture; over it, not.
  t.script("0 pointer 300 300\n+1 button left down\n");
  t.run(3);
  EXPECT_TRUE(t.first("place")->visible);
  t.script("0 pointer 20 20\n");
  t.run(2);
  EXPECT_EQ(static_cast<place*>(t.first("place"))->can, 1) << "over the panel";
  t.script("0 button left up\n");
  t.run(1);
  // The release over the panel still places, under the panel.
  EXPECT_EQ(t.count("put_wall"), 2);

  // The right button held on a block removes it; the panel's block stays.
  click(100, 300, "right");
  EXPECT_EQ(t.count("put_wall"), 1);
  EXPECT_EQ(t.first("put_wall")->x, 32);
  EXPECT_EQ(t.first("put_wall")->y, 32);

  // A block placed outside the scene (the camera can look past its edge)
  // goes at once.
  t.w.create("put_spike", -200, 100);
  t.run(1);
  EXPECT_EQ(t.count("put_spike"), 0);
}

TEST_F(EditorTest, ASecondStartReplacesTheFirst) {
  put(0, 100, 100);
  put(0, 300, 100);
  t.run(1);
  ASSERT_EQ(t.count("put_player"), 1);
  EXPECT_EQ(t.first("put_player")->x, 288);
}

TEST_F(EditorTest, EnterWithoutAStartDoesNothing) {
  put(1, 100, 300);
  tap_and_run(K_ENTER);
  EXPECT_TRUE(editing());
  EXPECT_EQ(t.count("put_wall"), 1);
  EXPECT_EQ(t.count("wall"), 0);
  EXPECT_EQ(static_cast<level_creator_main*>(t.first("level_creator_main"))->can, 1);
}

// Enter while the start is still dropping returns just as Enter after the
// landing does; a block placed after the last autosave is gone either way.
class EditorPlayTest : public EditorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EditorPlayTest, EnterPlaysAndEnterReturnsAsPlayBegan) {
  const bool wait_for_landing = GetParam();
  build_small_level();
  put(2, 420, 293);  // a spike on the floor
  wait_autosave();
  put(1, 200, 100);  // after the autosave
  ASSERT_EQ(t.count("put_wall"), 21);
  tap_and_run(K_ENTER, 1);

  // Playing: the editor's tools are gone, every block is its level kind.
  auto* main = static_cast<level_creator_main*>(t.first("level_creator_main"));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->can, 0);
  EXPECT_EQ(t.w.background, 0);
  EXPECT_EQ(t.count("level_creator") + t.count("place") + t.count("level_creator_camera"), 0);
  EXPECT_EQ(t.count("put_wall") + t.count("put_player") + t.count("put_spike") + t.count("put_win"), 0);
  EXPECT_EQ(t.count("wall"), 21);
  EXPECT_EQ(t.count("spike"), 1);
  EXPECT_EQ(t.count("win_LC"), 1);
  EXPECT_TRUE(t.count("player_start") == 1 || t.count("player") == 1);
  // No autosave while playing.
  const size_t saves = t.events("snapshot").size();
  t.run(20);
  EXPECT_EQ(t.events("snapshot").size(), saves);

  if (wait_for_landing) ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 200));
  else ASSERT_EQ(t.count("player_start"), 1);
  tap_and_run(K_ENTER, 1);

  EXPECT_TRUE(editing());
  EXPECT_EQ(static_cast<level_creator_main*>(t.first("level_creator_main"))->can, 1);
  EXPECT_EQ(t.count("put_wall"), 21) << "the block placed after the autosave is kept";
  EXPECT_EQ(t.count("put_player"), 1);
  EXPECT_EQ(t.count("put_spike"), 1);
  EXPECT_EQ(t.count("wall") + t.count("player") + t.count("player_start"), 0);
  // Autosaving again.
  wait_autosave();
}

// Without a readable snapshot (the file went while playing) the return is
// refused: the level keeps playing and the autosave stays off, so the
// running level is never saved as the editor.
TEST_F(EditorTest, NoSnapshotToReturnToKeepsPlaying) {
  t.w.create("put_player", 96, 96);
  t.w.create("put_wall", 96, 320);
  tap_and_run(K_ENTER, 1);
  ASSERT_EQ(t.count("player_start"), 1);
  ASSERT_TRUE(t.w.save_file_exists("LC.QUORV")) << "play saves the editor as it stood";
  std::filesystem::remove(t.save.file("LC.QUORV"));
  tap_and_run(K_ENTER, 20);
  EXPECT_EQ(static_cast<level_creator_main*>(t.first("level_creator_main"))->can, 0);
  EXPECT_EQ(t.w.background, 0);
  EXPECT_EQ(t.count("level_creator"), 0);
  EXPECT_FALSE(t.w.save_file_exists("LC.QUORV"));
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorPlayTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AfterLanding" : "WhileDropping"; });

TEST_F(EditorTest, ReachingTheGoalBringsTheEditorBack) {
  build_small_level();
  wait_autosave();
  tap_and_run(K_ENTER, 1);
  ASSERT_EQ(t.count("win_LC"), 1);
  ASSERT_TRUE(t.run_until([&] { return t.count("level_creator") == 1; }, 600));
  t.run(1);
  EXPECT_TRUE(editing());
  EXPECT_EQ(t.count("put_win"), 1);
  EXPECT_EQ(t.count("win_LC"), 0);
}

// X leaves for the title while editing and while playing; playing leaves the
// snapshot file as it was last written.
class EditorLeaveTest : public EditorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EditorLeaveTest, XGoesToTheTitle) {
  const bool playing = GetParam();
  build_small_level();
  wait_autosave();
  std::string saved = t.save.read("LC.QUORV");
  ASSERT_FALSE(saved.empty());
  if (playing) {
    tap_and_run(K_ENTER, 30);
    ASSERT_EQ(t.count("level_creator"), 0);
    saved = t.save.read("LC.QUORV");  // the editor as play began
  }
  tap_and_run(K_X, 1);
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");
  if (playing) {
    EXPECT_EQ(t.save.read("LC.QUORV"), saved);
  }
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorLeaveTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Playing" : "Editing"; });

// Quitting a level to the title while its dialogue runs ends the dialogue:
// a play-test in the editor afterwards runs its byte (no frozen talking copy)
// and Enter returns to the editor.
TEST_F(EditorTest, APlayTestAfterQuittingDuringADialogueRunsAndReturns) {
  t.w.goto_scene("level_one");
  ASSERT_TRUE(t.run_until([&] { return t.count("story_text_two") == 1; }, 1500)) << "the help dialogue begins";
  ASSERT_EQ(G().talking, 1);
  tap_and_run(K_ESCAPE, 2);
  ASSERT_EQ(t.w.scene_name(), "rm_paused");
  EXPECT_EQ(G().talking, 0);
  tap_and_run(K_X, 2);
  ASSERT_EQ(t.w.scene_name(), "room_title_screen");
  EXPECT_EQ(G().talking, 0);

  t.w.goto_scene("rm_level_creator_one");
  t.run(2);
  build_small_level();
  wait_autosave();
  tap_and_run(K_ENTER, 1);
  ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 300)) << "the byte lands and runs";
  t.run(30);
  EXPECT_EQ(t.count("player"), 1);
  EXPECT_EQ(t.count("player_talking"), 0);
  tap_and_run(K_ENTER, 1);
  EXPECT_TRUE(editing());
}

// The markers, kind and place, in creation order.
std::vector<std::string> markers(test::TestWorld& t) {
  std::vector<std::string> out;
  for (Entity* e : t.w.entities())
    if (e->kind_name().rfind("put_", 0) == 0)
      out.push_back(e->kind_name() + " " + std::to_string(e->x) + " " + std::to_string(e->y));
  return out;
}

// Leaving the editor (while editing or while playing) and opening it again
// shows the level as it was left, with nothing placed lost, visit after
// visit.
TEST_F(EditorTest, ReopeningShowsTheLevelAsItWasLeft) {
  build_small_level();
  put(2, 420, 293);
  const auto built = markers(t);
  ASSERT_EQ(built.size(), 23u);  // a start, 20 walls, a goal, a spike
  for (bool playing : {false, true, false}) {
    SCOPED_TRACE(playing ? "left while playing" : "left while editing");
    if (playing) tap_and_run(K_ENTER, 30);
    tap_and_run(K_X, 2);
    ASSERT_EQ(t.w.scene_name(), "room_title_screen");
    t.w.goto_scene("rm_level_creator_one");
    t.run(30);  // past several autosaves
    EXPECT_TRUE(editing());
    EXPECT_EQ(markers(t), built);
  }
  put(1, 520, 100);  // placed right before leaving
  tap_and_run(K_X, 2);
  t.w.goto_scene("rm_level_creator_one");
  t.run(2);
  EXPECT_EQ(markers(t).size(), built.size() + 1);
}

// A damaged or foreign LC.QUORV opens an empty editor and is kept aside,
// whole, before the autosave writes the new editor over it.
TEST_F(EditorTest, ADamagedOrForeignSnapshotOpensAnEmptyEditorAndIsKept) {
  G().player_name = "ada";
  t.w.goto_scene("level_one");
  t.run(60);
  ASSERT_TRUE(t.w.save_snapshot("pause.bin"));
  const std::string foreign = t.save.read("pause.bin");
  const std::string damaged = foreign.substr(0, foreign.size() / 2);
  for (const std::string& bytes : {damaged, foreign}) {
    SCOPED_TRACE(&bytes == &damaged ? "damaged" : "foreign");
    ASSERT_TRUE(t.w.finish_background_saves());  // the files are changed behind the world's back
    std::filesystem::remove(t.save.file("LC.QUORV.damaged"));
    t.save.write("LC.QUORV", bytes);
    t.w.goto_scene("rm_level_creator_one");
    t.run(30);
    EXPECT_TRUE(editing());
    EXPECT_TRUE(markers(t).empty());
    ASSERT_TRUE(t.w.finish_background_saves());
    EXPECT_EQ(t.save.read("LC.QUORV.damaged"), bytes);
    EXPECT_NE(t.save.read("LC.QUORV"), bytes) << "the autosave goes on";
  }
}

// Every marker becomes a level entity whose picture, and touch area at full
// size, stand where the marker's picture stood: on Enter and on a slot's
// stored flag, for every marker kind.
TEST_F(EditorTest, WhatYouPlaceIsWhereYouPlay) {
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored slot" : "play-test");
    ASSERT_TRUE(t.w.finish_background_saves());
    std::filesystem::remove(t.save.file("LC.QUORV"));  // an empty editor each time
    t.w.goto_scene("rm_level_creator_one");
    t.run(2);
    if (stored) {
      for (auto [kind, x, y] : {std::tuple{"put_player", 96, 224}, {"put_wall", 352, 320},
                                {"put_spike", 352, 288}, {"put_spike_2", 416, 352}, {"put_win", 480, 288}})
        t.w.create(kind, x, y);
    } else {
      put(0, 100, 230);
      put(1, 357, 325);
      put(2, 357, 293);  // a spike drawn over 352..384 on the wall
      put(4, 485, 293);
      t.w.create("put_spike_2", 416, 352);  // no tool places it
    }
    struct Expect { std::string kind; Entity::Box box; };
    std::vector<Expect> expect;
    for (Entity* e : t.w.entities())
      for (const auto& r : editor::kMarkerRoles)
        if (e->kind_name() == r.marker) expect.push_back({stored ? r.stored : r.test, e->body_at(e->x, e->y)});
    ASSERT_EQ(expect.size(), 5u);
    if (stored) {
      G().can_LC1 = 1;
      t.run(1);
      G().can_LC1 = 0;
    } else {
      tap_and_run(K_ENTER, 1);
    }
    for (const Expect& x : expect) {
      SCOPED_TRACE(x.kind);
      bool found = false;
      for (Entity* e : t.w.all(x.kind)) {
        const Entity::Box b = e->body_at(e->start_x, e->start_y);
        if (b.l != x.box.l || b.t != x.box.t || b.r != x.box.r || b.b != x.box.b) continue;
        found = true;
        const double sx = e->scale_x, sy = e->scale_y;
        e->scale_x = e->scale_y = 1;
        const Entity::Box m = e->box_at(e->start_x, e->start_y);
        e->scale_x = sx, e->scale_y = sy;
        EXPECT_TRUE(m.l >= b.l && m.r <= b.r && m.t >= b.t && m.b <= b.b) << "touch area inside the picture";
      }
      EXPECT_TRUE(found) << "no " << x.kind << " over " << x.box.l << ".." << x.box.r << " x " << x.box.t << ".."
                         << x.box.b;
    }
  }
}

// A slot whose stored flag is set plays its level at once, without the
// editor, with the stored level's spike and goal kinds.
TEST(EditorStoredSlot, PlaysTheLevelWithoutTheEditor) {
  test::TestWorld t;
  t.add_fixture("editor_stored_level.tmj");
  G().can_LC1 = 1;
  t.start("editor_stored_level");
  t.run(1);
  EXPECT_EQ(t.count("level_creator_main"), 0);
  EXPECT_EQ(t.count("level_creator") + t.count("place") + t.count("level_creator_camera"), 0);
  EXPECT_EQ(t.w.background, 0);
  EXPECT_EQ(t.count("spike_move"), 1);
  EXPECT_EQ(t.count("spike"), 0);
  EXPECT_EQ(t.count("win"), 1);
  EXPECT_EQ(t.count("win_LC"), 0);
  EXPECT_EQ(t.count("spike_down"), 1);
  EXPECT_EQ(t.count("wall"), 2);
  EXPECT_EQ(t.count("player_start"), 1);
  // Without the controller, Enter does nothing.
  t.tap(K_ENTER);
  t.run(2);
  EXPECT_EQ(t.count("level_creator"), 0);
  EXPECT_TRUE(t.events("snapshot").empty());
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// The whole way through the real game: title, slot scene, building with the
// mouse, a play-test that jumps the spike and reaches the goal, and back.
TEST(EditorReplay, BuildPlayReachTheGoalAndComeBack) {
  test::TempDir dir;
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 1040 --save-dir " +
                          dir.str() + " --input " + test::test_dir() +
                          "/replays/editor_build_and_play.txt --trace " + dir.file("trace.jsonl") +
                          " --dump " + dir.file("dump.json") + " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("out.txt");

  std::vector<std::string> seen;
  std::istringstream lines(dir.read("trace.jsonl"));
  for (std::string l; std::getline(lines, l);) {
    if (l.empty()) continue;
    const auto e = nlohmann::json::parse(l);
    const std::string ev = e["event"];
    const std::string kind = e.value("kind", "");
    if (ev == "scene" && e["to"] != "room_title_screen" && e["frame"].get<int>() > 330)
      seen.push_back("scene " + e["to"].get<std::string>());
    if (ev == "create" && (kind == "player" || kind == "player_die" || kind == "win_LC"))
      seen.push_back("create " + kind);
    if (ev == "snapshot" && e["action"] == "load")
      seen.push_back(std::string("load ") + (e["ok"].get<bool>() ? "ok" : "failed"));
  }
  const std::vector<std::string> expected = {
      "scene rm_level_creator_choose", "scene rm_level_creator_one", "create win_LC",
      "create player",  // landed: no death on the way to the goal
      "load ok",        "scene rm_level_creator_one",
  };
  EXPECT_EQ(seen, expected);

  // Back in the editor with the level as built.
  const auto dump = nlohmann::json::parse(dir.read("dump.json"));
  EXPECT_EQ(dump["scene"], "rm_level_creator_one");
  EXPECT_EQ(dump["background"], 128);
  std::map<std::string, int> kinds;
  for (const auto& e : dump["entities"]) ++kinds[e["kind"].get<std::string>()];
  EXPECT_EQ(kinds["put_wall"], 18);
  EXPECT_EQ(kinds["put_player"], 1);
  EXPECT_EQ(kinds["put_spike"], 1);
  EXPECT_EQ(kinds["put_win"], 1);
  EXPECT_EQ(kinds["level_creator"], 1);
  EXPECT_EQ(kinds["player"] + kinds["wall"], 0);
}

}  // namespace
}  // namespace zt
