// Levels that carry their proof: built and won in the editor by an input
// script, exported, imported into a clean save area, checked and played; and
// files whose proof does not hold refused without touching any slot.
#include <gtest/gtest.h>
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <set>
#include <nlohmann/json.hpp>
#include "editor/drop_check.h"
#include "editor/level_kinds.h"
#include "editor/share.h"
#include "progression/runs.h"
#include "runtime/files.h"
#include "runtime/input.h"
#include "runtime/sdl/sdl_platform.h"
#include "test_support.h"

namespace zt {
namespace {

// Builds the editor's test level, wins its play-test, then E exports it.
class SharedLevels : public ::testing::Test {
 protected:
  // Runs the game once for the whole suite, and the tests then share its save area and the
  // exported text. E is tapped at frame 1100, after the recorded input has won the play-test and
  // come back to the editor, and the run goes on to frame 1130 so the export can be written. If no
  // file appears, exported_ stays empty, which is why each test asserts on it first.
  static void SetUpTestSuite() {
    built_ = new test::TempDir;
    const std::string script = read_file(test::test_dir() + "/replays/editor_build_and_play.txt").value_or("") +
                               "1100 tap e\n";
    built_->write("build.txt", script);
    const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 1130 --save-dir " +
                            built_->str() + " --input " + built_->file("build.txt") + " > " +
                            built_->file("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << built_->read("out.txt");
    exported_ = read_file(exports_dir(built_->str()) + "/level.tmj").value_or("");
  }
  static void TearDownTestSuite() { delete built_; }
  static inline test::TempDir* built_ = nullptr;
  static inline std::string exported_;
};

TEST_F(SharedLevels, ALevelBuiltAndWonInTheEditorIsExportedImportedOnACleanSaveAndPlayed) {
  ASSERT_FALSE(exported_.empty()) << "E after the won play-test exports the level";
  test::TempDir fresh;
  // The same file, to a path of the player's own choosing.
  const std::string to = fresh.file("mine.tmj");
  // This second run works on the save area left by the suite's run, so it needs no input script.
  // Its output must equal the level written by E byte for byte.
  ASSERT_EQ(std::system((std::string(ZANTREL_BIN) + " --save-dir " + built_->str() + " --export " + to + " > " +
                         fresh.file("out.txt") + " 2>&1").c_str()), 0)
      << fresh.read("out.txt");
  EXPECT_EQ(read_file(to).value_or(""), exported_);
  fresh.write("level.tmj", exported_);
  const ImportResult r = import_shared_level(fresh.str(), fresh.file("level.tmj"));
  ASSERT_TRUE(r.ok) << r.message;
  // The fresh save area holds no shared levels, so the import lands in slot 1.
  EXPECT_EQ(r.stored, shared_levels_dir(fresh.str()) + "/slot1.tmj");
  EXPECT_EQ(read_file(r.stored).value_or(""), exported_);

  const SharedCheck c = check_shared_level_file(r.stored);
  ASSERT_TRUE(c.ok) << c.message;
  EXPECT_EQ(c.deaths, 0);
  EXPECT_GT(c.frames, 100);

  // Played as a level of its own, with the winning jump of its proof.
  fresh.write("jump.txt", "88 press up\n96 release up\n");
  // The press at 88 and release at 96 are the same two events the proof holds. The goal is claimed
  // at frame 155, so 260 frames leave room for the win to reach the trace.
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 260 --save-dir " + fresh.str() +
                          " --scene-file " + r.stored + " --input " + fresh.file("jump.txt") + " --trace " +
                          fresh.file("trace.jsonl") + " > " + fresh.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << fresh.read("out.txt");
  EXPECT_NE(fresh.read("trace.jsonl").find("\"kind\":\"player_win\""), std::string::npos);
  // This has to follow the first import: the refusal comes from slot 1 already holding the same
  // level.
  EXPECT_EQ(import_shared_level(fresh.str(), fresh.file("level.tmj")).ok, false) << "the same level twice";

  // The replay viewer plays the proof it carries to the same goal.
  const std::string view = std::string(ZANTREL_BIN) + " --headless --replay " + r.stored + " --trace " +
                           fresh.file("replay.jsonl") + " > " + fresh.file("out.txt") + " 2>&1";
  // No input file is given here, so the winning jump can only come from the level file itself.
  ASSERT_EQ(std::system(view.c_str()), 0) << fresh.read("out.txt");
  EXPECT_NE(fresh.read("replay.jsonl").find("\"kind\":\"player_win\""), std::string::npos);
}

TEST_F(SharedLevels, FilesWhoseProofDoesNotHoldAreRefusedAndNoSlotIsTouched) {
  ASSERT_FALSE(exported_.empty());
  const nlohmann::json good = nlohmann::json::parse(exported_);
  auto edit_proof = [&](const std::string& from, const std::string& to) {
    nlohmann::json j = good;
    for (auto& p : j["properties"])
      if (p["name"] == "zantrel_proof") {
        std::string v = p["value"];
        v.replace(v.find(from), from.size(), to);
        p["value"] = v;
      }
    return j.dump();
  };
  auto moved_block = [&] {
    nlohmann::json j = good;
    j["layers"][0]["objects"][3]["x"] = j["layers"][0]["objects"][3]["x"].get<double>() + 32 * 40;
    return j.dump();
  };
  auto foreign_kind = [&] {
    nlohmann::json j = good;
    j["layers"][0]["objects"][1]["type"] = "next";
    return j.dump();
  };
  const std::pair<std::string, std::string> bad[] = {
      {moved_block(), "hash does not match"},
      {edit_proof("88 press up\n96 release up", "88 press left\n96 release left"), "does not reach the goal"},
      {edit_proof("# goal 155", "# goal 150"), "not the 150 it claims"},
      {edit_proof("# seed ", "# seed x"), "proof is malformed"},
      {edit_proof("# zantrel run 1", "# nothing"), "proof is malformed"},
      {foreign_kind(), "which the editor cannot place"},
      // Checking replays the proof: one that claims hours of play is refused unplayed.
      {edit_proof("# frames 155\n# goal 155", "# frames 10000000\n# goal 10000000"), "a proof may"},
      {edit_proof("# frames 155", "# frames 45001"), "a proof may"},
      // The state and frame rate a real run of a shared level begins with.
      {edit_proof("# frames 155", "# frame_rate 1\n# frames 155"), "has the frame rate 1, not the shared level's 50"},
      {edit_proof("# frames 155", "# state size 1e308\n# frames 155"), "sets size to 1e+308"},
      {edit_proof("# frames 155", "# state verso 1\n# frames 155"), "sets verso to 1"},
      {edit_proof("# frames 155", "# state LC 3\n# frames 155"), "sets LC to 3"},
      {edit_proof("# frames 155", "# state deaths 1000000\n# frames 155"), "sets deaths to 1e+06"},
      {edit_proof("# frames 155", "# state c1 12345\n# frames 155"), "sets c1 to 12345"},
      {edit_proof("# frames 155", "# state lives 3\n# frames 155"), "names lives"},
      {R"({"type":"map","layers":[)", "not a readable level"},
  };
  test::TempDir save;
  const std::string slot1 = shared_levels_dir(save.str()) + "/slot1.tmj";
  ensure_dir(shared_levels_dir(save.str()));
  write_file_atomic(slot1, "a level of its own");
  for (const auto& [text, why] : bad) {
    save.write("in.tmj", text);
    const ImportResult r = import_shared_level(save.str(), save.file("in.tmj"));
    EXPECT_FALSE(r.ok) << why;
    EXPECT_NE(r.message.find(why), std::string::npos) << r.message;
  }
  EXPECT_EQ(read_file(slot1).value_or(""), "a level of its own");
  EXPECT_FALSE(file_exists(shared_levels_dir(save.str()) + "/slot2.tmj"));
}

// The replay viewer plays a proof only in a level the editor could have
// made: a file with the proof property but another layout is refused, with
// the reason, before anything is played.
TEST_F(SharedLevels, TheReplayViewerRefusesLayoutsNoEditorMakes) {
  ASSERT_FALSE(exported_.empty());
  auto changed = [&](const std::function<void(nlohmann::json&)>& f) {
    nlohmann::json j = nlohmann::json::parse(exported_);
    f(j["layers"][0]["objects"]);
    return j.dump();
  };
  const std::pair<std::string, std::string> bad[] = {
      {changed([](nlohmann::json& o) { o[1]["type"] = "lory"; }), "which the editor cannot place"},
      {changed([](nlohmann::json& o) {
         o.push_back(o[0]);
         o.back()["x"] = o[0]["x"].get<double>() + 32;
       }),
       "2 player starts"},
      // Laid out as the editor never lays a level: beyond its scene, two of a
      // kind in one place, off its grid, on a scene larger than its own.
      {changed([](nlohmann::json& o) {
         for (int i = 0; i < 20001; ++i) o.push_back(nlohmann::json{{"type", "wall"}, {"x", 32 * i}, {"y", 0}});
       }),
       "outside its scene"},
      {changed([](nlohmann::json& o) {
         for (int i = 0; i < 20000; ++i) o.push_back(nlohmann::json{{"type", "wall"}, {"x", 320}, {"y", 640}});
       }),
       "which the editor never writes"},
      {changed([](nlohmann::json& o) {
         o.push_back(nlohmann::json{{"type", "wall"}, {"x", 320}, {"y", 640}});
         o.push_back(nlohmann::json{{"type", "wall"}, {"x", 333}, {"y", 640}});
       }),
       "off the editor's grid"},
      {[&] {
         nlohmann::json j = nlohmann::json::parse(exported_);
         for (auto& p : j["properties"])
           if (p["name"] == "scene_width") p["value"] = 32000;
         return j.dump();
       }(),
       "larger than the level creator's 2560 x 960"},
      {[&] {
         nlohmann::json j = nlohmann::json::parse(exported_);
         j["properties"].push_back({{"name", "which"}, {"type", "int"}, {"value", 9}});
         return j.dump();
       }(),
       "sets the level number its win unlocks"},
  };
  test::TempDir dir;
  for (const auto& [text, why] : bad) {
    dir.write("level.tmj", text);
    const std::string cmd = std::string(ZANTREL_BIN) + " --headless --frames 5 --replay " + dir.file("level.tmj") +
                            " > " + dir.file("out.txt") + " 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << why << ": " << dir.read("out.txt");
    EXPECT_NE(dir.read("out.txt").find("not a shared level: "), std::string::npos) << dir.read("out.txt");
    EXPECT_NE(dir.read("out.txt").find(why), std::string::npos) << dir.read("out.txt");
  }
}

// Imports and exports started at the same moment: each import that finds a
// free slot has one of its own, holding its own level; of the exports to one
// target exactly one writes it and the others find it there.
TEST_F(SharedLevels, ImportsAndExportsAtTheSameMomentNeverShareOrReplaceAFile) {
  ASSERT_FALSE(exported_.empty());
  test::TempDir in, save, out;
  constexpr int kRuns = 20;
  std::string imports, exports;
  for (int i = 0; i < kRuns; ++i) {
    // The same level told apart by what follows it: each is a level of its own to the slots.
    in.write("l" + std::to_string(i) + ".tmj", exported_ + std::string(static_cast<size_t>(i) + 1, '\n'));
    imports += std::string(ZANTREL_BIN) + " --save-dir " + save.str() + " --import " + in.file("l" + std::to_string(i) + ".tmj") +
               " > " + in.file("i" + std::to_string(i) + ".txt") + " 2>&1 &\n";
    exports += std::string(ZANTREL_BIN) + " --save-dir " + built_->str() + " --export " + out.file("mine.tmj") +
               " > " + out.file("e" + std::to_string(i) + ".txt") + " 2>&1 &\n";
  }
  ASSERT_EQ(std::system((imports + exports + "wait").c_str()), 0);
  std::set<int> slots;
  int full = 0;
  for (int i = 0; i < kRuns; ++i) {
    const std::string said = in.read("i" + std::to_string(i) + ".txt");
    const size_t at = said.find("into slot ");
    if (at == std::string::npos) {
      EXPECT_NE(said.find("every slot holds a level already"), std::string::npos) << said;
      ++full;
      continue;
    }
    const int slot = said[at + 10] - '0';
    EXPECT_TRUE(slots.insert(slot).second) << "slot " << slot << " given twice: " << said;
    EXPECT_EQ(save.read("levels/slot" + std::to_string(slot) + ".tmj"), in.read("l" + std::to_string(i) + ".tmj"))
        << "the slot holds the level its import reported";
  }
  EXPECT_EQ(slots, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(full, kRuns - 3);
  int written = 0;
  for (int i = 0; i < kRuns; ++i) {
    const std::string said = out.read("e" + std::to_string(i) + ".txt");
    if (said.find("exported the level") != std::string::npos) ++written;
    else EXPECT_NE(said.find("exists already; nothing was written"), std::string::npos) << said;
  }
  EXPECT_EQ(written, 1);
  EXPECT_EQ(out.read("mine.tmj"), exported_);
}

// What the import is given, or the folder it would write in, when neither
// will do: said for what it is, in one line, with nothing written.
TEST_F(SharedLevels, AnImportSaysWhatStandsInItsWay) {
  ASSERT_FALSE(exported_.empty());
  test::TempDir save, outside;
  ASSERT_EQ(mkfifo(save.file("pipe").c_str(), 0600), 0);
  save.write("level.tmj", exported_);
  std::filesystem::create_directory(save.path / "folder");
  struct Case {
    std::string file, says;
    bool link_levels;
  } cases[] = {
      {save.file("pipe"), "a named pipe (FIFO), not a file", false},
      {save.file("folder"), "a folder, not a file", false},
      {save.file("none.tmj"), "no such file", false},
      {save.file("level.tmj"), "the save area's levels folder is a link, which the game does not follow", true},
  };
  for (const Case& c : cases) {
    test::TempDir area;
    if (c.link_levels) std::filesystem::create_symlink(outside.path, area.path / "levels");
    const test::CommandResult r =
        test::run_command(std::string(ZANTREL_BIN) + " --save-dir " + area.str() + " --import " + c.file);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("refused " + c.file + ": " + c.says), std::string::npos) << r.out;
  }
  EXPECT_TRUE(std::filesystem::is_empty(outside.path));
}

// The editor's E with the exports folder a link: nothing is written through
// it, the editor says the export failed, and the game plays on.
TEST_F(SharedLevels, TheEditorsExportWritesNothingThroughALinkedExportsFolder) {
  test::TempDir save, outside;
  std::filesystem::create_symlink(outside.path, save.path / "exports");
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 1130 --save-dir " + save.str() +
                          " --input " + built_->file("build.txt") + " --dump " + save.file("d.json") + " > " +
                          save.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << save.read("out.txt");
  EXPECT_TRUE(std::filesystem::is_empty(outside.path));
  const std::string out = save.read("out.txt");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("exports: it is a link"), std::string::npos) << out;
  EXPECT_NE(save.read("d.json").find("\"frame\": 1130"), std::string::npos) << "the game played on";
}

// A property named by something other than text is no proof and stops
// nothing: the proof after it is still found, and a file with none has none.
TEST_F(SharedLevels, PropertiesNamedByOtherThanTextAreNotTheProof) {
  ASSERT_FALSE(exported_.empty());
  for (const char* name : {"1", R"({"id":1})", R"(["zantrel_proof"])", "null", "true"}) {
    nlohmann::json j = nlohmann::json::parse(exported_);
    j["properties"].insert(j["properties"].begin(),
                           nlohmann::json{{"name", nlohmann::json::parse(name)}, {"type", "string"}, {"value", "x"}});
    const std::string text = j.dump();
    EXPECT_TRUE(shared_level_proof(text)) << name;
    const SharedCheck c = check_shared_level_text(text);
    EXPECT_TRUE(c.ok) << name << ": " << c.message;
  }
  EXPECT_FALSE(shared_level_proof(R"({"properties":[{"name":1},{"name":{"a":1},"value":"x"}]})"));
}

// The check as a program (the level server runs it in a child process):
// one line on standard output and the status say how it went.
TEST_F(SharedLevels, CheckLevelPrintsOneLineAndItsStatusSaysHowItWent) {
  ASSERT_FALSE(exported_.empty());
  test::TempDir dir;
  dir.write("good.tmj", exported_);
  std::string bad = exported_;
  bad.replace(bad.find("# goal 155"), 10, "# goal 150");
  dir.write("bad.tmj", bad);
  const std::string bin = std::string(ZANTREL_BIN) + " --check-level ";
  const test::CommandResult ok = test::run_command(bin + dir.file("good.tmj"));
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "ok: proof holds: goal in 155 frames (3.10 s), 0 deaths\n");
  const test::CommandResult refused = test::run_command(bin + dir.file("bad.tmj"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out.rfind("refused: its proof fails: the run reaches the goal in 155 frames, not the 150", 0), 0u)
      << refused.out;
  const test::CommandResult missing = test::run_command(bin + dir.file("none.tmj"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "refused: no such file\n");
  const test::CommandResult no_data = test::run_command("ZANTREL_ASSETS=" + dir.file("nowhere") + " " + bin + dir.file("good.tmj"));
  EXPECT_EQ(no_data.status, 3) << no_data.out;
  EXPECT_EQ(read_file(dir.file("good.tmj")).value_or(""), exported_);
}

// The fullest level the level creator can make (a wall and both spikes in
// every cell), with a proof of `frames` that never reaches its goal and a
// right hash: the costliest check a shared level can ask for.
std::string fullest_level(int64_t frames) {
  std::vector<Placed> layout{{"player_start", 64, 64, {}}, {"win", 2496, 896, {}}};
  for (const char* kind : {"wall", "spike", "spike_down"})
    for (double y = 0; y < 960; y += 32)
      for (double x = 0; x < 2560; x += 32) layout.push_back(Placed{kind, x, y, {}});
  layout.push_back(Placed{"go", 0, 0, {}});
  View view;
  view.width = 640;
  view.height = 480;
  std::string err;
  auto def = parse_tiled_scene(shared_level_json(layout, 2560, 960, view, ""), kSharedLevelName, err);
  RunRecord r;
  r.scene = kSharedLevelName;
  r.hash = level_hash(*def);
  r.rng = {1, 2};
  r.frames = r.goal = frames;
  return shared_level_json(layout, 2560, 960, view, format_run(r));
}

// However large, a check is bounded before it replays a frame: the fullest
// level the creator makes may carry a proof of so many frames and no more,
// and the attack's 20,000 walls on a 32,000 x 32,000 scene are refused by
// their layout.
TEST(SharedLevelCheck, AProofLongerThanItsLevelAllowsIsRefusedUnplayed) {
  const SharedCheck over = check_shared_level_text(fullest_level(4860));
  EXPECT_FALSE(over.ok);
  EXPECT_NE(over.message.find("4860 frames on a level of 7203 objects, more than a check replays"), std::string::npos)
      << over.message;
  std::vector<Placed> huge{{"player_start", 64, 64, {}}, {"win", 31000, 31000, {}}};
  for (int i = 0; i < 19997; ++i) huge.push_back(Placed{"wall", 32.0 * (i % 1000), 32.0 * (i / 1000), {}});
  View view;
  view.width = 640;
  view.height = 480;
  const SharedCheck big = check_shared_level_text(shared_level_json(huge, 32000, 32000, view, ""));
  EXPECT_NE(big.message.find("larger than the level creator's"), std::string::npos) << big.message;
  // The bounds are the level creator's own scene.
  std::string err;
  auto editor_scene = load_tiled_scene(test::test_dir() + "/../assets/scenes/rm_level_creator_one.tmj", err);
  ASSERT_TRUE(editor_scene) << err;
  EXPECT_EQ(editor_scene->width, editor::kEditorSceneWidth);
  EXPECT_EQ(editor_scene->height, editor::kEditorSceneHeight);
}

// A dropped level is checked on a thread of its own: the game goes on
// stepping frames while the proof replays, then keeps the level; Escape
// cancels a long check, and goes no further into the game.
class EscapeAt : public NullPlatform {
 public:
  int frame = 0, at = -1;
  bool poll(InputState& in, const View&, double, double) override {
    if (frame == at) in.key_down(K_ESCAPE);
    if (frame == at + 1) in.key_up(K_ESCAPE);
    ++frame;
    return true;
  }
};

TEST_F(SharedLevels, ADroppedLevelIsCheckedBesideTheRunningGameAndEscapeCancelsIt) {
  ASSERT_FALSE(exported_.empty());
  test::TempDir files;
  files.write("mine.tmj", exported_);
  files.write("full.tmj", fullest_level(4859));
  test::TestWorld t;
  EscapeAt keys;
  t.w.platform = &keys;
  t.w.pump_platform_input = true;
  t.start("level_one");
  {
    DroppedLevels dropped(t.w);
    dropped.drop(files.file("mine.tmj"));
    for (int i = 0; i < 100000 && dropped.busy(); ++i) {
      t.w.step();
      dropped.poll();
    }
    EXPECT_FALSE(dropped.busy());
  }
  EXPECT_EQ(read_file(shared_levels_dir(t.w.save_dir) + "/slot1.tmj").value_or(""), exported_);

  // The fullest level's check takes seconds; Escape a few frames in ends it.
  DroppedLevels dropped(t.w);
  dropped.drop(files.file("full.tmj"));
  keys.at = keys.frame + 3;
  const double deaths_before = G().deaths;
  // A check of seconds: the frames go on meanwhile (a short check may end
  // before a loaded machine steps twice, so this is counted here).
  int frames_while_checking = 0;
  for (int i = 0; i < 100000 && dropped.busy(); ++i) {
    t.w.step();
    EXPECT_FALSE(t.w.key_pressed(K_ESCAPE)) << "the level saw the Escape that cancelled";
    dropped.poll();
    frames_while_checking += dropped.busy();
  }
  EXPECT_GE(frames_while_checking, 3) << "the game stepped on while the check ran";
  EXPECT_FALSE(dropped.busy());
  EXPECT_EQ(t.w.scene_name(), "level_one") << "Escape did not pause the level";
  EXPECT_LT(dropped.progress(), 1.0);
  EXPECT_FALSE(file_exists(shared_levels_dir(t.w.save_dir) + "/slot2.tmj"));
  EXPECT_EQ(G().deaths, deaths_before) << "the check's game is a game of its own";
}

// A file dropped on the window reaches the game once, as its path.
TEST(SharedLevelDrop, TheWindowHandsOverADroppedFileOnce) {
  SdlOptions o;
  o.headless = true;
  std::string err;
  auto p = make_sdl_platform(o, err);
  ASSERT_TRUE(p) << err;
  const char* path = "/tmp/some level.tmj";
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  // SDL hands ownership of a dropped path to whoever takes the event, to be released with
  // SDL_free, so it must come from SDL_malloc. The extra byte holds the terminating zero.
  e.drop.file = static_cast<char*>(SDL_malloc(std::strlen(path) + 1));
  std::memcpy(e.drop.file, path, std::strlen(path) + 1);
  // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it.
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  InputState in;
  ASSERT_TRUE(p->poll(in, View{}, 640, 480));
  EXPECT_EQ(p->take_dropped_files(), std::vector<std::string>{path});
  EXPECT_TRUE(p->take_dropped_files().empty());
}

// Notices wrap to the view: at spaces, and inside a path too long for a line,
// between letters (never inside one), losing nothing but the spaces at breaks.
TEST(EditorNotice, LongNoticesWrapWithinTheView) {
  test::TestWorld t;
  t.add_empty_scene("t_notice");
  t.start("t_notice");
  const std::string deep = "/home/player/" + std::string(60, 'd') + "/\xc3\xa9t\xc3\xa9/exports/level.tmj";
  struct Case {
    std::string text;
    size_t lines;
  };
  const Case cases[] = {
      {"Proven: 12.34 s. Press E while editing to export the level", 1},
      {"This run took longer than the 15 minutes a proof may last: reach the goal sooner to prove it", 2},
      {"Exported to " + deep, 3},  // the path starts a line of its own and goes on to a third
      {"", 1},
  };
  constexpr double kWidth = 612;  // a 640-pixel view less the plate's edges
  for (const Case& c : cases) {
    const std::vector<std::string> lines = notice_lines(t.w, c.text, kWidth);
    EXPECT_EQ(lines.size(), c.lines) << c.text;
    std::string joined, original;
    for (const std::string& l : lines) {
      EXPECT_LE(t.w.text_width(l), kWidth) << l;
      ASSERT_FALSE(!l.empty() && (static_cast<unsigned char>(l[0]) & 0xC0) == 0x80) << "a letter cut: " << l;
      joined += l;
    }
    for (char ch : c.text)
      if (ch != ' ') original += ch;
    std::erase(joined, ' ');
    EXPECT_EQ(joined, original);
  }
  // Drawn, every line stands inside the view.
  install_editor_share(t.w);
  show_notice(t.w, "Exported to " + deep);
  t.w.draw_frame();
  int shown = 0;
  for (const DrawList* l : {&t.w.scene_draw_list(), &t.w.overlay_draw_list()})
    for (const DrawCmd& d : l->cmds)
      if (d.type == DrawCmd::Text) {
        ++shown;
        const double half = t.w.text_width(d.text) / 2;
        EXPECT_GE(d.x - half, t.w.view.x) << d.text;
        EXPECT_LE(d.x + half, t.w.view.x + t.w.view.width) << d.text;
        EXPECT_LE(d.y + 20, t.w.view.y + t.w.view.height) << d.text;
      }
  EXPECT_EQ(shown, 3);
}

}  // namespace
}  // namespace zt
