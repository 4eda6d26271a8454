// Speedrun timing: splits of the journey, the best split of each level, the
// split log, and the LiveSplit Server client, followed by a stand-in server
// on the loopback that records every line it receives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sstream>
#include <thread>
#include "progression/runs.h"
#include "progression/speedrun.h"
#include "test_support.h"

namespace zt {
namespace {

TEST(Speedrun, HostAndPortAreReadStrictly) {
  struct Case {
    const char* text;
    bool ok;
    int port;
  };
  // Ports 1 and 65535 are the ends of the accepted range, with 0 and 70000 just outside it.
  // "host:12ab" must not pass as port 12, and the last row has a good port, so it is the host that
  // gets it refused.
  const Case cases[] = {{"127.0.0.1:16834", true, 16834}, {"localhost:1", true, 1}, {"timer-pc.lan:65535", true, 65535},
                        {"localhost", false, 0},         {":16834", false, 0},    {"host:0", false, 0},
                        {"host:70000", false, 0},        {"host:12ab", false, 0}, {"a;rm -rf:80", false, 0}};
  for (const Case& c : cases) {
    const auto hp = parse_host_port(c.text);
    EXPECT_EQ(hp.has_value(), c.ok) << c.text;
    // The port is compared only after a successful parse; the 0 in the refused rows is filler.
    if (hp) {
      EXPECT_EQ(hp->port, c.port) << c.text;
    }
  }
  EXPECT_EQ(livesplit_time(22.5), "0:00:22.500");
  // 3723.0456 s is 3600 + 120 + 3.0456, so 1:02:03, and the milliseconds round to .046 where
  // cutting off would give .045.
  EXPECT_EQ(livesplit_time(3723.0456), "1:02:03.046");
}

// A stand-in LiveSplit Server: takes one connection and keeps its lines.
struct StandIn {
  // A port still at 0 after construction means the listener could not be set up.
  int listener = -1, port = 0;
  std::string received;
  std::thread th;
  StandIn() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back below.
    a.sin_port = 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0) return;
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    th = std::thread([this] {
      const int c = ::accept(listener, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      // TCP delivers bytes, not lines, so a chunk may end mid-line; the chunks are joined as they
      // come and split later in lines(). The loop ends when the client closes or recv fails.
      for (ssize_t n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;) received.append(buf, static_cast<size_t>(n));
      ::close(c);
    });
  }
  ~StandIn() {
    // The shutdown wakes a thread still waiting in accept, so the join below can return even if no
    // client ever came.
    if (listener >= 0) ::shutdown(listener, SHUT_RDWR), ::close(listener);
    if (th.joinable()) th.join();
  }
  std::vector<std::string> lines() {
    // Waits until the client has closed its connection. The thread is then finished, so `received`
    // can be read without a lock.
    if (th.joinable()) th.join();
    std::vector<std::string> out;
    std::istringstream in(received);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
};

// The journey's replay (start-up to level one's goal) with LiveSplit
// followed: the timer starts, splits once, at the game time the records give
// the level; the best split and the split log are kept.
TEST(Speedrun, LiveSplitFollowsTheJourneyWithTheRecordsTime) {
  StandIn server;
  ASSERT_GT(server.port, 0);
  test::TempDir save;
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 4200 --save-dir " + save.str() +
                          " --livesplit 127.0.0.1:" + std::to_string(server.port) + " --input " + test::test_dir() +
                          "/replays/levels_journey.txt > " + save.file("out.txt") + " 2>&1";
  // Returns only once the game has exited and its socket is closed, which lets lines() finish its
  // join.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << save.read("out.txt");
  const std::vector<std::string> lines = server.lines();
  for (const std::string& l : lines) std::printf("livesplit: %s\n", l.c_str());
  // Three opening lines, one setgametime and one split make five; the fixed indexes below rely on
  // this.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "initgametime");
  EXPECT_EQ(lines[1], "starttimer");
  EXPECT_EQ(lines[2], "pausegametime");
  const auto times = load_best_times(save.str());
  ASSERT_TRUE(times.count("level_one"));
  const BestTime t = times.at("level_one");
  // Seconds are frames over rate (1000 frames at 50 give 20 s, "0:00:20.000"), put through
  // livesplit_time so that the texts can be compared exactly.
  const std::string records_time = livesplit_time(static_cast<double>(t.frames) / t.frame_rate);
  int splits = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "split") continue;
    ++splits;
    // Keeps the unsigned i - 1 below from wrapping round.
    ASSERT_GT(i, 0u);
    EXPECT_EQ(lines[i - 1], "setgametime " + records_time);
  }
  EXPECT_EQ(splits, 1) << "one level in the journey's replay";
  for (const std::string& l : lines) {
    const bool known = l == "initgametime" || l == "starttimer" || l == "pausegametime" || l == "split" ||
                       l == "reset" || l.rfind("setgametime ", 0) == 0;
    EXPECT_TRUE(known) << l;
  }
  // Game time never runs backwards.
  std::string last;
  for (const std::string& l : lines)
    if (l.rfind("setgametime ", 0) == 0) {
      // The times are compared as text, which orders them correctly while the hours keep the same
      // number of digits. 12 is the length of "setgametime ", and the empty first `last` sorts
      // before any time.
      EXPECT_GE(l.substr(12), last);
      last = l.substr(12);
    }
  char expect[64];
  // With a single level split, the same time is expected in both columns.
  std::snprintf(expect, sizeof expect, "level_one %.3f %.3f", static_cast<double>(t.frames) / t.frame_rate,
                static_cast<double>(t.frames) / t.frame_rate);
  EXPECT_NE(save.read(std::string(kSplitsDir) + "/run-1.txt").find(expect), std::string::npos)
      << save.read(std::string(kSplitsDir) + "/run-1.txt");
  EXPECT_NE(save.read(kSpeedrunFile).find("level_one="), std::string::npos);
}

// No server listening: one line says so and the game runs on.
TEST(Speedrun, AMissingServerIsSaidOnceAndTheGameGoesOn) {
  // This socket is bound but never listens; it serves only to learn a port that is free.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  ::close(probe);  // nothing listens there now
  test::TempDir save;
  const auto r = test::run_command(std::string(ZANTREL_BIN) + " --headless --frames 30 --save-dir " + save.str() +
                                   " --livesplit 127.0.0.1:" + std::to_string(port));
  // A zero exit status shows that the missing server did not stop the run.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("LiveSplit: no server"), std::string::npos) << r.out;
  const auto bad = test::run_command(std::string(ZANTREL_BIN) + " --headless --frames 1 --livesplit nowhere");
  // An address without a port is refused with status 2, unlike an unreachable server, which is
  // merely reported.
  EXPECT_EQ(bad.status, 2) << bad.out;
}

}  // namespace
}  // namespace zt
