// The load benchmark (loopback only, bounded in count and time; disabled in
// the test suite, run by hand as the README says): proof checks a second per
// checker core, and the 50th and 99th percentile latency of list, download
// and like with 50 concurrent clients, for SQLite and for PostgreSQL with 1,
// 2 and 4 server processes; then what one check costs beside the game's own
// headless replay of the same level in this process.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include "proof_check.h"
#include "server_support.h"

namespace zt::server_test {
namespace {

using Clock = std::chrono::steady_clock;

// Unset gives the fallback, but a value that is not a number gives 1, as atoi returns 0 and the
// floor lifts it. The floor also keeps the number of levels above zero, which the benchmark
// divides by and takes remainders of.
int env_or(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::max(1, std::atoi(v)) : fallback;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Takes a copy because it sorts. The value picked is the one at index p times the count, rounded
// down: for 1000 samples p50 is index 500. There is no interpolation, and the min keeps the index
// inside the vector.
std::string percentiles(std::vector<double> v) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  auto at = [&](double p) { return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))]; };
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f / %.2f", at(0.50), at(0.99));
  return buf;
}

// Each configuration starts on an empty store and times the uploads first. The reads and likes
// then use the ids those uploads returned, so the order can't be swapped.
TEST(ServerLoad, DISABLED_Table) {
  const int uploads = env_or("ZANTREL_LOAD_UPLOADS", 96);
  const int rounds = env_or("ZANTREL_LOAD_ROUNDS", 20);
  constexpr int kClients = 50, kWorkers = 2;
  std::vector<std::string> levels;
  // Built before any clock starts. The texts must differ, as a store refuses a level it already
  // holds; the same set serves all configurations because each has a store of its own.
  for (int k = 0; k < uploads; ++k) levels.push_back(variant(proven_level(), 2000 + k));
  PrivatePostgres pg;
  ASSERT_TRUE(pg.installed());
  struct Config {
    std::string name;
    int processes;
    bool postgres;
  };
  const Config configs[] = {{"SQLite, 1 process", 1, false},
                            {"PostgreSQL, 1 process", 1, true},
                            {"PostgreSQL, 2 processes", 2, true},
                            {"PostgreSQL, 4 processes", 4, true}};
  std::cout << "| store | checkers | uploads checked a second (per checker core) | list p50 / p99 ms | download p50 / p99 "
               "ms | like p50 / p99 ms |\n|---|---|---|---|---|---|\n";
  int db = 0;
  for (const Config& cfg : configs) {
    test::TempDir data;
    // Made once per configuration, outside the process loop, so all of its server processes share
    // one database.
    std::vector<std::string> store = cfg.postgres ? std::vector<std::string>{"--database", pg.new_database("load" + std::to_string(++db))}
                                                  : std::vector<std::string>{"--data", data.str()};
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int p = 0; p < cfg.processes; ++p) {
      auto args = store;
      // Each client waits for its answer before sending again, so at most 2 x 8 = 16 uploads are
      // open at once. A queue of 1000 therefore never fills, and no upload is lost to a 503.
      args.insert(args.end(), {"--no-rate-limits", "--workers", std::to_string(kWorkers), "--queue", "1000"});
      servers.push_back(std::make_unique<ServerProcess>(args));
    }
    // Uploads: twice as many clients as checkers, spread over the processes.
    const int checkers = kWorkers * cfg.processes;
    // next hands each level to exactly one client. It ends above the number of levels, since each
    // thread draws one index too many before it stops.
    std::atomic<int> next{0}, ok{0};
    // Sized in advance so that each thread writes to elements no other thread touches, which needs
    // no lock.
    std::vector<std::string> ids(levels.size());
    const auto t0 = Clock::now();
    {
      std::vector<std::thread> threads;
      for (int t = 0; t < 2 * checkers; ++t)
        threads.emplace_back([&, t] {
          httplib::Client c = servers[static_cast<size_t>(t) % servers.size()]->client();
          for (int i; (i = next++) < static_cast<int>(levels.size());) {
            auto r = c.Post("/api/levels", player(key_of(i)), levels[static_cast<size_t>(i)], "application/json");
            if (r && r->status == 201) {
              ids[static_cast<size_t>(i)] = json::parse(r->body)["id"];
              ++ok;
            }
          }
        });
      // All threads must be done before the clock is read and before ids is used.
      for (auto& t : threads) t.join();
    }
    const double upload_s = ms_since(t0) / 1000;
    // Stops here if an upload failed, because its id would be empty and the next phase would ask
    // for the wrong path.
    ASSERT_EQ(ok, uploads) << cfg.name;
    // Reads and likes: 50 clients at once, each a list, a download and a like per round.
    std::vector<std::vector<double>> list_ms(kClients), down_ms(kClients), like_ms(kClients);
    {
      std::vector<std::thread> threads;
      for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
          httplib::Client c = servers[static_cast<size_t>(t) % servers.size()]->client();
          // Seeded by the client's number, so each configuration gets the same sequence of picks.
          std::mt19937 rng(static_cast<unsigned>(t));
          // One key per client, since a player has one like per level; the offset keeps these keys
          // apart from the uploaders', which count from 0.
          const std::string key = key_of(10000 + t);
          static const char* sorts[] = {"new", "likes", "clears"};
          for (int r = 0; r < rounds; ++r) {
            const std::string& id = ids[rng() % ids.size()];
            auto t1 = Clock::now();
            // Sort and page both follow r % 3, so "new" goes with page 1, "likes" with page 2 and
            // "clears" with page 3. At 20 levels a page, the default 96 uploads fill all three.
            if (c.Get("/api/levels?sort=" + std::string(sorts[r % 3]) + "&page=" + std::to_string(1 + r % 3)))
              list_ms[static_cast<size_t>(t)].push_back(ms_since(t1));
            t1 = Clock::now();
            if (c.Get("/api/levels/" + id)) down_ms[static_cast<size_t>(t)].push_back(ms_since(t1));
            t1 = Clock::now();
            // Even rounds like and odd rounds take back. The level is drawn anew each round, so a
            // DELETE may find no like, which the server also answers with 200.
            auto lk = r % 2 ? c.Delete("/api/levels/" + id + "/like", player(key))
                            : c.Post("/api/levels/" + id + "/like", player(key), "", "");
            if (lk && lk->status == 200) like_ms[static_cast<size_t>(t)].push_back(ms_since(t1));
          }
        });
      for (auto& t : threads) t.join();
    }
    auto flat = [](const std::vector<std::vector<double>>& v) {
      std::vector<double> out;
      for (const auto& x : v) out.insert(out.end(), x.begin(), x.end());
      return out;
    };
    const auto lists = flat(list_ms), downs = flat(down_ms), likes = flat(like_ms);
    // A request without an answer leaves no sample, so a count short of 50 x 20 = 1000 shows that
    // some failed.
    EXPECT_EQ(lists.size(), static_cast<size_t>(kClients * rounds));
    EXPECT_EQ(likes.size(), static_cast<size_t>(kClients * rounds));
    char row[512];
    // For example, 96 uploads in 4 seconds on 2 checkers print as 24.0 (12.0).
    std::snprintf(row, sizeof row, "| %s | %d | %.1f (%.1f) | %s | %s | %s |\n", cfg.name.c_str(), checkers,
                  uploads / upload_s, uploads / upload_s / checkers, percentiles(lists).c_str(),
                  percentiles(downs).c_str(), percentiles(likes).c_str());
    std::cout << row << std::flush;
  }
  // One check, as the server runs it, beside the game's own replay of the same level here.
  test::TempDir scratch;
  const zs::ProofChecker checker(ZANTREL_BIN, scratch.str(), zs::CheckLimits{});
  const int n = std::min(uploads, 40);
  auto t0 = Clock::now();
  // One check after another, so the average is the time of a single check, not the throughput of
  // several workers.
  for (int i = 0; i < n; ++i) EXPECT_EQ(checker.check(levels[static_cast<size_t>(i)]).kind, zs::CheckResult::Held);
  const double child_ms = ms_since(t0) / n;
  t0 = Clock::now();
  for (int i = 0; i < n; ++i) EXPECT_TRUE(check_shared_level_text(levels[static_cast<size_t>(i)]).ok);
  const double replay_ms = ms_since(t0) / n;
  // The 155 frames are fixed in the text and have to be changed by hand if the proven level's run
  // changes.
  std::printf("\n| a check, per level (%d levels of 155 frames) | ms |\n|---|---|\n| the server's check: the game "
              "in a limited child process | %.2f |\n| the game's own headless replay of it, in this process | %.2f "
              "|\n",
              n, child_ms, replay_ms);
}

}  // namespace
}  // namespace zt::server_test
