// A run recorded with --record replays to the very same world: pointer
// positions from a live mouse (window pixels over the window's width, which
// rarely divide back exactly from an overlay point) come back bit for bit.
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include "runtime/dump.h"
#include "runtime/input.h"
#include "state/game.h"
#include "player_support.h"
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

// Live input that goes down and up between two frames: a quick key tap, a
// touchpad's tap-to-click, or any press during a frame the game took long
// over. The platform hands the press and the release to one poll.
class QuickTaps : public NullPlatform {
 public:
  int frame = 0, at = -1;
  std::vector<Key> keys;
  std::vector<int> buttons;
  bool poll(InputState& in, const View&, double, double) override {
    if (frame++ == at) {
      for (Key k : keys) in.key_down(k), in.key_let_go(k);
      for (int b : buttons) in.mouse_down(b), in.mouse_let_go(b);
    }
    return true;
  }
};

TEST(RuntimeRecording, ATapLetGoWithinOneFrameStillActsAndReplays) {
  // The byte jumps on up, runs on right; the editor's right button removes
  // the marker under the pointer. Each acts on "held", which a tap let go in
  // the same poll never was before it counted as held for its own frame.
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<int> buttons;
  } cases[] = {{"up jumps", {K_UP}, {}}, {"right runs", {K_RIGHT}, {}}, {"right click removes", {}, {MB_RIGHT}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool editor = !c.buttons.empty();
    // A floor, and a runner on it or an editor marker under the pointer.
    auto lay_out = [&](test::RunnerWorld& t) {
      t.floor();
      if (editor) {
        t.w.create("put_wall", 320, 320);
        t.w.set_pointer_scene(330, 330);
      } else {
        t.spawn(320);
      }
    };
    std::string script;
    nlohmann::ordered_json live_dump;
    double x0 = 0, y0 = 0;
    {
      test::RunnerWorld t(640, 480);
      QuickTaps taps;
      taps.keys = c.keys;
      taps.buttons = c.buttons;
      t.w.platform = &taps;
      t.w.pump_platform_input = true;
      std::vector<ScriptEvent> recorded;
      t.w.recording = &recorded;
      lay_out(t);
      t.run(3);
      Entity* p = t.first("player");
      if (p) x0 = p->x, y0 = p->y;
      taps.at = taps.frame;
      t.run(1);
      if (editor) {
        EXPECT_EQ(t.count("put_wall"), 0);
      } else if (c.keys[0] == K_UP) {
        EXPECT_LT(p->vel_y, 0) << "no jump";
      } else {
        EXPECT_DOUBLE_EQ(p->x - x0, 8) << "the run key doubles the run's 4 pixels";
        EXPECT_DOUBLE_EQ(p->y, y0);
      }
      // The release arrives in the next frame, and held lets go there.
      t.run(1);
      for (Key k : c.keys) EXPECT_FALSE(t.w.input.held[k]);
      for (int b : c.buttons) EXPECT_FALSE(t.w.input.mb_held[b]);
      t.run(5);
      live_dump = t.dump();
      for (const auto& e : recorded) script += format_script_event(e) + "\n";
      t.w.platform = nullptr;
    }
    // Recorded, the tap spans two frames and replays to the same world.
    test::RunnerWorld t(640, 480);
    t.script(script);
    lay_out(t);
    t.run(10);
    EXPECT_EQ(t.dump(), live_dump) << script;
  }
}

// Backspace held in a text box: the press deletes one character and every
// repeat the keyboard sends while it is held deletes one more.
class HeldBackspace : public NullPlatform {
 public:
  int frame = 0;
  bool poll(InputState& in, const View&, double, double) override {
    if (frame == 2) in.key_down(K_BACKSPACE);
    if (frame == 3) in.typed += kTypedBackspace;
    if (frame == 4) in.typed += std::string(2, kTypedBackspace);  // two repeats fell in one frame
    if (frame == 6) in.key_let_go(K_BACKSPACE);
    ++frame;
    return true;
  }
};

