// The save area's file layer: atomic writes that nothing planted can
// redirect, reads that refuse what is not a plain file or is too large.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <filesystem>
#include <set>
#include "runtime/files.h"
#include "runtime/save_writer.h"
#include "test_support.h"

namespace zt {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const test::TempDir& d) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(d.path)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(RuntimeFiles, AtomicWriteReplacesTheFileAndLeavesNothingBeside) {
  test::TempDir d;
  ASSERT_TRUE(write_file_atomic(d.file("Save.ini"), "one"));
  ASSERT_TRUE(write_file_atomic(d.file("Save.ini"), "two"));
  EXPECT_EQ(d.read("Save.ini"), "two");
  EXPECT_EQ(names_in(d), std::vector<std::string>{"Save.ini"});
  // The player's permissions on the file survive a rewrite.
  ::chmod(d.file("Save.ini").c_str(), 0600);
  ASSERT_TRUE(write_file_atomic(d.file("Save.ini"), "three"));
  struct stat st {};
  ASSERT_EQ(::stat(d.file("Save.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RuntimeFiles, LinksPlantedInTheSaveAreaRedirectNothing) {
  test::TempDir d, elsewhere;
  elsewhere.write("victim", "precious");
  // Links under every name the old scheme would have used for its temporary file.
  for (const std::string& n : {"Save.ini.tmp" + std::to_string(::getpid()), std::string("Save.ini.tmp")})
    fs::create_symlink(elsewhere.file("victim"), d.file(n));
  ASSERT_TRUE(write_file_atomic(d.file("Save.ini"), "mine"));
  EXPECT_EQ(elsewhere.read("victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(d.file("Save.ini")));
  EXPECT_EQ(d.read("Save.ini"), "mine");

  // A target that is itself a link is refused, never silently replaced by a copy.
  fs::create_symlink(elsewhere.file("victim"), d.file("linked.ini"));
  EXPECT_FALSE(write_file_atomic(d.file("linked.ini"), "mine"));
  EXPECT_TRUE(fs::is_symlink(d.file("linked.ini")));
  EXPECT_EQ(elsewhere.read("victim"), "precious");
}

// The background writer: the newest buffer for a path is what the file
// holds, every path handed over is written, and a write that fails is
// returned by the wait and said on standard error once, not at every save.
TEST(RuntimeFiles, BackgroundWritesKeepTheNewestAndReportFailuresOnce) {
  test::TempDir d;
  const std::string bad = d.file("gone") + "/LC.QUORV";  // its folder does not exist
  std::vector<std::string> failed[2];
  testing::internal::CaptureStderr();
  {
    SaveWriter writer;
    for (int i = 0; i < 200; ++i) {
      writer.put(d.file("a.bin"), "a" + std::to_string(i) + std::string(4096, '.'));
      if (i % 50 == 0) writer.put(d.file("b.bin"), "b" + std::to_string(i));
    }
    writer.put(bad, "lost");
    failed[0] = writer.flush();
    EXPECT_EQ(d.read("a.bin"), "a199" + std::string(4096, '.'));
    EXPECT_EQ(d.read("b.bin"), "b150");
    EXPECT_EQ(names_in(d), (std::vector<std::string>{"a.bin", "b.bin"})) << "no temporary file is left";
    writer.put(bad, "lost again");
    failed[1] = writer.flush();
    EXPECT_TRUE(writer.flush().empty()) << "a failure is returned by one wait only";
    writer.put(d.file("a.bin"), "last");  // written before the writer goes
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(d.read("a.bin"), "last");
  for (const auto& f : failed) EXPECT_EQ(f, std::vector<std::string>{bad});
  EXPECT_EQ(said, "zantrel: could not save " + bad + "\n");
}

TEST(RuntimeFiles, StaleTemporaryFilesOfDeadRunsAreRemoved) {
  test::TempDir d, elsewhere;
  elsewhere.write("victim", "precious");
  // A child that exits gives a pid no run holds any more.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string stale = "Save.ini.zttmp-" + std::to_string(dead) + "-0123456789abcdef";
  const std::string live = "Save.ini.zttmp-1-0123456789abcdef";  // pid 1 always runs
  d.write(stale, "half a save");
  d.write(live, "being written");
  fs::create_symlink(elsewhere.file("victim"), d.file("LC.QUORV.zttmp-" + std::to_string(dead) + "-00000000000000ff"));
  d.write("player.zttmp-notapid-0123456789abcdef", "not ours");
  EXPECT_EQ(remove_stale_temp_files(d.str()), 2);
  EXPECT_EQ(names_in(d), (std::vector<std::string>{live, "player.zttmp-notapid-0123456789abcdef"}));
  EXPECT_EQ(elsewhere.read("victim"), "precious");

  // The game clears them when it sets up.
  d.write(stale, "half a save");
  test::TestWorld t;
  t.w.save_dir = d.str();
  GameSetup s;
  s.save_dir = d.str();
  std::string err;
  ASSERT_TRUE(setup_game(t.w, s, err)) << err;
  EXPECT_FALSE(fs::exists(d.file(stale)));
}

TEST(RuntimeFiles, ReadsRefuseWhatIsNotAPlainFileOrTooLarge) {
  test::TempDir d;
  d.write("small", "12345");
  ASSERT_EQ(::mkfifo(d.file("fifo").c_str(), 0600), 0);
  fs::create_directory(d.file("folder"));
  fs::create_symlink(d.file("small"), d.file("link"));
  struct Case {
    std::string path;
    size_t cap;
    const char* says;  // nullptr: reads
  } cases[] = {
      {d.file("small"), 5, nullptr},
      {d.file("link"), 5, nullptr},  // a link to a plain file reads through
      {d.file("small"), 4, "larger than 4"},
      {d.file("fifo"), 100, "not a regular file"},  // returns at once: no writer is waited for
      {d.file("folder"), 100, "not a regular file"},
      {"/dev/zero", 100, "not a regular file"},
      {d.file("missing"), 100, "No such file"},
  };
  for (const auto& c : cases) {
    std::string why;
    auto got = read_file(c.path, c.cap, &why);
    if (!c.says) {
      EXPECT_EQ(got.value_or("<none>"), "12345") << c.path;
    } else {
      EXPECT_FALSE(got) << c.path;
      EXPECT_NE(why.find(c.says), std::string::npos) << c.path << ": " << why;
    }
  }
}

TEST(RuntimeFiles, ProfileFileNamesAreOneToOneAndSafe) {
  const std::string long_a = std::string(64, 'a') + "1", long_b = std::string(64, 'a') + "2";
  const std::vector<std::string> names = {"a.b", "a/b", "a_b", "a b", ".", "", "_", "..", "\xc3\xa9",
                                          "\xc3\xa8", "\xe6\x97\xa5", "\xe6\x9c\xac", long_a, long_b,
                                          "CON", "_CON", "con", "COM5", "lpt9", "nul.txt", "ada byte", "adabyte"};
  std::set<std::string> stems;
  for (const std::string& n : names) {
    const std::string stem = profile_file_stem(n);
    EXPECT_TRUE(stems.insert(stem).second) << "'" << n << "' shares " << stem;
    EXPECT_TRUE(is_plain_file_name(stem + ".bin")) << stem;
    EXPECT_FALSE(is_reserved_device_name(stem)) << stem;
    EXPECT_LE(stem.size(), 64u + 17u) << stem;
    for (char c : stem)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '~' || c == ' ' || c == '.')
          << stem;
    EXPECT_NE(stem.front(), '.') << stem;
  }
  // A name that is a safe file name on Linux and Windows keeps <name>.bin as
  // it is; the others get the safe stem and hash.
  const std::string longest(64, 'b');
  for (const std::string& n : std::vector<std::string>{"ada", "ada_byte", "Player-1", "a_b", "Ann Lee", "a.b", "Dr. Who", "x ", longest})
    EXPECT_EQ(profile_file_stem(n), n) << n;
  for (const std::string& n : std::vector<std::string>{".hidden", "CON", "con.txt", "Nul ", "COM1 .x", "a/b", "a\\b", "a:b", "\xc3\xa9",
                              longest + "b", std::string("a\0b", 3)})
    EXPECT_NE(profile_file_stem(n).find('~'), std::string::npos) << n;
  // A name the earlier naming hashed keeps that stem as the one to resume from.
  EXPECT_EQ(earlier_profile_file_stem("Ann Lee").substr(0, 8), "Ann_Lee~");
  EXPECT_EQ(earlier_profile_file_stem("ada_byte"), "ada_byte");
  for (const char* r : {"COM5", "com9", "LPT4", "LPT0", "Aux", "NUL.bin"}) EXPECT_TRUE(is_reserved_device_name(r)) << r;
  for (const char* r : {"COM", "COM10", "CONSOLE", "LPTX"}) EXPECT_FALSE(is_reserved_device_name(r)) << r;
}

}  // namespace
}  // namespace zt
