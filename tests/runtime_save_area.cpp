// The save area: no folder link is followed at any depth, create-only
// writes hold under races, killed writes and scratch data leave nothing
// behind, damaged files keep distinct copies, failed saves are said once on
// standard error and on the screen, and one game at a time uses a save area.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>
#include "runtime/files.h"
#include "runtime/save_area.h"
#include "state/game.h"
#include "state/save_files.h"
#include "test_support.h"

namespace zt {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

long lines_in(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

// A pid no run holds any more: a child that has exited.
pid_t dead_pid() {
  pid_t p = fork();
  if (p == 0) _exit(0);
  waitpid(p, nullptr, 0);
  return p;
}

// Each folder the game writes in, swapped for a link to a folder outside:
// nothing is written through it, the refusal is one line, and the save area
// goes on working beside it.
TEST(SaveArea, AFolderLinkIsNeverFollowedAtAnyDepth) {
  struct Case {
    const char* link;   // the folder made a link
    const char* write;  // what the game writes through it
  } cases[] = {
      {"records", save_files::kTimes},
      {"records/level_one", "records/level_one/best.run"},
      {"records/editor", "records/editor/slot1.tmj"},
      {"levels", "levels/slot1.tmj"},
      {"exports", "exports/level.tmj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    test::TempDir save, outside;
    fs::create_directories(save.path / c.link);
    fs::remove(save.path / c.link);
    fs::create_symlink(outside.path, save.path / c.link);
    SaveReport report;
    const SaveArea area(save.str(), &report);
    testing::internal::CaptureStderr();
    EXPECT_EQ(area.write(c.write, "x"), SaveStatus::Refused);
    EXPECT_EQ(area.write_new(c.write, "x"), SaveStatus::Refused);
    EXPECT_FALSE(area.read(c.write, 100));
    EXPECT_FALSE(area.make_folder(c.link));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(names_in(outside.path).empty()) << "written through the link";
    EXPECT_EQ(lines_in(said), 1) << said;
    EXPECT_NE(said.find(save.str() + "/" + c.link + ": it is a link"), std::string::npos) << said;
    const auto notices = report.take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.link), std::string::npos) << notices[0];
    // Beside it the area still takes its files.
    EXPECT_EQ(area.write(save_files::kSave, "[a]\n"), SaveStatus::Ok);
    EXPECT_EQ(save.read("Save.ini"), "[a]\n");
  }
  // A plain file where a folder should be is refused the same way.
  test::TempDir save;
  save.write("records", "not a folder");
  SaveReport report;
  testing::internal::CaptureStderr();
  EXPECT_EQ(SaveArea(save.str(), &report).write(save_files::kTimes, "x"), SaveStatus::Refused);
  EXPECT_EQ(SaveArea(save.str(), &report).write(save_files::kTimes, "y"), SaveStatus::Refused);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines_in(said), 1) << "said once a run: " << said;
  EXPECT_NE(said.find("records: it is not a folder"), std::string::npos) << said;
  EXPECT_EQ(save.read("records"), "not a folder");
}

// Writers racing for one name: exactly one wins and what it wrote stays; the
// numbered claim gives each writer a number of its own.
TEST(SaveArea, CreateOnlyWritesAndNumberedClaimsHoldUnderRaces) {
  test::TempDir save;
  const SaveArea area(save.str());
  constexpr int kWriters = 20;
  std::vector<SaveStatus> got(kWriters);
  std::vector<int> slot(kWriters);
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i)
    threads.emplace_back([&, i] {
      got[i] = area.write_new("exports/level.tmj", "writer " + std::to_string(i));
      slot[i] = area.write_numbered("levels", "slot", ".tmj", 1, kWriters, "level " + std::to_string(i));
    });
  for (auto& t : threads) t.join();
  int winners = 0;
  for (int i = 0; i < kWriters; ++i) {
    if (got[i] == SaveStatus::Ok) {
      ++winners;
      EXPECT_EQ(save.read("exports/level.tmj"), "writer " + std::to_string(i));
    } else {
      EXPECT_EQ(got[i], SaveStatus::Exists);
    }
  }
  EXPECT_EQ(winners, 1);
  std::set<int> slots(slot.begin(), slot.end());
  EXPECT_EQ(slots.size(), static_cast<size_t>(kWriters)) << "two writers shared a slot";
  EXPECT_EQ(*slots.begin(), 1);
  for (int i = 0; i < kWriters; ++i)
    EXPECT_EQ(save.read("levels/slot" + std::to_string(slot[i]) + ".tmj"), "level " + std::to_string(i));
  EXPECT_EQ(area.write_numbered("levels", "slot", ".tmj", 1, kWriters, "one too many"), 0);

  // Outside the save area: an export target is never replaced, and the
  // temporaries of killed exports beside it go.
  test::TempDir out;
  const std::string stale = "mine.tmj.zttmp-" + std::to_string(dead_pid()) + "-0123456789abcdef";
  out.write(stale, "half an export");
  out.write("other.zttmp-1-0123456789abcdef", "not beside this target");
  EXPECT_EQ(write_new_file(out.file("mine.tmj"), "level"), SaveStatus::Ok);
  EXPECT_EQ(write_new_file(out.file("mine.tmj"), "another"), SaveStatus::Exists);
  EXPECT_EQ(out.read("mine.tmj"), "level");
  EXPECT_EQ(names_in(out.path), (std::vector<std::string>{"mine.tmj", "other.zttmp-1-0123456789abcdef"}));
}

