// The program as a user meets it: option forms, clear refusals with no
// display or no game data, and an installed tree that runs from anywhere.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include "runtime/sdl/sdl_platform.h"
#include "runtime/sdl/sdl_text.h"
#include "test_support.h"

namespace zt {
namespace {

using test::run_command;

// Counts newline characters, so output whose last line has no newline counts one short. A check
// for exactly 1 therefore demands a message that is both single and terminated.
long lines(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

// Runs the real program twice over: first one good command in the --name=value form, proved by the
// dump it writes, then a table of short options and refusals judged by exit status and output.
TEST(StateInstall, LongOptionsTakeTheirValueAfterAnEqualsSign) {
  test::TempDir d;
  const std::string game = std::string(ZANTREL_BIN) + " --save-dir=" + d.str();
  // The trailing "--" has nothing after it and must be accepted. The last row of the table below
  // covers the other side, where something follows it.
  const test::CommandResult r = run_command(game + " --headless --frames=3 --seed=7 --dump=" + d.file("d.json") + " --");
  ASSERT_EQ(r.status, 0) << r.out;
  auto dump = nlohmann::json::parse(d.read("d.json"), nullptr, false);
  // The default of -1 keeps a dump without a frame number from passing.
  EXPECT_EQ(dump.value("frame", -1), 3);

  // The args are pasted into a shell command, so '' reaches the program as a real but empty
  // argument. Status 0 is for help and version, 2 for a command line that is refused. After "--"
  // even --frames=3 counts as a plain argument, which is why that row expects "unexpected
  // argument" and not a run of three frames.
  struct Case {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"-h", 0, "--scene-file"},
      {"-v", 0, "zantrel "},
      {"--headless=yes", 2, "--headless takes no value"},
      {"--frames=", 2, "--frames"},
      {"--frames=x3", 2, "--frames"},
      {"--scene=", 2, "--scene needs"},
      {"--headless --frames 3 --import ''", 2, "--import needs a file"},
      {"--headless --frames 3 --scene-file ''", 2, "--scene-file needs a file"},
      {"--headless --frames 3 --replay ''", 2, "--replay needs a file"},
      {"-x", 2, "unknown option -x"},
      {"stray", 2, "unexpected argument stray"},
      {"--headless -- --frames=3", 2, "unexpected argument --frames=3"},
  };
  for (const auto& c : cases) {
    test::CommandResult x = run_command(game + " " + c.args);
    EXPECT_EQ(x.status, c.status) << c.args << "\n" << x.out;
    EXPECT_NE(x.out.find(c.says), std::string::npos) << c.args << "\n" << x.out;
    // Help and version text may have any length; only a refusal is held to one line.
    if (c.status == 2) {
      EXPECT_EQ(lines(x.out), 1) << c.args << "\n" << x.out;
    }
  }
}

// Of the drivers only the video one is checked by name, since a headless run must use the dummy
// driver. For the audio driver and the data folder the label is enough, so the test doesn't depend
// on the machine's sound set-up.
TEST(StateInstall, VerboseSaysWhichDriversAndDataAreInUse) {
  test::TempDir d;
  const test::CommandResult r = run_command(std::string(ZANTREL_BIN) + " --headless --verbose --frames 2 --save-dir " + d.str());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("video driver dummy"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("our own rasteriser"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("audio driver"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("game data in "), std::string::npos) << r.out;
}

TEST(StateInstall, NoDisplayOrNoGameDataEndsWithStatusOneAndOneLine) {
  test::TempDir d;
  // This folder has scenes/ but no layouts in it, unlike "nowhere" below, which is never created.
  // Both must be reported as no game data.
  std::filesystem::create_directories(d.path / "empty" / "scenes");
  // Whole data folders but for one layout damaged or gone.
  for (const char* copy : {"broken", "no_title", "no_level"}) {
    // The recursive copy creates its target folder but not that folder's parents, so the parent
    // has to exist first.
    std::filesystem::create_directories(d.path / copy);
    std::filesystem::copy(std::string(ZANTREL_ASSET_DIR) + "/scenes", d.path / copy / "scenes",
                          std::filesystem::copy_options::recursive);
  }
  // Cut-off JSON: the file is present but cannot be parsed, which must be told apart from a file
  // that is gone.
  d.write("broken/scenes/room_logo.tmj", "{\"layers\": [");
  std::filesystem::remove(d.path / "no_title" / "scenes" / "room_title_screen.tmj");
  // The runs below last ten frames and name no scene, so this layout's absence has to be reported
  // without the level being asked for.
  std::filesystem::remove(d.path / "no_level" / "scenes" / "level_three.tmj");
  const std::string game = std::string(ZANTREL_BIN) + " --save-dir " + d.str();
  // The env text goes in front of the whole command, either as a call of env or as a plain
  // variable assignment. Both says and why must appear in the output: what to look at or use, and
  // the reason.
  struct Case {
    std::string env, args, says, why;
  } cases[] = {
      // A window with nothing to show it on: not an invisible game.
      {"env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY", "--frames 100000", "--headless",
       "DISPLAY and WAYLAND_DISPLAY are not set"},
      {"env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:9876", "--frames 100000", "--headless",
       "cannot connect to the X display :9876"},
      {"ZANTREL_ASSETS=" + d.file("nowhere"), "--headless --frames 10", d.file("nowhere") + "/scenes", "no game data"},
      {"ZANTREL_ASSETS=" + d.file("empty"), "--headless --frames 10", d.file("empty") + "/scenes", "no game data"},
      {"ZANTREL_ASSETS=" + d.file("broken"), "--headless --frames 10", d.file("broken") + "/scenes/room_logo.tmj",
       "damaged game data"},
      {"ZANTREL_ASSETS=" + d.file("no_title"), "--headless --frames 10",
       d.file("no_title") + "/scenes/room_title_screen.tmj", "missing game data"},
      {"ZANTREL_ASSETS=" + d.file("no_level"), "--headless --frames 10",
       d.file("no_level") + "/scenes/level_three.tmj", "missing game data"},
  };
  for (const auto& c : cases) {
    // A program that runs on instead of refusing is stopped after 20 seconds; timeout then exits
    // with 124, which fails the check for status 1.
    const test::CommandResult r = run_command(c.env + " timeout 20 " + game + " " + c.args);
    EXPECT_EQ(r.status, 1) << c.env << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.env << "\n" << r.out;
    EXPECT_NE(r.out.find(c.why), std::string::npos) << c.env << "\n" << r.out;
    EXPECT_EQ(lines(r.out), 1) << c.env << "\n" << r.out;
  }
}

// The steps depend on their order: install, check the files under the prefix, then rename the
// tree, after which the prefix no longer exists, and run the moved program.
TEST(StateInstall, AnInstalledTreeRunsFromAnotherFolder) {
  test::TempDir d;
  const std::string prefix = d.file("opt/zantrel");
  // Installs from the existing build folder, so the program and its data must have been built
  // before this test runs.
  test::CommandResult inst = run_command(std::string(ZANTREL_CMAKE) + " --install " + ZANTREL_BUILD_DIR + " --prefix " + prefix);
  ASSERT_EQ(inst.status, 0) << inst.out;
  for (const char* f : {"games/zantrel", "games/zantrel-level-check", "share/man/man6/zantrel.6.gz",
                        "share/man/man6/zantrel-level-check.6.gz", "share/doc/zantrel/changelog.gz",
                        "share/zantrel/scenes/level_one.tmj", "share/zantrel/scenes/room_title_screen.tmj",
                        "share/applications/com.zantrel.game.desktop", "share/metainfo/com.zantrel.game.metainfo.xml",
                        "share/icons/hicolor/48x48/apps/zantrel.png", "share/icons/hicolor/256x256/apps/zantrel.png",
                        "share/doc/zantrel/copyright", "share/zantrel/zantrel.tiled-project",
                        "share/zantrel/tiled/kinds.tsj", "share/zantrel/tiled/objecttypes.xml",
                        "share/zantrel/tiled/images/spike.png", "share/zantrel/tiled/images/walls_cyan.png",
                        "share/zantrel/fonts/DejaVuSans.ttf", "share/zantrel/fonts/DejaVuSans-Bold.ttf"})
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(prefix) / f)) << f;
  // Tiled finds every picture an installed layout names, relative to the layout.
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(prefix) / "share/zantrel/scenes")) {
    // An unreadable or damaged layout gives a discarded value, on which value() throws, so such a
    // file fails the test and isn't passed over.
    const auto j = nlohmann::json::parse(zt::read_file(f.path().string()).value_or(""), nullptr, false);
    for (const auto& ts : j.value("tilesets", nlohmann::json::array())) {
      // A tileset may name one picture for the whole set or one for each tile, so both places are
      // gathered.
      std::vector<std::string> images = {ts.value("image", "")};
      for (const auto& t : ts.value("tiles", nlohmann::json::array())) images.push_back(t.value("image", ""));
      for (const std::string& img : images) {
        // A missing name arrives as an empty string. Joined to the folder it would give the folder
        // itself, which is no regular file and would fail the check.
        if (!img.empty()) {
          EXPECT_TRUE(std::filesystem::is_regular_file(f.path().parent_path() / img)) << f.path().filename() << ": " << img;
        }
      }
    }
  }
  // Moved after installing, and started from a folder of its own: the data
  // is found beside the program, not in the source tree or the working folder.
  std::filesystem::rename(prefix, d.file("moved"));
  std::filesystem::create_directories(d.path / "elsewhere");
  // ZANTREL_ASSETS is removed from the environment because a value inherited from the caller could
  // point the program at other data and hide a failed search.
  const test::CommandResult r = run_command("cd " + d.file("elsewhere") + " && env -u ZANTREL_ASSETS " + d.file("moved") +
             "/games/zantrel --headless --verbose --frames 300 --scene level_one --save-dir " + d.file("save") +
             " --dump " + d.file("d.json"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("game data in " + d.file("moved") + "/share/zantrel"), std::string::npos) << r.out;
  auto dump = nlohmann::json::parse(d.read("d.json"), nullptr, false);
  EXPECT_EQ(dump.value("scene", ""), "level_one");
  // The scene name alone could come from an empty level; more than 100 entities show that the
  // layout was really loaded.
  EXPECT_GT(dump.value("entities", nlohmann::json::array()).size(), 100u);
}

// Fonts come from the folders in order; the condensed face, which Debian
// keeps out of fonts-dejavu-core, stands in with the bold face there.
TEST(StateInstall, FontsComeFromTheFoldersInOrderAndTheCondensedFaceHasAStandIn) {
  namespace fs = std::filesystem;
  const fs::path sys = system_font_dir();
  if (!fs::exists(sys / "DejaVuSans-Bold.ttf") || !fs::exists(sys / "DejaVuSansMono-Bold.ttf"))
    GTEST_SKIP() << "needs fonts-dejavu-core";
  test::TempDir d;
  for (const char* dir : {"bold_only", "bold_as_condensed", "mono_as_plain", "none"}) fs::create_directories(d.path / dir);
  fs::copy_file(sys / "DejaVuSans-Bold.ttf", d.path / "bold_only" / "DejaVuSans-Bold.ttf");
  fs::copy_file(sys / "DejaVuSans-Bold.ttf", d.path / "bold_as_condensed" / "DejaVuSansCondensed-Bold.ttf");
  fs::copy_file(sys / "DejaVuSansMono-Bold.ttf", d.path / "mono_as_plain" / "DejaVuSans.ttf");
  struct Measure {
    double width;
    bool bitmap;
  };
  // The folders are set before the bank is made, and each measurement gets a new bank, so one
  // case's bank isn't reused for the next.
  auto measure = [&](std::vector<std::string> dirs, const char* font) {
    set_font_dirs(std::move(dirs));
    FontBank bank("");
    // The narrow letters matter: a mono face gives each i the width of a capital, a proportional
    // face far less, so the two cannot easily measure the same.
    const double w = bank.width(font, "CREATE iiii");
    return Measure{w, bank.fallback()};
  };
  const Measure stand_in = measure({d.file("bold_only")}, "fnt_LC");
  const Measure renamed = measure({d.file("bold_as_condensed")}, "fnt_LC");
  const Measure bitmap = measure({d.file("none")}, "fnt_LC");
  const Measure data_first = measure({d.file("mono_as_plain"), sys.string()}, "fnt_text");
  const Measure system = measure({sys.string()}, "fnt_text");
  // The folder list outlives each bank, so it is pointed away from this test's temporary folders
  // before the checks.
  set_font_dirs({sys.string()});
  EXPECT_FALSE(stand_in.bitmap);
  EXPECT_FALSE(renamed.bitmap);
  EXPECT_EQ(stand_in.width, renamed.width);  // the bold face, at the condensed face's size
  EXPECT_TRUE(bitmap.bitmap);
  EXPECT_FALSE(data_first.bitmap);
  EXPECT_NE(data_first.width, system.width);  // the data folder's file won
}

// The names overlap on purpose: "LLVM" stands in both the llvmpipe and the Radeon string, and
// "Mesa" in both the software rasteriser's and the Intel one. Matching on either word alone would
// take a real GPU for an emulated one.
TEST(StateInstall, OnlyAGpuEmulatedInSoftwareHandsDrawingToOurRasteriser) {
  struct Case {
    const char* gl_renderer;
    bool emulated;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 Software Rasterizer", true},
      {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_gpu_emulation(c.gl_renderer), c.emulated) << c.gl_renderer;
}

}  // namespace
}  // namespace zt
