// Every file of the fuzzing corpus (our seeds and each fault the fuzzers
// found) goes through its loader in the normal test run too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "runtime/files.h"
#include "runtime/ini.h"
#include "runtime/input.h"
#include "runtime/scene.h"
#include "test_support.h"

namespace zt {
namespace {

// Runs corpus files and hand-made cases through the ini, input script, scene and snapshot loaders,
// and checks that each input either loads or is refused with a reason. `corpus` supplies a
// folder's files as name and content pairs, the name serving only to label failures. It fails the
// calling test when a folder is empty, since a loop over nothing would otherwise pass. The later
// tests go past parsing: they run the game's command line, step worlds on what was loaded, and
// compare snapshots to show that a refused one left no trace.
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
    // Only our own output has to be stable: the first pass may lay a foreign file out differently,
    // so `once` is compared, not `text`.
    EXPECT_EQ(IniFile::parse(once).serialise(), once) << name;
  }
  IniFile f;
  // Line breaks must not survive into the file, or this value would open a section `[evil]` and
  // add a key. Without them it reads back as one line in one section.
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

TEST(RuntimeLoaders, InputScriptsRefuseOverflowAndQuoteOnlyPrintableText) {
  struct Case {
    std::string text, says;
  } cases[] = {
      {"5 press up\n+9223372036854775807 tap up\n", "line 2: frame '+9223372036854775807' is too large"},
      {"+9223372036854775807 tap up\n+1 tap up\n", "line 2: frame '+1' is too large"},
      {"5 tap up\n3 tap up\n", "goes back in time"},
      {std::string("1 tap a\0b\x1b[2J\n", sizeof "1 tap a\0b\x1b[2J\n" - 1), "unknown key 'a\\x00b\\x1b[2J'"},
      {"1 press " + std::string(5000, 'k') + "\n", "..."},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(parse_input_script(c.text, err)) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    for (char ch : err) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "a raw byte in: " << err;
    // The key of 5000 letters must be cut short in the message, not quoted whole.
    EXPECT_LT(err.size(), 200u);
  }
}

// Key names take any letter case; an unknown one is refused with the list of
// the names there are, by the parser and by the game's command line.
TEST(RuntimeLoaders, KeyNamesTakeAnyCaseAndAnUnknownOneListsTheKnown) {
  struct Case { const char* name; Key key; };
  const Case cases[] = {{"Enter", K_ENTER}, {"ENTER", K_ENTER}, {"enter", K_ENTER}, {"F5", K_F5},
                        {"Space", K_SPACE}, {"A", K_A}, {"BackSpace", K_BACKSPACE}, {"7", K_7}};
  for (const Case& c : cases) {
    std::string err;
    auto s = parse_input_script(std::string("3 tap ") + c.name + "\n", err);
    ASSERT_TRUE(s) << c.name << ": " << err;
    ASSERT_EQ(s->events.size(), 1u);
    EXPECT_EQ(s->events[0].key, c.key) << c.name;
  }
  std::string err;
  EXPECT_FALSE(parse_input_script("3 tap Entr\n", err));
  for (const char* known : {"'Entr'", "a to z", "0 to 9", "enter", "escape", "backspace", "f12"})
    EXPECT_NE(err.find(known), std::string::npos) << known << " in: " << err;

  test::TempDir dir;
  dir.write("good.txt", "1 press Enter\n2 release ENTER\n");
  dir.write("bad.txt", "1 press Entr\n");
  // `--frames 3` makes the run end by itself, after frames 0 to 2 have covered both events of the
  // good script.
  const std::string run = std::string(ZANTREL_BIN) + " --headless --frames 3 --save-dir " + dir.str() + " --input ";
  EXPECT_EQ(std::system((run + dir.file("good.txt") + " > " + dir.file("out.txt") + " 2>&1").c_str()), 0)
      << dir.read("out.txt");
  const int rc = std::system((run + dir.file("bad.txt") + " > " + dir.file("out.txt") + " 2>&1").c_str());
  // `system` returns a wait status, not the exit code. Checking WIFEXITED first tells a refusal
  // with code 2 from a death by signal.
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << dir.read("out.txt");
  EXPECT_NE(dir.read("out.txt").find("backspace"), std::string::npos) << dir.read("out.txt");
}

TEST(RuntimeLoaders, ManyTapsInOneFrameAllReleaseInTheNext) {
  test::TestWorld t;
  t.add_empty_scene("taps");
  t.start("taps");
  std::string text;
  // Odd `i` taps and even `i` clicks, so frame 0 gets 100,000 of each, which must act as one held
  // key and one held button.
  for (int i = 0; i < 200000; ++i) text += i % 2 ? "0 tap up\n" : "0 click 10 10\n";
  text += "1 tap down\n";
  t.script(text);
  t.w.step();
  EXPECT_TRUE(t.w.key_held(K_UP));
  EXPECT_TRUE(t.w.mouse_held());
  // A tap or click lets go one frame after its press: frame 1 releases everything from frame 0 and
  // presses down, which frame 2 releases.
  t.w.step();
  EXPECT_TRUE(t.w.key_released(K_UP));
  EXPECT_TRUE(t.w.mouse_released());
  EXPECT_TRUE(t.w.key_held(K_DOWN));
  t.w.step();
  EXPECT_FALSE(t.w.key_held(K_DOWN));
}

// The snapshot file's trailing checksum made right for its payload, so a
// file the fuzzer found (it runs with the checksum off) reaches the parser.
std::string with_checksum(std::string bytes) {
  // 16 bytes of header and 8 of checksum surround the payload, whose length stands at offset 8. A
  // 124-byte file must therefore state 100, and its checksum starts at 116. Files that don't fit
  // this go back unchanged, for the loader to judge.
  if (bytes.size() < 24) return bytes;
  uint64_t len = 0;
  std::memcpy(&len, bytes.data() + 8, 8);
  if (len != bytes.size() - 24) return bytes;
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 16; i < 16 + len; ++i) {
    // The cast matters: a signed char of 0x80 or more would be sign-extended and disturb the high
    // bits of the hash.
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 1099511628211ull;
  }
  std::memcpy(bytes.data() + 16 + len, &h, 8);
  return bytes;
}

