// Snapshots of any world load back: whatever numbers the game holds when it
// saves, the loader takes the file and brings each value into the range its
// use needs, and the game then runs and draws from it.
#include <gtest/gtest.h>
#include <cstdlib>
#include <random>
#include "runtime/bounds.h"
#include "test_support.h"

namespace zt {
namespace {

// Sets numbers, texts and lists to hostile values, at random.
class Scramble : public FieldVisitor {
 public:
  explicit Scramble(uint64_t seed) : rng_(seed) {}
  double number() {
    static const double hostile[] = {0,    -1,    1,      0.5,     99,      -7,     14,       3e9,
                                     -3e9, 1e9,   1e12,   -1e300,  1e308,   -1e308, 2147483648.0, 16777216,
                                     1e-300, 4.9e-324, 65535, 1e6, -2147483649.0, 9.3e18, 640, 480};
    return hostile[rng_() % std::size(hostile)];
  }
  bool hit() { return rng_() % 3 == 0; }
  void field(const char*, double& v) override {
    if (hit()) v = number();
  }
  void field(const char*, std::string& v) override {
    static const std::string texts[] = {"", "x", std::string(3000, 'w'), std::string("a\0b", 3), "level_one", "#"};
    if (hit()) v = texts[rng_() % std::size(texts)];
  }
  void field(const char*, std::vector<double>& v) override {
    if (!hit()) return;
    v.resize(rng_() % 40);
    for (double& d : v) d = number();
  }
  void world(World& w) {
    if (w.game_state) w.game_state->visit_fields(*this);
    for (Entity* e : w.entities()) {
      e->visit_shared(*this);
      e->visit_fields(*this);
    }
    for (double* d : {&w.view.x, &w.view.y, &w.view.width, &w.view.height, &w.view.angle, &w.frame_rate,
                      &w.gui_width, &w.gui_height})
      if (hit()) *d = number();
    for (ParticleType& t : w.particles.types_) {
      if (hit()) t.shape = static_cast<int>(rng_() % 40) - 5;
      for (double* d : {&t.size_min, &t.size_max, &t.size_incr, &t.scale_x, &t.speed_max, &t.gravity})
        if (hit()) *d = number();
      if (hit()) t.life_max = static_cast<int>(rng_());
    }
    for (ParticleSystem& s : w.particles.systems_)
      for (Particle& q : s.particles)
        for (double* d : {&q.x, &q.y, &q.speed, &q.size})
          if (hit()) *d = number();
  }

 private:
  std::mt19937_64 rng_;
};

// The scenes a player reaches, each run a little so its kinds have made
// what they make (trails, text boxes, timers).
std::vector<std::string> scenes_to_try(const World& w) {
  std::vector<std::string> out;
  for (const auto& s : w.scenes()) out.push_back(s.name);
  return out;
}

TEST(RuntimeSnapshotBounds, AnyWorldSavesToAFileItsLoaderTakesAndRunsFrom) {
  // ZANTREL_SCRAMBLE_SEEDS=N tries more hostile worlds than the two of a normal run.
  const char* more = std::getenv("ZANTREL_SCRAMBLE_SEEDS");
  const uint64_t seeds = more ? std::strtoull(more, nullptr, 10) : 2;
  for (uint64_t seed = 1; seed <= seeds; ++seed) {
    test::TestWorld probe;
    for (const std::string& scene : scenes_to_try(probe.w)) {
      test::TestWorld t;
      t.start(scene);
      t.run(12);
      Scramble(seed * 7919 + std::hash<std::string>{}(scene)).world(t.w);
      const std::string hostile = t.w.snapshot_bytes();
      std::string err;
      ASSERT_TRUE(t.w.restore_snapshot_bytes(hostile, &err)) << scene << " seed " << seed << ": " << err;
      // What the loader brought into range stays there: saving again gives a
      // file that loads to the very same world.
      const std::string once = t.w.snapshot_bytes();
      ASSERT_TRUE(t.w.restore_snapshot_bytes(once, &err)) << scene << ": " << err;
      EXPECT_EQ(t.w.snapshot_bytes(), once) << scene << " seed " << seed;
      EXPECT_LE(t.w.view.width, kViewSize.hi) << scene;
      for (int i = 0; i < 8; ++i) {
        t.w.step();
        t.w.draw_frame();
      }
      ASSERT_TRUE(t.w.restore_snapshot_bytes(t.w.snapshot_bytes(), &err)) << scene << " after frames: " << err;
    }
  }
}

TEST(RuntimeSnapshotBounds, PlayedScenesSaveLoadAndSaveTheSameBytes) {
  test::TestWorld probe;
  for (const std::string& scene : scenes_to_try(probe.w)) {
    test::TestWorld t;
    t.start(scene);
    t.script("5 press right\n+20 tap up\n+3 click 320 240\n+10 tap enter\n+5 release right\n");
    t.run(60);
    const std::string saved = t.w.snapshot_bytes();
    std::string err;
    ASSERT_TRUE(t.w.restore_snapshot_bytes(saved, &err)) << scene << ": " << err;
    EXPECT_EQ(t.w.snapshot_bytes(), saved) << scene;
  }
}

TEST(RuntimeSnapshotBounds, ScenesAndSnapshotsBeyondTheCapsAreRefusedWithAReason) {
  test::TestWorld t;
  t.add_empty_scene("crowd");
  t.start("crowd");
  // A snapshot is refused before its entities are built.
  for (size_t i = 0; i <= kMaxEntities; ++i) t.w.create("init", 0, 0)->active = false;
  EXPECT_FALSE(t.w.save_snapshot("crowd.bin")) << "a world past the cap is not saved";
  const std::string bytes = t.w.snapshot_bytes();
  t.start("crowd");
  std::string err;
  EXPECT_FALSE(t.w.restore_snapshot_bytes(bytes, &err));
  EXPECT_NE(err.find("more than the 250000"), std::string::npos) << err;

  // A tile layer of more walls than a scene may hold.
  std::string cells;
  for (size_t i = 0; i <= kMaxEntities; ++i) cells += i ? ",1" : "1";
  const std::string map = R"({"width":1000,"height":1000,"tilewidth":32,"tileheight":32,
    "tilesets":[{"firstgid":1,"tiles":[{"id":0,"properties":[{"name":"kind","type":"string","value":"wall"}]}]}],
    "layers":[{"type":"tilelayer","width":1000,"data":[)" + cells + "]}]}";
  EXPECT_FALSE(parse_tiled_scene(map, "walls", err));
  EXPECT_NE(err.find("more than 250000 entities"), std::string::npos) << err;
}

}  // namespace
}  // namespace zt
