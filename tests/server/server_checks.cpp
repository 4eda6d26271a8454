// The proof check's child process: it runs in a scratch folder of its own
// (removed after), sees none of the server's environment or open files, is
// stopped at its time limit, its output capped; and the server's queue of
// checks refuses work beyond its length instead of growing.
#include <fcntl.h>
#include <sys/stat.h>
#include <future>
#include "proof_check.h"
#include "server_support.h"

namespace zt::server_test {
namespace {

// A stand-in for the game: a shell script with the check's command line.
std::string fake_game(const test::TempDir& dir, const std::string& name, const std::string& body) {
  dir.write(name, "#!/bin/sh\n" + body + "\n");
  chmod(dir.file(name).c_str(), 0700);
  return dir.file(name);
}

TEST(ProofCheck, TheChildSeesOnlyItsScratchFolderAndIsRemovedAfter) {
  test::TempDir dir, scratch, data;
  data.write("levels.db", "the server's own");
  setenv("ZANTREL_SERVER_SECRET", "hunter2", 1);
  const int fd = open(dir.file("held.txt").c_str(), O_CREAT | O_WRONLY, 0600);  // inherited unless closed
  ASSERT_GE(fd, 3);
  const std::string game = fake_game(dir, "snoop",
                                     "ls level.tmj >/dev/null || exit 3\n"
                                     "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && f=open || f=closed\n"
                                     "cat " + data.file("levels.db") + " >/dev/null 2>&1 && d=seen || d=hidden\n"
                                     "echo \"zantrel: refused level.tmj: $PWD ${ZANTREL_SERVER_SECRET:-none} $f $d $*\"\n"
                                     "exit 1");
  zs::CheckLimits limits;
  limits.hidden = {data.str()};
  const zs::ProofChecker checker(game, scratch.str(), limits);
  const zs::CheckResult r = checker.check("{}");
  close(fd);
  unsetenv("ZANTREL_SERVER_SECRET");
  EXPECT_EQ(r.kind, zs::CheckResult::Refused) << r.reason;
  EXPECT_EQ(r.reason.rfind(scratch.str() + "/check-", 0), 0u) << r.reason;
  // The data folder is covered where the machine has user namespaces (this one says which).
  const std::string data_seen = zs::ProofChecker::isolation_available() ? "hidden" : "seen";
  EXPECT_NE(r.reason.find(" none closed " + data_seen + " --check-level level.tmj"), std::string::npos)
      << r.reason;
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path)) << "the scratch folder goes with the check";
}

TEST(ProofCheck, LimitsStopAChildThatRunsOnOrFloodsItsOutput) {
  test::TempDir dir, scratch;
  zs::CheckLimits limits;
  limits.cpu_seconds = 1;
  limits.wall_seconds = 2;
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"spins", "while :; do :; done"},
      {"sleeps", "sleep 30"},
      {"floods", "while :; do echo xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; done"},
  };
  for (const Case& k : cases) {
    const zs::ProofChecker checker(fake_game(dir, k.what, k.body), scratch.str(), limits);
    const auto t0 = std::chrono::steady_clock::now();
    const zs::CheckResult r = checker.check("{}");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.kind, zs::CheckResult::Refused) << k.what << ": " << r.reason;
    EXPECT_LT(s, 4.0) << k.what;
    EXPECT_LE(r.reason.size(), 300u) << k.what;
  }
  // The game's own answers are read as it gives them.
  const zs::CheckResult held = zs::read_check_output(0, false, 0, "ok: proof holds: goal in 155 frames (3.10 s), 2 deaths\n");
  EXPECT_EQ(held.kind, zs::CheckResult::Held);
  EXPECT_EQ(held.frames, 155);
  EXPECT_EQ(held.deaths, 2);
  EXPECT_EQ(zs::read_check_output(1, false, 0, "refused: has no goal\n").reason, "has no goal");
  EXPECT_EQ(zs::read_check_output(0, false, 0, "nothing said\n").kind, zs::CheckResult::Failed);
  EXPECT_EQ(zs::read_check_output(3, false, 0, "zantrel: no game data in /x\n").kind, zs::CheckResult::Failed)
      << "the server's fault, not the upload's";
}

TEST(CheckQueue, WorkBeyondTheQueuesLengthIsRefusedAtOnce) {
  test::TempDir dir, data;
  const std::string slow = fake_game(dir, "slow", "sleep 1; echo 'zantrel: refused level.tmj: slow'; exit 1");
  ServerProcess server({"--data", data.str(), "--game", slow, "--workers", "1", "--queue", "1", "--no-rate-limits"});
  std::vector<std::future<std::pair<int, std::string>>> answers;
  for (int i = 0; i < 4; ++i)
    answers.push_back(std::async(std::launch::async, [&, i] {
      auto r = server.client().Post("/api/levels", player(key_of(i)), "{}", "application/json");
      return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
    }));
  int checked = 0, full = 0;
  for (auto& a : answers) {
    const auto [status, body] = a.get();
    checked += status == 422;
    if (status == 503) {
      ++full;
      EXPECT_NE(body.find("queue is full"), std::string::npos) << body;
    }
  }
  EXPECT_EQ(checked + full, 4);
  EXPECT_LE(checked, 2) << "one check running and one waiting at most";
  EXPECT_GE(full, 2);
}

}  // namespace
}  // namespace zt::server_test
