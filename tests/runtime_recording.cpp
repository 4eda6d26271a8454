// A run recorded with --record replays to the very same world: pointer
// positions from a live mouse (window pixels over the window's width, which
// rarely divide back exactly from an overlay point) come back bit for bit.
#include <gtest/gtest.h>
#include <sstream>
#include "runtime/input.h"
#include "test_support.h"

namespace zt {
namespace {

// A mouse moved over a 1366 x 768 window pixel by pixel, clicking now and then,
// fed to the world as the SDL platform feeds live input.
class LiveMouse : public NullPlatform {
 public:
  int frame = 0;
  bool poll(InputState& in, const View&, double, double) override {
    const int px = 200 + (frame * 37) % 900, py = 150 + (frame * 23) % 500;
    in.ptr_u = px / 1366.0;
    in.ptr_v = py / 768.0;
    if (frame % 15 == 5) in.mouse_down(MB_LEFT);
    if (frame % 15 == 7) in.mouse_up(MB_LEFT);
    if (frame % 40 == 20) in.mouse_down(MB_RIGHT);
    if (frame % 40 == 22) in.mouse_up(MB_RIGHT);
    if (frame == 100) in.key_down(K_A);
    if (frame == 102) in.key_up(K_A);
    ++frame;
    return true;
  }
};

TEST(RuntimeRecording, APointerDrivenRunReplaysToTheSameDump) {
  constexpr int kFrames = 240;
  std::string script;
  nlohmann::ordered_json live_dump;
  std::vector<std::pair<double, double>> live_pointer;  // each frame's, exactly
  {
    test::TestWorld t;
    LiveMouse mouse;
    t.w.platform = &mouse;
    t.w.pump_platform_input = true;
    std::vector<ScriptEvent> recorded;
    t.w.recording = &recorded;
    t.start("rm_level_creator_one");  // the editor's cursor stands where the pointer is
    for (int i = 0; i < kFrames; ++i) {
      t.w.step();
      live_pointer.emplace_back(t.w.input.ptr_u, t.w.input.ptr_v);
    }
    live_dump = t.dump();
    for (const auto& e : recorded) script += format_script_event(e) + "\n";
    t.w.platform = nullptr;
  }
  ASSERT_NE(script.find("pointer"), std::string::npos);
  test::TestWorld t;
  t.script(script);
  t.start("rm_level_creator_one");
  int pointer_mismatches = 0;
  for (int i = 0; i < kFrames; ++i) {
    t.w.step();
    pointer_mismatches += live_pointer[static_cast<size_t>(i)] != std::make_pair(t.w.input.ptr_u, t.w.input.ptr_v);
  }
  EXPECT_EQ(pointer_mismatches, 0) << "frames whose pointer differs in any bit";
  // Compared line by line, so a failure names the first field that differs.
  std::istringstream replayed(t.dump().dump(1)), live(live_dump.dump(1));
  std::string a, b;
  int line = 0;
  while (std::getline(live, b)) {
    ++line;
    std::getline(replayed, a);
    if (a != b) {
      ADD_FAILURE() << "dump line " << line << ": live " << b << ", replayed " << a;
      break;
    }
  }
  // The clicks did place markers, so the replay had something to get right.
  int markers = 0;
  for (const char* k : {"put_player", "put_wall", "put_spike", "put_spike_2", "put_win"}) markers += t.count(k);
  EXPECT_GT(markers, 0);
}

TEST(RuntimeRecording, RecordedNumbersReadBackAsTheSameDoubles) {
  for (double v : {0.1, 1.0 / 3.0, 137.0 / 1366.0 * 640.0, 1e-300, 12345.678901234567}) {
    for (auto type : {ScriptEvent::Pointer, ScriptEvent::PointerGui, ScriptEvent::PointerScreen, ScriptEvent::Click}) {
      ScriptEvent e;
      e.type = type;
      e.frame = 3;
      e.x = v;
      e.y = -v;
      std::string err;
      auto back = parse_input_script(format_script_event(e), err);
      ASSERT_TRUE(back) << err;
      ASSERT_EQ(back->events.size(), 1u);
      EXPECT_EQ(back->events[0].type, type);
      EXPECT_EQ(back->events[0].x, v) << format_script_event(e);
      EXPECT_EQ(back->events[0].y, -v) << format_script_event(e);
    }
  }
}

}  // namespace
}  // namespace zt