TEST(RuntimeRecording, AHeldBackspaceGoesOnDeletingAndReplays) {
  const std::string name = "Zo\xc3\xa9\xe2\x82\xac\xc3\x9f";  // Zoé€ß: five letters, four of them past ASCII
  std::string script;
  {
    test::TestWorld t;
    t.add_empty_scene("t_text");
    t.start("t_text");
    HeldBackspace keys;
    t.w.platform = &keys;
    t.w.pump_platform_input = true;
    std::vector<ScriptEvent> recorded;
    t.w.recording = &recorded;
    t.w.typed_text = name;
    t.run(10);
    EXPECT_EQ(t.w.typed_text, "Z");
    for (const auto& e : recorded) script += format_script_event(e) + "\n";
    t.w.platform = nullptr;
  }
  test::TestWorld t;
  t.add_empty_scene("t_text");
  t.script(script);
  t.start("t_text");
  t.w.typed_text = name;
  t.run(10);
  EXPECT_EQ(t.w.typed_text, "Z") << script;
}

// ---- Exactness: a script, replayed and recorded, records to itself ----------------

// Everything a frame's input holds, each frame, as the world saw it after its
// scripted events: a replay that differs in any edge differs here.
struct InputTape {
  std::vector<std::string> frames;
  void watch(World& w) {
    w.on_input_applied.add([this](World& world) {
      const InputState& in = world.input;
      std::string f;
      for (size_t k = 0; k < K_COUNT; ++k)
        if (in.held[k] || in.pressed[k] || in.released[k])
          f += std::to_string(k) + ":" + char('0' + in.held[k] + 2 * in.pressed[k] + 4 * in.released[k]) + " ";
      for (size_t b = 0; b < MB_COUNT; ++b) f += char('0' + in.mb_held[b] + 2 * in.mb_pressed[b] + 4 * in.mb_released[b]);
      for (size_t b = 0; b < kPadButtons; ++b)
        f += char('0' + in.pad_held[b] + 2 * in.pad_pressed[b] + 4 * in.pad_released[b]);
      const bool stick[] = {in.stick_left,      in.stick_right,      in.stick_up,      in.stick_down,
                            in.stick_left_held, in.stick_right_held, in.stick_up_held, in.stick_down_held};
      for (bool b : stick) f += char('0' + b);
      for (bool b : in.stick_let_go) f += char('0' + b);
      f += " " + format_number(in.ptr_u) + "," + format_number(in.ptr_v) + " [" + in.typed + "]";
      frames.push_back(std::move(f));
    });
  }
};

struct Played {
  std::string recorded;  // the run's input as the recorder wrote it
  std::vector<std::string> tape;
  std::string dump;
};

// Plays `script` on level_one from its first frame, recording it. The world
// is made as a replay's is (the layouts already loaded, saves in memory), so
// a few hundred runs stay quick.
Played play_recorded(const std::string& script, int frames) {
  Played out;
  if (!loaded_game_layouts()) test::TestWorld loaded;  // the game's layouts, read once
  reset_game_state();
  World w;
  GameSetup s;
  s.replay_world = true;
  std::string err;
  EXPECT_TRUE(setup_game(w, s, err)) << err;
  w.rng.reseed(1);
  w.pump_platform_input = false;
  InputTape tape;
  tape.watch(w);
  std::vector<ScriptEvent> recorded;
  w.recording = &recorded;
  auto parsed = parse_input_script(script, err);
  EXPECT_TRUE(parsed) << err;
  if (parsed) w.set_script(std::move(*parsed));
  w.start(w.scene_index("level_one"));
  for (int i = 0; i < frames; ++i) w.step();
  for (const ScriptEvent& e : recorded) out.recorded += format_script_event(e) + "\n";
  out.tape = std::move(tape.frames);
  out.dump = dump_world(w).dump(1);
  return out;
}

