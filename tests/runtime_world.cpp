// The runtime's frame, scenes, touches and snapshots, with small test kinds.
#include <gtest/gtest.h>
#include <array>
#include <filesystem>
#include <chrono>
#include <random>
#include <thread>
#include "runtime/files.h"
#include "runtime/world.h"
#include "runtime/world_internal.h"
#include "test_support.h"

namespace zt {
namespace {

std::vector<std::string>* g_log = nullptr;
void note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class t_probe : public Entity {
 public:
  double hits = 0, ticks = 0;
  std::string tag;
  void on_create() override { timer[0] = 2; }
  void on_timer(int n) override {
    note("timer" + std::to_string(n));
    ++ticks;
  }
  void on_input() override { note("input"); }
  void on_frame() override { note("frame"); }
  void on_end_frame() override { note("end"); }
  void on_touch(Entity& o) override {
    note("touch " + o.kind_name());
    ++hits;
  }
  void on_destroy() override { note("destroy"); }
  void on_scene_end() override { note("scene_end"); }
  void visit_fields(FieldVisitor& v) override {
    v.field("hits", hits);
    v.field("ticks", ticks);
    v.field("tag", tag);
  }
};

class t_block : public Entity {};

// Changes scene from its frame handler, then writes a field it should still write.
class t_leaver : public Entity {
 public:
  double after = 0;
  void on_frame() override {
    world->goto_scene("t_other");
    after = 1;
  }
  void visit_fields(FieldVisitor& v) override { v.field("after", after); }
};

// Arms a timer (its own or another entity's) from one of its own timers'
// handlers, or from its frame handler, and notes when each timer fires.
class t_chain : public Entity {
 public:
  int arm_from = -1;       // the timer whose handler arms; -2: the frame handler, once
  t_chain* target = this;  // whose timer is armed
  int target_timer = 0;
  int64_t armed_at = -1;                  // the first arming, once
  std::array<int64_t, kTimers> fired{};   // each timer's first firing after it
  void arm() {
    target->timer[static_cast<size_t>(target_timer)] = 3;
    if (target->armed_at < 0) target->armed_at = world->frame_count;
  }
  void on_timer(int n) override {
    if (armed_at >= 0 && fired[static_cast<size_t>(n)] == 0) fired[static_cast<size_t>(n)] = world->frame_count;
    if (n == arm_from) arm();
  }
  void on_frame() override {
    if (arm_from == -2) {
      arm();
      arm_from = -1;
    }
  }
};

void register_test_kinds() {
  if (Kinds::get().find("t_probe")) return;
  Kinds::get().add<t_chain>({.name = "t_chain"});
  add_sprite({.name = "spr_t32", .width = 32, .height = 32, .bbox_right = 32, .bbox_bottom = 32});
  add_sound({.name = "snd_t_short", .number = 901, .seconds = 0.1});
  Kinds::get().add<t_probe>({.name = "t_probe", .sprite = "spr_t32", .touches = {"t_block"}});
  Kinds::get().add<t_block>({.name = "t_block", .solid = true, .sprite = "spr_t32"});
  Kinds::get().add<t_leaver>({.name = "t_leaver"});
  Kinds::get().finalise();
}

class RuntimeWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_kinds();
    tw = std::make_unique<test::TestWorld>();
    tw->add_empty_scene("t_room", 640, 480);
    tw->add_empty_scene("t_other", 640, 480);
    g_log = &log;
  }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
  std::unique_ptr<test::TestWorld> tw;
};

TEST_F(RuntimeWorld, PhasesRunInOrderAndTimersFireOnReachingZero) {
  tw->start("t_room");
  tw->w.create("t_probe", 0, 0);
  tw->run(2);
  std::vector<std::string> want = {"input", "frame", "end", "timer0", "input", "frame", "end"};
  EXPECT_EQ(log, want);
}

