// The level editor: tools, placing and removing blocks, play-testing through
// the autosave, leaving, and a stored slot played without the editor.
#include <string>
#include "editor/editor.h"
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
  // Runs until the next autosave has been written.
  void wait_autosave() {
    size_t n = t.events("snapshot").size();
    ASSERT_TRUE(t.run_until([&] { return t.events("snapshot").size() > n; }, 20));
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
  t.script("0 pointer 20 20\n+1 button left up\n");
  t.run(1);
  EXPECT_EQ(t.first("place")->fields_can(), 1) << "over the panel";
  t.run(2);
  // The release over the panel still places, under the panel.
  EXPECT_EQ(t.count("put_wall"), 2);

  // The right button held on a block removes it; the panel's block stays.
  click(100, 300, "right");
  EXPECT_EQ(t.count("put_wall"), 1);
  EXPECT_EQ(t.first("put_wall")->x, 32);  // 20 + 32 / 2... snapped from (20, 20)
}

}  // namespace
}  // namespace zt