// A random script: keys tapped, pressed and released, text typed, the
// pointer moved, buttons and pad buttons and the stick, often several on one
// frame and on the frames next to each other.
std::string random_script(std::mt19937& rng, int frames) {
  const char* keys[] = {"up", "left", "right", "shift", "a", "d", "w", "space", "backspace", "enter"};
  const char* pads[] = {"a", "b", "x", "start", "dpad_left", "dpad_right", "stick left", "stick right", "stick up"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string s;
  int frame = 0;
  while (true) {
    frame += pick(4) == 0 ? pick(30) : pick(3);  // mostly on the same or the next frames
    if (frame >= frames) break;
    const std::string f = std::to_string(frame) + " ";
    switch (pick(9)) {
      case 0: s += f + "tap " + keys[pick(10)] + "\n"; break;
      case 1: case 2: s += f + "press " + keys[pick(10)] + "\n"; break;
      case 3: case 4: s += f + "release " + keys[pick(10)] + "\n"; break;
      case 5: {
        // Text with what a script line cannot hold plainly: quotes, '#', a backspace.
        const char* texts[] = {"Ab", "x\"y", "#1", "\xc3\xa9", "q\bz", "\\", "a b"};
        ScriptEvent e;
        e.frame = frame;
        e.type = ScriptEvent::Type_;
        e.text = texts[pick(7)];
        s += format_script_event(e) + "\n";
        break;
      }
      case 6:
        s += f + (pick(2) ? "pointer " : "pointer-gui ") + std::to_string(pick(640)) + "." + std::to_string(pick(10)) +
             " " + std::to_string(pick(480)) + "\n";
        break;
      case 7:
        s += f + (pick(3) == 0 ? "click 100 200" : std::string("button ") + (pick(2) ? "left " : "right ") +
                                                       (pick(2) ? "down" : "up")) + "\n";
        break;
      default: s += f + "pad " + pads[pick(9)] + (pick(2) ? " down" : " up") + "\n"; break;
    }
  }
  return s;
}

TEST(RuntimeRecording, EveryScriptRecordsToAScriptThatRecordsToItself) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers look for faults of memory and threads, which a few runs
  // show as well as many; a run costs them some fifty times as much.
  constexpr int kRuns = 6;
#else
  constexpr int kRuns = 100;
#endif
  constexpr int kFrames = 240;
  std::mt19937 rng(2027);
  int exact = 0;
  for (int run = 0; run < kRuns; ++run) {
    const std::string script = random_script(rng, kFrames);
    const Played first = play_recorded(script, kFrames);
    const Played again = play_recorded(first.recorded, kFrames);
    const bool same = first.recorded == again.recorded && first.tape == again.tape && first.dump == again.dump;
    exact += same;
    if (!same && exact + 1 == run + 1) {
      // The first failure, in full enough to see the frame.
      size_t f = 0;
      while (f < first.tape.size() && f < again.tape.size() && first.tape[f] == again.tape[f]) ++f;
      ADD_FAILURE() << "run " << run << ": input differs first at frame " << f << "\nscript:\n" << script
                    << "recorded:\n" << first.recorded;
    }
  }
  std::printf("[ exactness ] %d random scripts, %d exact\n", kRuns, exact);
  EXPECT_EQ(exact, kRuns);
}

// The attack's own script: a tap, a press on the next frame, a release long
// after. Recorded as press, press, release on one frame, it replayed with the
// key let go, and a long jump became a hop.
TEST(RuntimeRecording, ATapThenAPressOnTheNextFrameStaysHeldInTheRecording) {
  const std::string script = "30 tap up\n31 press up\n62 release up\n";
  const Played first = play_recorded(script, 80);
  const Played again = play_recorded(first.recorded, 80);
  EXPECT_NE(first.recorded.find("31 release up\n31 press up\n"), std::string::npos) << first.recorded;
  EXPECT_EQ(first.tape, again.tape);
  EXPECT_EQ(first.dump, again.dump);
}

TEST(RuntimeRecording, TypedTextOfAnyBytesReadsBackTheSame) {
  for (std::string text : {std::string("plain"), std::string("a\"b#c"), std::string("\b"), std::string("x\ny"),
                           std::string("\r"), std::string("\xc3\xa9\x7f"), std::string(1, '\0')}) {
    ScriptEvent e;
    e.frame = 4;
    e.type = ScriptEvent::Type_;
    e.text = text;
    std::string err;
    auto back = parse_input_script(format_script_event(e), err);
    ASSERT_TRUE(back) << err << ": " << format_script_event(e);
    ASSERT_EQ(back->events.size(), 1u);
    EXPECT_EQ(back->events[0].text, text) << format_script_event(e);
  }
}

TEST(RuntimeRecording, EdgeSequencesGiveBackTheirFrame) {
  // before, pressed, released, after -> the downs (1) and ups (0) in order
  struct Case {
    bool before, pressed, released, after;
    std::vector<bool> seq;
  } cases[] = {
      {false, true, false, true, {true}},           {true, false, true, false, {false}},
      {false, true, true, false, {true, false}},    {true, true, true, true, {false, true}},
      {false, true, true, true, {true, false, true}}, {true, true, true, false, {false, true, false}},
      {true, false, false, true, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edge_sequence(c.before, c.pressed, c.released, c.after), c.seq)
        << c.before << c.pressed << c.released << c.after;
}

}  // namespace
}  // namespace zt