// A file made at an export's target while the export is being written (the
// moment its temporary file appears) is never replaced: the export finds it
// there and says so.
TEST(SaveArea, AFileMadeAtTheTargetWhileItIsWrittenIsNeverReplaced) {
  test::TempDir out;
  const std::string target = out.file("mine.tmj");
  const std::string big(8u << 20, 'x');  // long enough to write that the plant lands first
  int planted = 0;
  for (int trial = 0; trial < 5; ++trial) {
    fs::remove(target);
    std::atomic<bool> done{false}, made{false};
    std::thread watcher([&] {
      while (!done) {
        for (const auto& e : fs::directory_iterator(out.path))
          if (e.path().filename().string().rfind("mine.tmj.zttmp-", 0) == 0) {
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
              made = ::write(fd, "planted", 7) == 7;
              ::close(fd);
            }
            return;
          }
      }
    });
    std::string why;
    const SaveStatus st = write_new_file(target, big, &why);
    done = true;
    watcher.join();
    if (!made) continue;
    ++planted;
    EXPECT_EQ(st, SaveStatus::Exists) << why;
    EXPECT_EQ(read_file(target).value_or(""), "planted");
  }
  if (planted == 0) GTEST_SKIP() << "the export was always written before the file could be planted";
  EXPECT_EQ(names_in(out.path), std::vector<std::string>{"mine.tmj"}) << "no temporary file is left";
}

// Killed writes in every folder of the area and the scratch folders of
// killed runs go at the next start; those of runs still alive stay, and
// nothing is removed through a link.
TEST(SaveArea, StartCleansEveryFolderAndTheScratchOfRunsThatAreGone) {
  test::TempDir save, outside;
  const std::string dead = std::to_string(dead_pid());
  const std::string stale = ".zttmp-" + dead + "-0123456789abcdef", live = ".zttmp-1-0123456789abcdef";
  for (const char* dir : {"", "records/", "records/level_one/", "records/editor/", "levels/", "exports/"}) {
    fs::create_directories(save.path / dir);
    save.write(std::string(dir) + "f" + stale, "half");
    save.write(std::string(dir) + "f" + live, "being written");
  }
  fs::create_directories(save.path / "scratch" / (dead + "-00000000000000aa") / "records");
  save.write("scratch/" + dead + "-00000000000000aa/records/times.ini", "a killed check's");
  fs::create_directories(save.path / "scratch" / "1-00000000000000bb");
  outside.write("g" + stale, "not the game's to clean");
  fs::create_symlink(outside.path, save.path / "records" / "level_two");

  {
    // The game's own start-up.
    World w;
    GameSetup setup;
    setup.save_dir = save.str();
    std::string err;
    ASSERT_TRUE(setup_game(w, setup, err)) << err;
  }
  for (const char* dir : {"", "records/", "records/level_one/", "records/editor/", "levels/", "exports/"}) {
    SCOPED_TRACE(dir);
    EXPECT_FALSE(fs::exists(save.path / (std::string(dir) + "f" + stale)));
    EXPECT_TRUE(fs::exists(save.path / (std::string(dir) + "f" + live)));
  }
  EXPECT_EQ(names_in(save.path / "scratch"), std::vector<std::string>{"1-00000000000000bb"});
  EXPECT_EQ(outside.read("g" + stale), "not the game's to clean");

  // A scratch folder of this run goes with its owner.
  std::string made;
  {
    ScratchFolder s(save.str());
    made = s.path();
    EXPECT_EQ(made.rfind(save.str() + "/scratch/", 0), 0u) << made;
    std::ofstream(made + "/x") << "y";
  }
  EXPECT_FALSE(fs::exists(made));
}

