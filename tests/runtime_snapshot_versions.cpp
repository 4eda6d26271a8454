// Snapshot files across versions: the compact layout round-trips every field
// (also of an entity that visits other fields than its kind's first one),
// files of the older layout by name still load, and a newer version or a
// damaged compact file is refused with the running game left as it was.
#include <gtest/gtest.h>
#include <cstring>
#include "runtime/world.h"
#include "test_support.h"

namespace zt {
namespace {

// Visits one more field once `extra` is set: its entities do not all share
// one field layout.
class t_varies : public Entity {
 public:
  double extra = 0, more = 0;
  std::string label;
  std::vector<double> list;
  void visit_fields(FieldVisitor& v) override {
    v.field("extra", extra);
    if (extra != 0) v.field("more", more);
    v.field("label", label);
    v.field("list", list);
  }
};

void register_kinds() {
  if (Kinds::get().find("t_varies")) return;
  add_sprite({.name = "spr_t_v", .width = 16, .height = 16, .bbox_right = 16, .bbox_bottom = 16});
  Kinds::get().add<t_varies>({.name = "t_varies", .sprite = "spr_t_v"});
  Kinds::get().finalise();
}

// The dump without the run's own frame count, which a snapshot does not hold.
std::string world_state(World& w) {
  auto j = dump_world(w);
  j.erase("frame");
  return j.dump();
}

class SnapshotVersions : public ::testing::Test {
 protected:
  void SetUp() override {
    register_kinds();
    tw.add_empty_scene("t_snap", 640, 480);
    tw.add_empty_scene("t_snap_other", 640, 480);
    tw.start("t_snap");
  }
  test::TestWorld tw;
};

TEST_F(SnapshotVersions, TheCompactLayoutKeepsEveryFieldOfEveryEntity) {
  World& w = tw.w;
  std::vector<t_varies*> made;
  for (int i = 0; i < 40; ++i) {
    auto* e = w.create<t_varies>(32.0 * i, 64);  // grid positions: stored as small whole numbers
    e->vel_x = i % 3 == 0 ? 0.1 * i : 0;
    e->scale_y = i % 5 == 0 ? -2.5 : 1;
    e->timer[3] = i % 4 == 0 ? 7 : -1;
    e->label = i % 7 == 0 ? "seven" : "";
    e->list = {1.5, -0.0, static_cast<double>(i)};
    if (i % 19 == 1) e->extra = 1, e->more = 12345.678;  // off the kind's layout: stored by name
    e->active = i % 9 != 0;
    made.push_back(e);
  }
  made[3]->destroy();
  tw.run(1);
  const std::string bytes = w.snapshot_bytes();
  const std::string before = world_state(w);
  w.goto_scene("t_snap_other");
  tw.run(2);
  std::string err;
  ASSERT_TRUE(w.restore_snapshot_bytes(bytes, &err)) << err;
  EXPECT_EQ(world_state(w), before) << "every entity and field as saved";
  EXPECT_EQ(w.snapshot_bytes(), bytes) << "and saved again, the same file";
  // Far smaller than every field by name (about 800 bytes an entity): the
  // kind's layout once, the two entities off it by name, and for the others
  // at most 100 bytes each.
  EXPECT_LT(bytes.size(), 2000u + 2 * 900u + 37 * 100u);
}

// Builds a file of the first layout, every field of every entity by name.
class OldFile {
 public:
  std::string out;
  template <class T>
  void raw(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
  }
  void str(const std::string& s) {
    raw(static_cast<uint32_t>(s.size()));
    out += s;
  }
  void number(const std::string& name, double v) {
    str(name);
    raw(uint8_t{0});
    raw(v);
  }
  std::string file() const {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : out) h = (h ^ c) * 1099511628211ull;
    OldFile f;
    f.out = "ZNTS";
    f.raw(uint32_t{1});
    f.raw(static_cast<uint64_t>(out.size()));
    f.out += out;
    f.raw(h);
    return f.out;
  }
};

// A file of the first layout holding t_varies entities under `ids`.
std::string old_file(const std::vector<int64_t>& ids) {
  OldFile o;
  o.str("t_snap");
  for (double d : {640.0, 480.0}) o.raw(d);
  o.raw(int64_t{12});  // scene frame
  for (double d : {50.0, 0.0, 0.0, 0.0, 640.0, 480.0, 0.0, 0.0, 0.0}) o.raw(d);
  o.raw(uint64_t{11});
  o.raw(uint64_t{22});
  o.raw(uint32_t{0});  // game state fields
  o.raw(uint32_t{0});  // paths
  o.raw(int64_t{10});  // next id
  o.raw(static_cast<uint32_t>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    o.str("t_varies");
    o.raw(ids[i]);
    o.raw(uint8_t{1});
    o.raw(uint32_t{2});
    o.number("x", 100 + static_cast<double>(i));
    o.number("y", 7.25);
    o.raw(uint32_t{2});
    o.number("extra", static_cast<double>(i));
    o.number("more", 3);
  }
  o.raw(uint32_t{0});  // particle types
  o.raw(uint32_t{0});  // particle systems
  o.raw(int64_t{-1});
  o.raw(int64_t{-1});
  o.raw(uint64_t{1});
  o.raw(uint64_t{2});
  o.raw(uint32_t{0});  // sounds
  o.raw(uint32_t{0});  // on-screen keys
  return o.file();
}

TEST_F(SnapshotVersions, FilesOfTheOlderLayoutStillLoad) {
  std::string err;
  ASSERT_TRUE(tw.w.restore_snapshot_bytes(old_file({4, 5}), &err)) << err;
  auto all = tw.w.all<t_varies>();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->id, 4);
  EXPECT_EQ(all[1]->x, 101);
  EXPECT_EQ(all[1]->y, 7.25);
  EXPECT_EQ(all[0]->more, 0) << "a field the entity does not visit stays as made";
  EXPECT_EQ(all[1]->more, 3);
  EXPECT_EQ(tw.w.scene_frame, 12);
}

