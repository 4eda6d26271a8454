// Fuzzes the snapshot loader: any bytes are refused or restored without a
// crash, and a refused snapshot leaves the world as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "runtime/world.h"

namespace {

class f_thing : public zt::Entity {
 public:
  double n = 0;
  std::string s;
  std::vector<double> list;
  void visit_fields(zt::FieldVisitor& v) override {
    v.field("n", n);
    v.field("s", s);
    v.field("list", list);
  }
};

zt::World& world() {
  static zt::World* w = [] {
    zt::add_sprite({.name = "spr_f", .width = 8, .height = 8, .bbox_right = 8, .bbox_bottom = 8});
    zt::add_sound({.name = "snd_f", .number = 1, .seconds = 0.5});
    zt::Kinds::get().add<f_thing>({.name = "f_thing", .sprite = "spr_f", .touches = {"f_thing"}});
    zt::Kinds::get().finalise();
    auto* w = new zt::World;
    w->pump_platform_input = false;
    zt::SceneDef a, b;
    a.name = "fa";
    b.name = "fb";
    w->add_scene(a);
    w->add_scene(b);
    return w;
  }();
  return *w;
}

}  // namespace

// ZANTREL_WRITE_SEED=FILE writes a valid snapshot of the fuzz world as a seed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* f = std::getenv("ZANTREL_WRITE_SEED")) {
    zt::World& w = world();
    w.start(0);
    auto* e = static_cast<f_thing*>(w.create("f_thing", 3, 4));
    e->list = {1, 2, 3};
    e->vel_x = 1;
    e->timer[2] = 5;
    w.sound_play("snd_f");
    w.particles.emit(w.particles.system_create(-9), w.particles.type_create(), 5, 5, 3);
    w.step();
    FILE* out = std::fopen(f, "wb");
    std::string b = w.snapshot_bytes();
    std::fwrite(b.data(), 1, b.size(), out);
    std::fclose(out);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zt::World& w = world();
  w.start(0);
  auto* e = static_cast<f_thing*>(w.create("f_thing", 1, 2));
  e->s = "here";
  std::string before = w.snapshot_bytes();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!w.restore_snapshot_bytes(bytes)) {
    if (w.snapshot_bytes() != before) std::abort();
  } else {
    // What was loaded is in range: saved again and loaded, it saves the same bytes.
    std::string once = w.snapshot_bytes(), why;
    if (!w.restore_snapshot_bytes(once, &why) || w.snapshot_bytes() != once) {
      std::fprintf(stderr, "a loaded snapshot does not save and load back the same: %s\n", why.c_str());
      std::abort();
    }
    for (int i = 0; i < 3; ++i) w.step();
    std::string again = w.snapshot_bytes();
    std::string err;
    if (!w.restore_snapshot_bytes(again, &err)) {
      std::fprintf(stderr, "a save of a restored world was refused: %s\n", err.c_str());
      std::abort();
    }
  }
  return 0;
}
