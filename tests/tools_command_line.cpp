// Every developer tool prints its usage on --help and refuses an option it
// does not know with status 2, touching nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "test_support.h"

namespace zt {
namespace {

int run(const std::string& cmd) {
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(ToolsCommandLine, HelpPrintsUsageAndUnknownOptionsEndWithTwo) {
  const std::filesystem::path bin = std::filesystem::path(ZANTREL_BIN).parent_path();
  for (const char* tool : {"asset_preview", "flash_check", "gallery", "hazard_colours", "level_check", "platform_showcase",
                           "soak", "sound_levels"}) {
    SCOPED_TRACE(tool);
    test::TempDir dir;  // the working folder: nothing may appear in it
    const std::string exe = (bin / tool).string();
    ASSERT_TRUE(std::filesystem::exists(exe));
    const std::string in_dir = "cd " + dir.str() + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + exe;
    EXPECT_EQ(run(in_dir + " --help > out.txt 2>&1"), 0);
    EXPECT_NE(dir.read("out.txt").find("usage"), std::string::npos) << dir.read("out.txt");
    EXPECT_EQ(run(in_dir + " --no-such-option > err.txt 2>&1"), 2) << dir.read("err.txt");
    EXPECT_NE(dir.read("err.txt").find("--no-such-option"), std::string::npos) << dir.read("err.txt");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) entries += e.path().filename() != "out.txt" &&
                                                                                e.path().filename() != "err.txt";
    EXPECT_EQ(entries, 0) << "it wrote files";
  }
}

}  // namespace
}  // namespace zt