// Ids come in creation order and so nearly always rise, but need not; one
// that comes twice is damage, whether or not the ids rose before it.
TEST_F(SnapshotVersions, EntityIdsMayComeInAnyOrderButOnlyOnce) {
  struct Case {
    std::vector<int64_t> ids;
    bool loads;
  } cases[] = {{{4, 5, 9}, true}, {{5, 4, 9}, true}, {{4, 4}, false}, {{5, 4, 5}, false}, {{4, 9, 6, 9}, false}};
  for (const Case& c : cases) {
    const std::string now = dump_world(tw.w).dump();
    std::string err;
    EXPECT_EQ(tw.w.restore_snapshot_bytes(old_file(c.ids), &err), c.loads) << testing::PrintToString(c.ids);
    if (c.loads) EXPECT_EQ(tw.w.all<t_varies>().size(), c.ids.size());
    else EXPECT_EQ(dump_world(tw.w).dump(), now) << "a refused file changes nothing";
  }
}

// Version 2 held the same payload as version 3 under a checksum taken a byte
// at a time: such a file loads as the world it holds, and one that claims
// either version under the other's checksum is refused.
TEST_F(SnapshotVersions, VersionTwoFilesLoadUnderTheirOwnChecksum) {
  World& w = tw.w;
  for (int i = 0; i < 12; ++i) w.create<t_varies>(32.0 * i, 64)->vel_x = 0.5 * (i % 3);
  tw.run(1);
  const std::string v3 = w.snapshot_bytes();
  const std::string before = world_state(w);
  const std::string payload = v3.substr(16, v3.size() - 24);
  auto file = [&](uint32_t version, bool byte_sum) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : payload) h = (h ^ c) * 1099511628211ull;
    std::string f = v3;
    std::memcpy(f.data() + 4, &version, 4);
    if (byte_sum) std::memcpy(f.data() + f.size() - 8, &h, 8);
    return f;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {{"version 2, its byte sum", file(2, true), true},
               {"version 2 under the word sum", file(2, false), false},
               {"version 3 under the byte sum", file(3, true), false}};
  for (const Case& c : cases) {
    w.goto_scene("t_snap_other");
    tw.run(1);
    std::string err;
    EXPECT_EQ(w.restore_snapshot_bytes(c.bytes, &err), c.loads) << c.what << ": " << err;
    if (c.loads) EXPECT_EQ(world_state(w), before) << c.what;
    else EXPECT_NE(err.find("checksum"), std::string::npos) << c.what << ": " << err;
  }
}

TEST_F(SnapshotVersions, ANewerOrDamagedFileIsRefusedAndChangesNothing) {
  World& w = tw.w;
  for (int i = 0; i < 5; ++i) w.create<t_varies>(10.0 * i, 5)->label = "a";
  tw.run(1);
  const std::string good = w.snapshot_bytes();
  w.create<t_varies>(1, 1);
  const std::string now = dump_world(w).dump();
  auto with = [&](size_t at, std::string part) {
    std::string b = good;
    b.replace(at, part.size(), part);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes, says;
  } cases[] = {
      {"newer version", with(4, std::string("\x04\0\0\0", 4)), "snapshot version 4 is not supported"},
      {"version 0", with(4, std::string("\0\0\0\0", 4)), "snapshot version 0 is not supported"},
      {"cut short", good.substr(0, good.size() - 9), "truncated"},
      {"a flipped byte", with(good.size() - 20, std::string(1, static_cast<char>(good[good.size() - 20] ^ 0x40))),
       "checksum"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(w.restore_snapshot_bytes(c.bytes, &err)) << c.what;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(dump_world(w).dump(), now) << c.what;
  }
}

}  // namespace
}  // namespace zt