// Two features on one hook point both run, in the order they were added; a
// subscriber added while the point runs first runs the next time round.
TEST_F(RuntimeWorld, EveryFeatureOnAHookPointRuns) {
  World& w = tw->w;
  for (std::string who : {"a", "b"}) {
    w.on_scene_entering.add([who](World&) { note(who + " entering"); });
    w.on_scene_started.add([who](World&) { note(who + " started"); });
    w.on_input_applied.add([who](World&) { note(who + " applied"); });
    w.on_input_ready.add([who](World&) { note(who + " ready"); });
  }
  bool added = false;
  w.on_input_ready.add([&](World& world) {
    if (added) return;
    added = true;
    world.on_input_ready.add([](World&) { note("late ready"); });
  });
  tw->start("t_room");
  tw->run(2);
  const std::vector<std::string> want = {"a entering", "b entering", "a started", "b started",
                                         "a applied",  "b applied",  "a ready",   "b ready",
                                         "a applied",  "b applied",  "a ready",   "b ready", "late ready"};
  EXPECT_EQ(log, want);
}

// A timer set to 3 fires 3 frames later whichever handler set it: a lower-
// or higher-numbered timer of the same entity, a timer of an entity earlier
// or later in creation order, or a frame handler.
TEST_F(RuntimeWorld, ATimerArmedByAnyHandlerFiresOnTime) {
  struct Case { const char* what; int arm_from, first_timer, target_timer; bool other, other_first; };
  const Case cases[] = {
      {"timer 0 arms timer 5", 0, 0, 5, false, false},
      {"timer 5 arms timer 0", 5, 5, 0, false, false},
      {"timer 3 arms timer 3 again", 3, 3, 3, false, false},
      {"arms a later entity's timer", 0, 0, 0, true, false},
      {"arms an earlier entity's timer", 0, 0, 0, true, true},
      {"the frame handler arms", -2, -1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tw->start("t_room");
    t_chain* earlier = c.other && c.other_first ? static_cast<t_chain*>(tw->w.create("t_chain", 0, 0)) : nullptr;
    auto* armer = static_cast<t_chain*>(tw->w.create("t_chain", 0, 0));
    t_chain* later = c.other && !c.other_first ? static_cast<t_chain*>(tw->w.create("t_chain", 0, 0)) : nullptr;
    t_chain* target = earlier ? earlier : later ? later : armer;
    armer->arm_from = c.arm_from;
    armer->target = target;
    armer->target_timer = c.target_timer;
    if (c.first_timer >= 0) armer->timer[static_cast<size_t>(c.first_timer)] = 2;
    tw->run(10);
    ASSERT_GE(target->armed_at, 0);
    EXPECT_EQ(target->fired[static_cast<size_t>(c.target_timer)] - target->armed_at, 3);
  }
}

TEST_F(RuntimeWorld, SolidPartnerPutsMoverBackBeforeTouch) {
  tw->start("t_room");
  auto* p = static_cast<t_probe*>(tw->w.create("t_probe", 0, 0));
  tw->w.create("t_block", 50, 0);
  p->vel_x = 10;  // reaches the block on the second frame
  tw->run(1);
  EXPECT_EQ(p->x, 10);
  EXPECT_EQ(p->hits, 0);
  tw->run(1);
  EXPECT_EQ(p->hits, 1);
  EXPECT_EQ(p->x, 10) << "put back to where it stood at the frame's start";
}

TEST_F(RuntimeWorld, DestroyRunsHandlerAtOnceAndSceneChangeSkipsIt) {
  tw->start("t_room");
  Entity* a = tw->w.create("t_probe", 0, 0);
  a->destroy();
  EXPECT_EQ(log.back(), "destroy");
  EXPECT_EQ(tw->count("t_probe"), 0);
  tw->w.create("t_probe", 0, 0);
  log.clear();
  tw->w.goto_scene("t_other");
  tw->run(1);
  EXPECT_EQ(tw->w.scene_name(), "t_other");
  EXPECT_EQ(log, std::vector<std::string>{"scene_end"});
  EXPECT_EQ(tw->count("t_probe"), 0);
}

TEST_F(RuntimeWorld, SceneChangeWaitsForTheRequestingHandler) {
  tw->start("t_room");
  auto* l = static_cast<t_leaver*>(tw->w.create("t_leaver", 0, 0));
  EntityId id = l->id;
  l->persistent = true;  // survives, so we can read what it wrote
  tw->run(1);
  EXPECT_EQ(tw->w.scene_name(), "t_other");
  auto* again = static_cast<t_leaver*>(tw->w.find(id));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->after, 1);
  EXPECT_EQ(tw->w.scene_frame, 0) << "the new scene's first frame is frame 0";
}

