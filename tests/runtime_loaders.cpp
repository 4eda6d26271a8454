// Every file of the fuzzing corpus (our seeds and each fault the fuzzers
// found) goes through its loader in the normal test run too.
#include <gtest/gtest.h>
#include <filesystem>
#include "runtime/files.h"
#include "runtime/ini.h"
#include "runtime/input.h"
#include "runtime/scene.h"
#include "test_support.h"

namespace zt {
namespace {

std::vector<std::pair<std::string, std::string>> corpus(const std::string& which) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& f : std::filesystem::directory_iterator(test::test_dir() + "/fuzz_corpus/" + which))
    out.emplace_back(f.path().filename().string(), read_file(f.path().string()).value_or(""));
  EXPECT_FALSE(out.empty()) << which;
  return out;
}

TEST(RuntimeLoaders, IniFilesReadTheSameAfterWeWriteThem) {
  for (const auto& [name, text] : corpus("ini")) {
    IniFile a = IniFile::parse(text);
    std::string once = a.serialise();
    EXPECT_EQ(IniFile::parse(once).serialise(), once) << name;
  }
  IniFile f;
  f.write_text("Unlocked", "Level Two:", "a\r\n[evil]\nkey=1");
  IniFile back = IniFile::parse(f.serialise());
  EXPECT_EQ(back.sections().size(), 1u);
  EXPECT_EQ(back.read_text("Unlocked", "Level Two:", ""), "a[evil]key=1");
}

TEST(RuntimeLoaders, InputScriptsAndScenesLoadOrSayWhy) {
  for (const auto& [name, text] : corpus("input")) {
    std::string err;
    auto s = parse_input_script(text, err);
    EXPECT_TRUE(s || !err.empty()) << name;
  }
  for (const auto& [name, text] : corpus("scene")) {
    std::string err;
    auto d = parse_tiled_scene(text, "x", err);
    EXPECT_TRUE(d || !err.empty()) << name;
  }
}

TEST(RuntimeLoaders, CorruptSnapshotsAreRefusedWithoutChangingTheWorld) {
  test::TestWorld t;
  t.add_empty_scene("snap_room");
  t.start("snap_room");
  std::string before = t.w.snapshot_bytes();
  for (const auto& [name, bytes] : corpus("snapshot")) {
    std::string err;
    if (!t.w.restore_snapshot_bytes(bytes, &err)) {
      EXPECT_FALSE(err.empty()) << name;
      EXPECT_EQ(t.w.snapshot_bytes(), before) << name;
    }
  }
}

}  // namespace
}  // namespace zt
