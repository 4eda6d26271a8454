// A layout saved again while the game plays it: its level restarts with the
// new layout; a broken save leaves the level as it was and says why.
#include <gtest/gtest.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include "state/game.h"
#include "state/scene_file_watch.h"
#include "test_support.h"

namespace zt {
namespace {

// A one-screen level with `spikes` spikes on its floor.
std::string level(int spikes) {
  nlohmann::json objs = nlohmann::json::array();
  int id = 1;
  auto add = [&](const char* kind, double x, double y) {
    objs.push_back({{"id", id++}, {"type", kind}, {"x", x}, {"y", y}, {"point", true}});
  };
  add("go", 0, 0);
  add("player_start", 96, 320);
  add("win", 544, 384);
  for (int c = 0; c < 20; ++c) add("wall", c * 32, 416);
  for (int i = 0; i < spikes; ++i) add("spike", 200 + 40 * i, 400);
  nlohmann::json map = {{"type", "map"}, {"orientation", "orthogonal"}, {"width", 20}, {"height", 15},
                        {"tilewidth", 32}, {"tileheight", 32},
                        {"properties", {{{"name", "name"}, {"type", "string"}, {"value", "my_level"}}}},
                        {"layers", {{{"type", "objectgroup"}, {"name", "entities"}, {"objects", objs}}}}};
  return map.dump();
}

TEST(TiledReload, ASavedLayoutRestartsItsLevelAndABrokenOneLeavesItAsItWas) {
  test::TestWorld t;
  t.save.write("my_level.tmj", level(1));
  const std::string file = t.save.file("my_level.tmj");
  std::string err, name;
  ASSERT_TRUE(load_extra_scene(t.w, file, err, name)) << err;
  ASSERT_EQ(name, "my_level");
  t.start("my_level");
  SceneFileWatch watch(file, name);
  auto run = [&](int frames) {
    std::optional<std::string> said;
    for (int i = 0; i < frames; ++i) {
      t.w.step();
      if (auto s = watch.frame(t.w)) said = s;
    }
    t.w.step();  // the restart asked for between frames comes with the next one
    return said;
  };
  auto spikes = [&] { return t.w.count("spike"); };
  EXPECT_FALSE(run(3 * SceneFileWatch::kEveryFrames)) << "nothing changed";
  EXPECT_EQ(spikes(), 1);

  t.save.write("my_level.tmj", level(3));
  const auto said = run(SceneFileWatch::kEveryFrames);
  ASSERT_TRUE(said);
  EXPECT_EQ(*said, "Reloaded my_level.tmj");
  EXPECT_EQ(t.w.scene_name(), "my_level");
  EXPECT_EQ(spikes(), 3);
  EXPECT_LE(t.w.scene_frame, 1) << "the level started again";

  // Half a file, as an editor that writes in place leaves it for a moment.
  run(SceneFileWatch::kEveryFrames);
  t.save.write("my_level.tmj", level(5).substr(0, 200));
  const auto refused = run(SceneFileWatch::kEveryFrames);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->rfind("Not reloaded: ", 0), 0u) << *refused;
  EXPECT_EQ(spikes(), 3);
  EXPECT_GE(t.w.scene_frame, SceneFileWatch::kEveryFrames) << "the level plays on";
  EXPECT_FALSE(run(3 * SceneFileWatch::kEveryFrames)) << "said once";

  // The whole file written at last is taken.
  t.save.write("my_level.tmj", level(5));
  const auto taken = run(SceneFileWatch::kEveryFrames);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, "Reloaded my_level.tmj");
  EXPECT_EQ(spikes(), 5);
}

}  // namespace
}  // namespace zt
