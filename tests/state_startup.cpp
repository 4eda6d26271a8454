// Start-up, the save files, the frame-rate rule, restarts and the command line.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "state/game_state.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

TEST(StateStartup, FirstStartWritesOnlyTheCoinsAndKeepsDefaults) {
  TestWorld t;
  t.boot();
  t.run(3);
  IniFile ini = IniFile::parse(t.save.read("Save.ini"));
  ASSERT_EQ(ini.sections().size(), 1u);
  EXPECT_EQ(ini.sections()[0].name, "Coins");
  ASSERT_EQ(ini.sections()[0].entries.size(), 7u);
  for (const auto& e : ini.sections()[0].entries) EXPECT_EQ(e.value, "0") << e.key;
  const GameState& g = G();
  EXPECT_EQ(g.c1, 255);
  EXPECT_EQ(g.c2, 32768);
  EXPECT_EQ(g.c3, 16711680);
  EXPECT_EQ(g.shape, 8);
  EXPECT_EQ(g.size, 0.7);
  EXPECT_EQ(g.LC1, "Empty");
  EXPECT_EQ(g.LC3, "Empty");
  EXPECT_EQ(g.Music, 23);
  EXPECT_EQ(g.voto, 0);
  EXPECT_FALSE(t.save.read("score.ini").size()) << "no score file is made";
}

TEST(StateStartup, SecondStartReadsWhatWasStored) {
  TestWorld t;
  // A size reached by ten steps of 0.1 must read back as the same double.
  double size = 0;
  for (int i = 0; i < 7; ++i) size += 0.1;
  {
    // The inner block destroys the handle before the file is read back and the game boots, so its
    // writes are finished by then.
    IniHandle ini(t.w, "Save.ini");
    // One coin entry out of the seven is enough for the section to count as present: the start
    // adds none of the others, which the comparison with before proves byte for byte.
    ini.write_text("Coins", "Coins One", "0");
    ini.write_text("Unlocked", "Level Two:", "marker-two");
    ini.write_number("Color2", "Choosen", 65535);  // no [Color]: c1 keeps its default
    ini.write_number("Size", "Numb", size);
    ini.write_number("Choose", "Shape", 13);
    ini.write_text("LC2", "name", "my level");
    ini.write_number("can_LC2", "color", 1);
  }
  // With highscore=1 stored here voto comes out as 1; the first start, without this file, gives 0.
  t.save.write("score.ini", "[score]\nhighscore=1\n");
  std::string before = t.save.read("Save.ini");
  t.boot();
  t.run(2);
  const GameState& g = G();
  EXPECT_EQ(g.L2, "marker-two");
  EXPECT_EQ(g.L3, "");
  EXPECT_EQ(g.c1, 255);
  EXPECT_EQ(g.c2, 65535);
  EXPECT_EQ(g.size, size);
  EXPECT_EQ(g.shape, 13);
  EXPECT_EQ(g.LC1, "Empty");
  EXPECT_EQ(g.LC2, "my level");
  EXPECT_EQ(g.can_LC2, 1);
  EXPECT_EQ(g.voto, 1);
  EXPECT_EQ(t.save.read("Save.ini"), before) << "an existing Coins section is only read";
}