TEST(RuntimeLoaders, GameCorpusLoadsIntoTheRealKindsPlaysAndDraws) {
  for (const auto& [name, bytes] : corpus("game")) {
    test::TestWorld t;
    t.start("room_start");
    const std::string body = bytes.substr(1);
    // The first byte picks the loader and is not part of the data: `S` means a snapshot, anything
    // else a scene.
    if (bytes[0] == 'S') {
      std::string err;
      if (!t.w.restore_snapshot_bytes(with_checksum(body), &err)) {
        EXPECT_FALSE(err.empty()) << name;
        continue;
      }
    } else {
      std::string err;
      auto def = parse_tiled_scene(body, "fuzz_scene", err);
      if (!def) continue;
      def->name = "fuzz_scene";
      t.w.add_scene(std::move(*def));
      t.start("fuzz_scene");
    }
    t.script("1 press right\n3 click 320 240\n5 tap up\n6 release right\n7 tap enter\n8 tap a\n");
    for (int i = 0; i < 12; ++i) {
      t.w.step();
      t.w.draw_frame();
    }
    std::string err;
    // Whatever state the file and the input led to, the world's own snapshot of it must load.
    EXPECT_TRUE(t.w.restore_snapshot_bytes(t.w.snapshot_bytes(), &err)) << name << ": " << err;
  }
}

TEST(RuntimeLoaders, CorruptSnapshotsAreRefusedWithoutChangingTheWorld) {
  test::TestWorld t;
  t.add_empty_scene("snap_room");
  t.start("snap_room");
  std::string before = t.w.snapshot_bytes();
  for (const auto& [name, bytes] : corpus("snapshot")) {
    std::string err;
    // These bytes go in with the checksum they came with, unlike the game corpus.
    if (!t.w.restore_snapshot_bytes(bytes, &err)) {
      EXPECT_FALSE(err.empty()) << name;
      // Comparing whole snapshots shows a change to any saved field, such as one left by a load
      // that failed halfway.
      EXPECT_EQ(t.w.snapshot_bytes(), before) << name;
    }
  }
}

}  // namespace
}  // namespace zt