TEST_F(RuntimeWorld, SnapshotRoundTripRestoresEntitiesFieldsAndRandom) {
  tw->start("t_room");
  auto* p = static_cast<t_probe*>(tw->w.create("t_probe", 12.5, 7));
  p->tag = "kept";
  p->vel_y = 0.25;
  tw->run(3);
  ASSERT_TRUE(tw->w.save_snapshot("s.bin"));
  double want_rng = Random(tw->w.rng).real(1);
  double x = p->x, y = p->y;
  tw->w.goto_scene("t_other");
  tw->run(5);
  ASSERT_TRUE(tw->w.load_snapshot("s.bin"));
  tw->run(1);  // loads at the end of the phase
  EXPECT_EQ(tw->w.scene_name(), "t_room");
  auto* q = tw->w.first<t_probe>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->tag, "kept");
  EXPECT_DOUBLE_EQ(q->vel_y, 0.25);
  EXPECT_EQ(q->y, y + 0.25) << "play continues from the save in the next frame";
  EXPECT_EQ(q->x, x);
  EXPECT_EQ(tw->w.rng.real(1), want_rng) << "the generator continues from the save";
}

// A save written in the background holds exactly what save_snapshot writes
// for the same frame, and loads back as that world.
TEST_F(RuntimeWorld, BackgroundSaveHoldsTheSameSnapshotAndLoads) {
  tw->start("t_room");
  auto* p = static_cast<t_probe*>(tw->w.create("t_probe", 12.5, 7));
  p->tag = "kept";
  p->vel_y = 0.25;
  tw->run(3);
  ASSERT_TRUE(tw->w.save_snapshot_in_background("bg.bin"));
  ASSERT_TRUE(tw->w.save_snapshot("fg.bin"));  // waits for the background one first
  const double y = p->y;
  tw->run(2);
  ASSERT_TRUE(tw->w.finish_background_saves());
  ASSERT_FALSE(tw->save.read("bg.bin").empty());
  EXPECT_EQ(tw->save.read("bg.bin"), tw->save.read("fg.bin"));
  ASSERT_TRUE(tw->w.load_snapshot("bg.bin"));
  tw->run(1);
  auto* q = tw->w.first<t_probe>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->tag, "kept");
  EXPECT_EQ(q->y, y + 0.25);
}

// A disk that takes 40 ms for every write.
bool slow_write(const std::string& path, std::string_view bytes) {
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  return write_file_atomic(path, bytes);
}

