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
#include "editor/share.h"
#include "runtime/files.h"
#include "runtime/input.h"
#include "runtime/sdl/sdl_platform.h"
#include "test_support.h"

namespace zt {
namespace {

// Builds the editor's test level, wins its play-test, then E exports it.
class SharedLevels : public ::testing::Test {
 protected:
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
  ASSERT_EQ(std::system((std::string(ZANTREL_BIN) + " --save-dir " + built_->str() + " --export " + to + " > " +
                         fresh.file("out.txt") + " 2>&1").c_str()), 0)
      << fresh.read("out.txt");
  EXPECT_EQ(read_file(to).value_or(""), exported_);
  fresh.write("level.tmj", exported_);
  const ImportResult r = import_shared_level(fresh.str(), fresh.file("level.tmj"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.stored, shared_levels_dir(fresh.str()) + "/slot1.tmj");
  EXPECT_EQ(read_file(r.stored).value_or(""), exported_);

  const SharedCheck c = check_shared_level_file(r.stored);
  ASSERT_TRUE(c.ok) << c.message;
  EXPECT_EQ(c.deaths, 0);
  EXPECT_GT(c.frames, 100);

  // Played as a level of its own, with the winning jump of its proof.
  fresh.write("jump.txt", "88 press up\n96 release up\n");
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 260 --save-dir " + fresh.str() +
                          " --scene-file " + r.stored + " --input " + fresh.file("jump.txt") + " --trace " +
                          fresh.file("trace.jsonl") + " > " + fresh.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << fresh.read("out.txt");
  EXPECT_NE(fresh.read("trace.jsonl").find("\"kind\":\"player_win\""), std::string::npos);
  EXPECT_EQ(import_shared_level(fresh.str(), fresh.file("level.tmj")).ok, false) << "the same level twice";

  // The replay viewer plays the proof it carries to the same goal.
  const std::string view = std::string(ZANTREL_BIN) + " --headless --replay " + r.stored + " --trace " +
                           fresh.file("replay.jsonl") + " > " + fresh.file("out.txt") + " 2>&1";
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
    j["layers"][0]["objects"][3]["x"] = j["layers"][0]["objects"][3]["x"].get<double>() + 32;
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
      {changed([](nlohmann::json& o) { o.push_back(o[0]); }), "2 player starts"},
      {changed([](nlohmann::json& o) {
         for (int i = 0; i < 20001; ++i) o.push_back(nlohmann::json{{"type", "wall"}, {"x", 32 * i}, {"y", 0}});
       }),
       "more objects than a shared level can"},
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
  e.drop.file = static_cast<char*>(SDL_malloc(std::strlen(path) + 1));
  std::memcpy(e.drop.file, path, std::strlen(path) + 1);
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
