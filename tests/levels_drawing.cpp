// Headless runs skip the draw lists, windowed play builds them every frame:
// drawing must never change play. Every level's replay is played both ways
// and the worlds compared, field for field and event for event.
#include <gtest/gtest.h>
#include "../tools/level_check.h"
#include "runtime/dump.h"
#include "test_support.h"

namespace zt {
namespace {

struct Played {
  std::string dump, events;
  int64_t frames = 0;
};

Played play(const std::string& level, const InputScript& script, bool draw) {
  Played out;
  levels::GameRun run;
  EXPECT_TRUE(run.ok()) << run.error;
  World& w = run.w;
  w.build_draw_lists = draw;
  w.set_script(script);
  run.start(level);
  // Past the goal, into what follows it.
  while (out.frames < 4000 && !levels::goal_reached(w, level)) {
    w.step();
    ++out.frames;
  }
  for (int i = 0; i < 60; ++i) w.step();
  out.dump = dump_world(w).dump();
  for (const auto& e : w.trace.lines()) out.events += e + "\n";
  return out;
}

TEST(LevelsDrawing, EveryReplayPlaysTheSameWithAndWithoutDrawLists) {
  for (const std::string& level : levels::level_names()) {
    std::string err;
    auto script = levels::load_script(test::test_dir() + "/replays/levels_" + level + ".txt", err);
    ASSERT_TRUE(script) << level << ": " << err;
    const Played drawn = play(level, *script, true), headless = play(level, *script, false);
    EXPECT_EQ(drawn.frames, headless.frames) << level;
    EXPECT_EQ(drawn.dump, headless.dump) << level;
    EXPECT_EQ(drawn.events, headless.events) << level;
  }
}

}  // namespace
}  // namespace zt
