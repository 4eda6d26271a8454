// Practice mode: in from the pause screen, a flag placed in the level, each
// death back at the flag from its snapshot, out again to the level as it was,
// and never a record.
#include "progression/practice.h"
#include "progression/runs.h"
#include "test_support.h"

namespace zt {
namespace {

TEST(Practice, ADeathGoesBackToTheFlagAndLeavingGivesTheLevelBack) {
  test::TestWorld t;
  install_run_records(t.w);
  t.start("level_one");
  // Through the opening dialogue, then the byte runs on without jumping and
  // meets the first hazard.
  t.script("80 tap enter\n88 tap enter\n96 tap enter\n104 tap enter\n112 tap enter\n120 tap enter\n"
           "128 tap enter\n136 tap enter\n170 tap escape\n190 tap p\n");
  ASSERT_TRUE(t.run_until([&] { return practice_view(t.w).on; }, 400));
  EXPECT_TRUE(practice_view(t.w).flag) << "a first flag where practice began";
  EXPECT_TRUE(t.w.assists.practice);
  t.run(3);
  const Entity* byte = t.w.first("player");
  ASSERT_NE(byte, nullptr);
  const double deaths = G().deaths;
  t.tap(K_P);  // a flag here
  t.run(2);
  const double flag_x = t.w.first("player")->x;
  ASSERT_TRUE(t.run_until([&] { return practice_view(t.w).restores > 0; }, 1500)) << "no death came";
  t.run(2);
  // Back at the flag: the byte where it stood, no ghost, the death taken back.
  const Entity* back = t.w.first("player");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(t.w.exists("player_die"));
  EXPECT_NEAR(back->x, flag_x, 12);
  EXPECT_EQ(G().deaths, deaths);
  // Out of practice from the pause screen: the level as it was.
  t.tap(K_ESCAPE);
  ASSERT_TRUE(t.run_until([&] { return t.w.scene_name() == "rm_paused"; }, 30));
  t.run(5);
  t.tap(K_P);
  ASSERT_TRUE(t.run_until([&] { return !practice_view(t.w).on && t.w.scene_name() == "level_one"; }, 60));
  t.run(2);
  EXPECT_FALSE(t.w.assists.practice);
  finish_run_records(t.w);
  EXPECT_FALSE(std::filesystem::exists(level_records_dir(t.w.save_dir, "level_one")))
      << "a practice attempt is never a record";
}

}  // namespace
}  // namespace zt