// Each distinct damaged content set aside gets a copy of its own; the same
// content is not kept twice.
TEST(SaveArea, DamagedFilesKeepDistinctNumberedCopies) {
  test::TempDir save;
  const SaveArea area(save.str());
  for (const char* text : {"damaged 1", "damaged 2", "damaged 2", "damaged 3"}) {
    ASSERT_EQ(area.write("records/level_one/best.run", text), SaveStatus::Ok);
    area.set_aside_damaged("records/level_one/best.run");
    EXPECT_FALSE(area.exists("records/level_one/best.run"));
  }
  EXPECT_EQ(names_in(save.path / "records" / "level_one"),
            (std::vector<std::string>{"best.run.damaged", "best.run.damaged.2", "best.run.damaged.3"}));
  EXPECT_EQ(save.read("records/level_one/best.run.damaged"), "damaged 1");
  EXPECT_EQ(save.read("records/level_one/best.run.damaged.2"), "damaged 2");
  EXPECT_EQ(save.read("records/level_one/best.run.damaged.3"), "damaged 3");
}

// A save that fails (a file in the way the game will not write over, a
// background save the disk refuses) is said once on standard error and once
// on the screen, and the game goes on.
TEST(SaveArea, AFailedSaveIsSaidOnceOnStandardErrorAndOnTheScreen) {
  test::TestWorld t;
  t.w.goto_scene("room_title_screen");
  t.run(2);
  fs::create_directories(t.save.path / save_files::kSave);  // a folder where Save.ini goes
  t.w.set_background_save_write([](const std::string&, std::string_view) { return false; });
  auto shown = [&] {
    std::string all;
    t.w.draw_frame();
    for (const DrawList* l : {&t.w.scene_draw_list(), &t.w.overlay_draw_list()})
      for (const DrawCmd& d : l->cmds)
        if (d.type == DrawCmd::Text) all += d.text + "\n";
    return all;
  };
  testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    IniHandle save(t.w, save_files::kSave);
    save.write_text("Coins", "Coins One", "1");
    EXPECT_FALSE(save.close());
  }
  const std::string first = shown();
  EXPECT_NE(first.find("Could not save Save.ini: it is a folder"), std::string::npos) << first;
  t.run(250);
  EXPECT_EQ(shown().find("Could not save"), std::string::npos) << "the notice goes after a few seconds";
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(t.w.save_snapshot_in_background("ada.bin"));
    EXPECT_FALSE(t.w.finish_background_saves());
  }
  const std::string second = shown();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(second.find("Could not save ada.bin"), std::string::npos) << second;
  EXPECT_EQ(lines_in(said), 2) << said;
  EXPECT_NE(said.find("could not save " + t.save.str() + "/Save.ini: it is a folder"), std::string::npos) << said;
  EXPECT_NE(said.find("could not save " + t.save.str() + "/ada.bin"), std::string::npos) << said;
  t.run(250);
  EXPECT_EQ(shown().find("Could not save"), std::string::npos) << "each said once a run";
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");
}

// One game a save area: a second one ends at once with one line and status
// 1; a game killed outright leaves nothing that stops the next.
TEST(SaveArea, ASecondGameOnTheSaveAreaIsRefusedAndAKilledOneLeavesItFree) {
  test::TempDir save;
  const std::string game = std::string(ZANTREL_BIN) + " --headless --save-dir " + save.str();
  const pid_t first = fork();
  if (first == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + game + " --frames 100000000 >/dev/null 2>&1").c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(first, 0);
  // Until the first holds the lock: it writes its pid into the lock file.
  const std::string lock = save.file(std::string(kLockFile));
  for (int i = 0; i < 500 && read_file(lock).value_or("") != std::to_string(first) + "\n"; ++i) usleep(10000);
  ASSERT_EQ(read_file(lock).value_or(""), std::to_string(first) + "\n");
  const test::CommandResult second = test::run_command(game + " --frames 5");
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_EQ(lines_in(second.out), 1) << second.out;
  EXPECT_NE(second.out.find("another game is using the save area " + save.str() + " (process " +
                            std::to_string(first) + ")"),
            std::string::npos)
      << second.out;
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  const test::CommandResult third = test::run_command(game + " --frames 5");
  EXPECT_EQ(third.status, 0) << third.out;
}

}  // namespace
}  // namespace zt