// What the background writer holds is on the disk, whole, as soon as the
// scene changes or the world goes, however slow the disk, and a link under
// the save's name is refused at once, with nothing handed to the writer.
TEST_F(RuntimeWorld, BackgroundSavesAreWholeAfterASceneChangeOrTheWorldsEnd) {
  test::TempDir area, elsewhere;
  elsewhere.write("victim", "precious");
  std::filesystem::create_symlink(elsewhere.file("victim"), area.file("linked.bin"));
  for (bool world_ends : {false, true}) {
    SCOPED_TRACE(world_ends ? "world ends" : "scene change");
    auto t = std::make_unique<test::TestWorld>();
    t->add_empty_scene("t_room");
    t->add_empty_scene("t_other");
    t->w.save_dir = area.str();
    t->w.set_background_save_write(slow_write);
    t->start("t_room");
    for (int i = 0; i < 100; ++i) t->w.create("t_probe", i, 0);
    std::string want;
    for (int i = 0; i < 4; ++i) {
      t->run(1);
      ASSERT_TRUE(t->w.save_snapshot_in_background("bg.bin"));
      want = t->w.snapshot_bytes();
    }
    EXPECT_FALSE(t->w.save_snapshot_in_background("linked.bin"));
    if (world_ends) {
      t.reset();
    } else {
      t->w.goto_scene("t_other");
      t->run(1);
    }
    const std::string got = area.read("bg.bin");
    EXPECT_TRUE(got == want) << "on the disk " << got.size() << " bytes of the last save's " << want.size();
    EXPECT_TRUE(std::filesystem::is_symlink(area.file("linked.bin")));
    EXPECT_EQ(elsewhere.read("victim"), "precious");
    std::filesystem::remove(area.file("bg.bin"));
  }
}

// Music loops far past its own length; a pause snapshot taken then must load.
TEST_F(RuntimeWorld, SnapshotWithALoopPlayingPastItsLengthLoads) {
  tw->start("t_room");
  tw->w.sound_play("snd_t_short", true);
  tw->run(50);  // 0.1 s is 5 frames at 50 fps
  ASSERT_TRUE(tw->w.save_snapshot("loop.bin"));
  tw->w.sound_stop_all();
  ASSERT_TRUE(tw->w.load_snapshot("loop.bin"));
  tw->run(1);
  EXPECT_TRUE(tw->w.sound_playing("snd_t_short"));
}

TEST_F(RuntimeWorld, DamagedSnapshotsAreRefusedAndChangeNothing) {
  tw->start("t_room");
  tw->w.create("t_probe", 1, 2);
  ASSERT_TRUE(tw->w.save_snapshot("good.bin"));
  std::string bytes = tw->save.read("good.bin");
  std::string flipped = bytes;
  flipped[bytes.size() / 2] ^= 0x55;
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {{"empty", ""},
               {"truncated", bytes.substr(0, bytes.size() - 9)},
               {"foreign", "PNG\x89 not a snapshot at all, just some bytes..."},
               {"flipped byte", flipped}};
  for (const auto& c : cases) {
    tw->save.write("bad.bin", c.data);
    EXPECT_FALSE(tw->w.load_snapshot("bad.bin")) << c.name;
  }
  EXPECT_FALSE(tw->w.load_snapshot("missing.bin"));
  EXPECT_FALSE(tw->w.load_snapshot("../good.bin")) << "never outside the save area";
  tw->run(1);
  EXPECT_EQ(tw->count("t_probe"), 1);
}

TEST_F(RuntimeWorld, IniWritesAreAtomicAndUnreadableFilesAreKept) {
  {
    IniHandle ini(tw->w, "Save.ini");
    ini.write_number("Size", "Numb", 0.1 + 0.2);
    ini.write_text("Unlocked", "Level Two:", "x=y");
  }
  IniHandle back(tw->w, "Save.ini");
  EXPECT_EQ(back.read_number("Size", "Numb", 0), 0.1 + 0.2);
  EXPECT_EQ(back.read_text("Unlocked", "Level Two:", ""), "x=y");
  back.close();
  // A file too big to read is left alone rather than replaced by defaults.
  std::string huge(5u << 20, 'a');
  tw->save.write("score.ini", huge);
  {
    IniHandle s(tw->w, "score.ini");
    EXPECT_EQ(s.read_number("score", "highscore", 7), 7);
    s.write_number("score", "highscore", 1);
    EXPECT_FALSE(s.close());
  }
  EXPECT_EQ(tw->save.read("score.ini").size(), huge.size());
  EXPECT_EQ(tw->events("ini").size(), 3u);
}