TEST(StateStartup, StoredNumbersOutsideWhatTheGameCanUseGiveTheDefault) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    // A pointer to member lets one table check different settings; the loop reads it with
    // G().*c.field. Several rows sit on an edge: shape 14 is refused where the test above accepts
    // 13, and for colours 16777215 (2^24 - 1) is kept where 16777216 gives the default. A shape
    // must also be whole, so 2.5 becomes 8.
    double GameState::*field;
    double expect;
  } cases[] = {
      {"Choose", "Shape", "99", &GameState::shape, 8},
      {"Choose", "Shape", "-1", &GameState::shape, 8},
      {"Choose", "Shape", "14", &GameState::shape, 8},
      {"Choose", "Shape", "2.5", &GameState::shape, 8},
      {"Choose", "Shape", "4", &GameState::shape, 4},  // a star: a shape the cycle does not hold, kept
      {"Color", "Choosen", "3e9", &GameState::c1, 255},
      {"Color2", "Choosen", "-5", &GameState::c2, 32768},
      {"Color3", "Choosen", "16777216", &GameState::c3, 16711680},
      {"Color3", "Choosen", "16777215", &GameState::c3, 16777215},
      {"BG", "color", "1e308", &GameState::BG, 0},
      {"Size", "Numb", "1e308", &GameState::size, 0.7},
      {"Size", "Numb", "-0.3", &GameState::size, -0.3},  // below zero is reachable by play
  };
  for (const auto& c : cases) {
    TestWorld t;
    t.save.write("Save.ini", std::string("[Coins]\nCoins One=0\n[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    t.boot();
    t.run(2);
    EXPECT_EQ(G().*c.field, c.expect) << c.section << "/" << c.key << "=" << c.value;
    // The pause snapshot of a level played with these settings loads back.
    t.start("level_one");
    t.run(30);
    // Without a saved snapshot the load would tell nothing, so a failed save ends the test, while
    // a failed load is noted and the remaining rows still run.
    ASSERT_TRUE(t.w.save_snapshot("p.bin"));
    EXPECT_TRUE(t.w.load_snapshot("p.bin")) << c.section << "/" << c.key << "=" << c.value;
  }
}

TEST(StateStartup, CommentsStayInPlaceAndEachDamagedContentKeepsItsOwnCopy) {
  TestWorld t;
  // Comments stand before the first section, inside one and at the very end. The new [Choose]
  // section must come after the last of them, with all earlier bytes unchanged.
  const std::string commented = "; my notes\n[Coins]\n; keep me\nCoins One=0\n[Color]\nChoosen=65535\n; last\n";
  t.save.write("Save.ini", commented);
  {
    IniHandle ini(t.w, "Save.ini");
    ini.write_number("Choose", "Shape", 5);
  }
  EXPECT_EQ(t.save.read("Save.ini"), commented + "[Choose]\nShape=5\n") << "a comment is not damage";
  EXPECT_FALSE(file_exists(t.save.file("Save.ini.damaged")));

  // Seven writes over six different damaged files and one repeat.
  const std::vector<std::string> damaged = {"junk 1\n", "junk 2\n", "junk 2\n", "junk 3\n",
                                            "junk 4\n", "junk 5\n", "junk 6\n"};
  for (const std::string& d : damaged) {
    // Each pass replaces the whole file, then opens it and writes a value, in the course of which
    // the damaged content is put aside. Junk 1 to 5 fill the five copies, the second "junk 2"
    // adding none, and junk 6 then takes the place of junk 1.
    t.save.write("Save.ini", d);
    IniHandle ini(t.w, "Save.ini");
    ini.write_number("Choose", "Shape", 5);
  }
  std::vector<std::string> kept;
  // Six names are looked up for five allowed copies, so a sixth copy would show as an extra entry.
  for (const char* n : {"Save.ini.damaged", "Save.ini.damaged.2", "Save.ini.damaged.3", "Save.ini.damaged.4",
                        "Save.ini.damaged.5", "Save.ini.damaged.6"})
    if (file_exists(t.save.file(n))) kept.push_back(t.save.read(n));
  // Sorting leaves open which name holds which copy; only the set of contents is checked.
  std::sort(kept.begin(), kept.end());
  // Five copies at most; the oldest gave way to the newest; the repeat took none.
  EXPECT_EQ(kept, (std::vector<std::string>{"junk 2\n", "junk 3\n", "junk 4\n", "junk 5\n", "junk 6\n"}));
}

TEST(StateStartup, DamagedSaveFilesGiveDefaultsAndAreKept) {
  struct Case {
    const char* what;
    // A std::string is needed because the binary row contains zero bytes: a plain C string would
    // end at the first, so that row gives its length, 20.
    std::string bytes;
  } cases[] = {
      {"garbage lines", "\x01\x02garbage\n[Size\nNumb=0.3\n=\n[Choose]\nShape=abc\n"},
      {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe[", 20)},
  };
  for (const auto& c : cases) {
    TestWorld t;
    t.save.write("Save.ini", c.bytes);
    t.boot();
    t.run(2);
    // In the garbage row Shape sits under a readable header, but abc is no number. Numb=0.3
    // follows a [Size header with no closing bracket, so it is not taken as the size and 0.7
    // stays.
    EXPECT_EQ(G().shape, 8) << c.what << ": what cannot be read gives the default";
    EXPECT_EQ(G().size, 0.7) << c.what;
    EXPECT_EQ(t.save.read("Save.ini.damaged"), c.bytes) << c.what << ": the old file is kept";
    EXPECT_NE(t.save.read("Save.ini").find("[Coins]"), std::string::npos) << c.what;
  }
}

TEST(StateStartup, UnusableSaveFolderStillStartsWithDefaults) {
  TestWorld t;
  // Set before boot, so that start-up already works with it. The path will name a regular file,
  // and no file can be opened or created beneath one.
  t.w.save_dir = t.save.file("not-a-folder");
  t.save.write("not-a-folder", "a file where the folder should be");
  t.boot();
  EXPECT_TRUE(t.run_until([&] { return t.w.scene_name() == "room_logo"; }, 100));
  EXPECT_EQ(G().c1, 255);
  EXPECT_EQ(t.save.read("not-a-folder"), "a file where the folder should be");
}

TEST(StateStartup, StartUpChainReachesTheTitleThroughEveryScene) {
  TestWorld t;
  t.boot();
  ASSERT_TRUE(t.run_until([&] { return t.w.scene_name() == "room_title_screen"; }, 2000));
  std::vector<std::string> want = {"room_start", "room_notify", "room_logo", "room_presents", "room_title_screen"};
  EXPECT_EQ(t.scene_changes(), want);
}

TEST(StateSceneFlow, FrameRateCarriesOverUntilCreationCodeSetsIt) {
  TestWorld t;
  // Two scenes are visited at both rates: room_level_choose and level_five run at 60 on the first
  // pass and at 50 after the title screen. That shows they take over the rate they find, while the
  // title screen changes it.
  struct Step {
    const char* scene;
    double fps;
  } steps[] = {{"level_two", 60}, {"room_level_choose", 60}, {"level_five", 60},
               {"room_title_screen", 50}, {"room_level_choose", 50}, {"level_five", 50}};
  t.start("room_start");
  for (const auto& s : steps) {
    t.w.goto_scene(s.scene);
    t.run(1);
    ASSERT_EQ(t.w.scene_name(), s.scene);
    EXPECT_EQ(t.w.frame_rate, s.fps) << s.scene;
  }
}

TEST(StateSceneFlow, RestartKeepsGameStateAndStartsTheSceneAfresh) {
  TestWorld t;
  t.start("level_one");
  t.run(5);
  G().c1 = 1234;
  G().player_name = "kept";
  t.w.restart_scene();
  t.run(1);
  EXPECT_EQ(t.w.scene_name(), "level_one");
  // Five frames had run before; the count is 0 again because the one frame run since the restart
  // is the new scene's first.
  EXPECT_EQ(t.w.scene_frame, 0);
  EXPECT_EQ(G().c1, 1234);
  EXPECT_EQ(G().player_name, "kept");
  EXPECT_EQ(t.events("scene").back()["how"], "restart");
}

// ---- The command line ------------------------------------------------------------

test::CommandResult run_game(const std::string& args) {
  return test::run_command(std::string(ZANTREL_BIN) + " " + args);
}

TEST(StateCommandLine, BadInputEndsWithStatusTwoAndOneLine) {
  test::TempDir d;
  d.write("bad.txt", "10 press up\n12 jump around\n");
  // This map is refused for its name, not its contents: room_start is the scene the start-up chain
  // begins with, and a scene file may not stand in for it.
  d.write("room_start.tmj", R"({"width": 20, "height": 15, "layers": []})");
  // The brackets balance, so it is the depth that gets refused: 100000 levels against a limit of
  // 128.
  d.write("deep.tmj", std::string(100000, '[') + std::string(100000, ']'));
  struct Case {
    std::string args, says;
  } cases[] = {
      {"--frames", "--frames"},
      {"--frames ten", "--frames"},
      {"--bogus", "--bogus"},
      {"--headless --input " + d.file("missing.txt"), "missing.txt"},
      {"--headless --input " + d.file("bad.txt"), "line 2"},
      {"--headless --scene no_such_scene --frames 1", "no_such_scene"},
      {"--headless --scene-file " + d.file("nothing.tmj") + " --frames 1", "nothing.tmj"},
      {"--headless --scene-file " + d.file("room_start.tmj") + " --frames 1", "the start-up scene"},
      {"--headless --scene-file " + d.file("deep.tmj") + " --frames 1", "nested more than 128 deep"},
      {"--headless --scene-file " + d.str() + " --frames 1", "not a regular file"},
  };
  for (const auto& c : cases) {
    // The save folder comes after the case's own words, so a bare --frames is followed by
    // --save-dir, which must be refused as a frame count.
    const test::CommandResult r = run_game(c.args + " --save-dir " + d.str());
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << "\n" << r.out;
  }
  EXPECT_EQ(run_game("--version").status, 0);
  EXPECT_NE(run_game("--help").out.find("--scene-file"), std::string::npos);
}

TEST(StateCommandLine, HeadlessRunWritesDumpTraceAndScreenshot) {
  test::TempDir d;
  // Nothing in this test creates the folder, yet Save.ini is expected in it at the end, so the
  // program has to make it.
  std::string save = d.file("save");
  const test::CommandResult r = run_game("--headless --seed 7 --frames 3 --save-dir " + save + " --dump " + d.file("d.json") +
                   " --trace " + d.file("t.jsonl") + " --screenshot " + d.file("s.png"));
  ASSERT_EQ(r.status, 0) << r.out;
  auto dump = nlohmann::json::parse(d.read("d.json"));
  EXPECT_EQ(dump["frame"], 3);
  EXPECT_EQ(dump["state"]["c2"], 32768);
  EXPECT_EQ(dump["state"]["LC2"], "Empty");
  EXPECT_TRUE(dump["entities"].is_array());
  std::string trace = d.read("t.jsonl");
  // Matched as raw text, so the key order and the lack of spaces in the trace matter.
  EXPECT_NE(trace.find("\"event\":\"seed\",\"seed\":7"), std::string::npos) << trace.substr(0, 200);
  EXPECT_NE(trace.find("\"to\":\"room_notify\""), std::string::npos);
  EXPECT_GT(d.read("s.png").size(), 100u);
  EXPECT_NE(d.read("save/Save.ini").find("[Coins]"), std::string::npos);
}

}  // namespace
}  // namespace zt