// The collision index is kept from frame to frame, not rebuilt: whatever the
// entities did between frames (moved a little or far, grew, lost their mask,
// slept, died, were born, or the scene changed size), every query must find
// what a walk over every box finds.
TEST_F(RuntimeWorld, CollisionIndexAgreesWithEveryBoxAsEntitiesChange) {
  tw->add_empty_scene("t_wide", 6000, 3000);
  tw->start("t_wide");
  World& w = tw->w;
  std::mt19937 rng(5);
  auto real = [&](double n) { return std::uniform_real_distribution<double>(0, n)(rng); };
  const int no_mask = -1, t32 = sprite_index("spr_t32");
  std::vector<Entity*> blocks;
  for (int i = 0; i < 400; ++i) blocks.push_back(w.create("t_block", real(6000), real(3000)));
  // A crowd in a few cells: more entries than a cell holds in place, so
  // entities move into and out of cells' spilled lists.
  for (int i = 0; i < 120; ++i) blocks.push_back(w.create("t_block", 1000 + real(200), 1000 + real(200)));
  blocks[0]->scale_x = 80;  // wider than the cells: kept in a list of its own
  Entity* probe = w.create("t_probe", 0, 0);
  probe->scale_x = probe->scale_y = 3;
  auto brute = [&](double x, double y) {
    Entity::Box b = probe->box_at(x, y);
    Entity* best = nullptr;
    for (Entity* o : w.entities())
      if (o->alive && o->active && o->is("t_block") && o->has_mask() && boxes_overlap(b, o->box()) &&
          (!best || o->id < best->id))
        best = o;
    return best;
  };
  for (int frame = 0; frame < 60; ++frame) {
    for (Entity*& e : blocks) {
      const double r = real(1);
      if (r < 0.4) {
        e->x += real(20) - 10;  // within a cell or across a border
        e->y += real(20) - 10;
      } else if (r < 0.45) {
        e->x = real(6400) - 200;  // far, even off the scene's edges
        e->y = real(3400) - 200;
      } else if (r < 0.47) {
        e->scale_y = 0.5 + real(4);
      } else if (r < 0.48) {
        e->sprite = e->sprite == t32 ? no_mask : t32;
      } else if (r < 0.49) {
        e->active = !e->active;
      } else if (r < 0.5 && e != blocks[0]) {
        e->destroy();
        e = w.create("t_block", real(6000), real(3000));
      }
    }
    if (frame == 30) w.activate_all();
    tw->run(1);
    for (int q = 0; q < 200; ++q) {
      double x = real(6000), y = real(3000);
      if (q % 2) x = 950 + real(300), y = 950 + real(300);  // in and around the crowd
      Entity* want = brute(x, y);
      ASSERT_EQ(w.meets(*probe, x, y, "t_block"), want) << "frame " << frame << " at " << x << ", " << y;
      ASSERT_EQ(w.is_free(*probe, x, y), want == nullptr);
    }
  }
  // A smaller scene: the index is laid out again for it.
  tw->add_empty_scene("t_small", 300, 200);
  tw->start("t_small");
  Entity* a = w.create("t_block", 100, 100);
  for (int i = 0; i < 60; ++i) w.create("t_block", 250, 150);
  probe = w.create("t_probe", 0, 0);
  tw->run(1);
  EXPECT_EQ(w.meets(*probe, 90, 90, "t_block"), a);
  EXPECT_EQ(w.meets(*probe, 10, 10, "t_block"), nullptr);
}

TEST_F(RuntimeWorld, ScriptedTapAndTypedTextReachInput) {
  tw->start("t_room");
  tw->script("0 tap up\n0 type \"ab\"\n+1 tap backspace\n");
  tw->w.step();
  EXPECT_TRUE(tw->w.key_pressed(K_UP));
  EXPECT_EQ(tw->w.typed_text, "ab");
  tw->w.step();
  EXPECT_TRUE(tw->w.key_released(K_UP));
  EXPECT_EQ(tw->w.typed_text, "a");
}

}  // namespace
}  // namespace zt
