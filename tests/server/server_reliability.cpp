// The server killed with SIGKILL in the middle of uploads, likes and time
// submissions, round after round: after each restart every acknowledged
// change is there and nothing half-made is visible (a level without its
// author's time, a like or clear counted without its row). And PostgreSQL
// restarted under a running server: requests fail cleanly, then work again
// without the server being restarted.
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include "server_support.h"

namespace zt::server_test {
namespace {

class ServerReliability : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { postgres_ = &shared_postgres(); }
  static json body(const httplib::Result& r) { return r ? json::parse(r->body, nullptr, false) : json(); }
  std::vector<std::string> store_args() {
    if (GetParam() == "sqlite") return {"--data", data_.str(), "--no-rate-limits"};
    static int n = 0;
    EXPECT_TRUE(postgres_->installed()) << "PostgreSQL is not installed (sh scripts/deps.sh test)";
    return {"--database", postgres_->new_database("kill" + std::to_string(++n)), "--no-rate-limits"};
  }
  static inline PrivatePostgres* postgres_ = nullptr;
  test::TempDir data_;
};

// A run of the level that differs from its proof by two harmless events:
// releases of keys the run never holds, after the run's last event.
std::string other_run(const std::string& proof, int n) {
  static const char* keys[] = {"q", "g", "h", "j", "k", "u", "i", "o", "p", "y"};
  return proof + std::to_string(97 + n % 57) + " release " + keys[n / 57 % 10] + "\n154 release " +
         keys[n / 570 % 10] + "\n";
}

// The level's row in the list, or null.
json find_level(httplib::Client& c, const std::string& id) {
  for (int page = 1;; ++page) {
    auto r = c.Get("/api/levels?page=" + std::to_string(page));
    const json levels = r ? json::parse(r->body, nullptr, false).value("levels", json::array()) : json::array();
    if (levels.empty()) return nullptr;
    for (const auto& l : levels)
      if (l["id"] == id) return l;
  }
}

int rounds() {
  const char* env = std::getenv("ZANTREL_KILL_ROUNDS");
  return env ? std::max(1, std::atoi(env)) : 12;
}

TEST_P(ServerReliability, KilledMidWriteItKeepsEveryAcknowledgedChangeAndNoPartialOne) {
  const std::string base = variant(proven_level(), 0);
  const std::string proof = proof_text(base);
  ServerProcess server(store_args());
  std::string base_id;
  {
    auto up = server.client().Post("/api/levels", player(key_of(0)), base, "application/json");
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 201) << up->body;
    base_id = body(up)["id"];
  }
  std::map<std::string, std::string> uploaded;  // body -> id, acknowledged
  std::set<std::string> upload_tried;
  std::set<int> likes_acked, likes_tried, times_acked, times_tried;
  std::mt19937 rng(35);
  const int n_rounds = rounds();
  int acked_total = 0, killed_mid = 0;
  std::atomic<int> next{1};
  for (int round = 0; round < n_rounds; ++round) {
    std::mutex m;
    std::atomic<int> in_flight{0};
    std::vector<std::thread> clients;
    // Three clients upload, like and submit times until the server is gone.
    for (int i = 0; i < 3; ++i)
      clients.emplace_back([&] {
        httplib::Client c = server.client();
        for (bool up = true; up;) {
          const int n = next++;
          const std::string level = variant(proven_level(), n + 1);
          {
            std::lock_guard lock(m);
            upload_tried.insert(level);
          }
          ++in_flight;
          auto r = c.Post("/api/levels", player(key_of(n)), level, "application/json");
          if (r && r->status == 201) {
            std::lock_guard lock(m);
            uploaded[level] = body(r)["id"];
          }
          up = static_cast<bool>(r);
          if (up) {
            std::lock_guard lock(m);
            likes_tried.insert(n);
          }
          if (up && (r = c.Post("/api/levels/" + base_id + "/like", player(key_of(n)), "", "")) && r->status == 200) {
            std::lock_guard lock(m);
            likes_acked.insert(n);
          }
          up = up && r;
          if (up) {
            std::lock_guard lock(m);
            times_tried.insert(n);
          }
          if (up && (r = c.Post("/api/levels/" + base_id + "/times", player(key_of(n)), other_run(proof, n), "text/plain")) &&
              r->status == 201) {
            std::lock_guard lock(m);
            times_acked.insert(n);
          }
          up = up && r;
          // Every answer the server gives before it is killed is a yes: all of these hold.
          if (r) {
            EXPECT_EQ(r->status, 201) << r->body;
          }
          --in_flight;
        }
      });
    // Killed at some moment of the writes (an upload's or a time's check takes tens of ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(60, 400)(rng)));
    killed_mid += in_flight > 0;
    server.stop(SIGKILL);
    for (std::thread& t : clients) t.join();
    server.restart();
  }
  httplib::Client c = server.client();
  // Every acknowledged upload is there byte for byte; every stored one is a whole upload with its proof's time.
  std::set<std::string> listed;
  for (int page = 1;; ++page) {
    const json levels = body(c.Get("/api/levels?page=" + std::to_string(page)))["levels"];
    if (levels.empty()) break;
    for (const auto& l : levels) {
      listed.insert(l["id"]);
      if (l["id"] == base_id) continue;
      auto down = c.Get("/api/levels/" + l["id"].get<std::string>());
      ASSERT_TRUE(down);
      EXPECT_TRUE(upload_tried.count(down->body)) << "a stored level is an upload, whole";
      EXPECT_EQ(l["clears"], 1);
      EXPECT_EQ(l["best_frames"], 155);
      EXPECT_EQ(body(c.Get("/api/levels/" + l["id"].get<std::string>() + "/times"))["times"].size(), 1u);
    }
  }
  for (const auto& [level, id] : uploaded) EXPECT_TRUE(listed.count(id)) << "an acknowledged upload is kept";
  // Likes and times: the counts agree with what is stored, which lies between what was acknowledged and tried.
  json board = json::array();
  for (int page = 1;; ++page) {
    const json rows = body(c.Get("/api/levels/" + base_id + "/times?page=" + std::to_string(page)))["times"];
    if (rows.empty()) break;
    board.insert(board.end(), rows.begin(), rows.end());
  }
  const json base_row = find_level(c, base_id);
  ASSERT_TRUE(base_row.is_object());
  EXPECT_EQ(base_row["clears"].get<size_t>(), board.size()) << "a clear is counted with its time";
  EXPECT_GE(board.size(), times_acked.size() + 1);
  EXPECT_LE(board.size(), times_tried.size() + 1);
  const int likes = base_row["likes"];
  EXPECT_GE(likes, static_cast<int>(likes_acked.size()));
  EXPECT_LE(likes, static_cast<int>(likes_tried.size()));
  // A like counted without its row would show here: taking every like back leaves none.
  for (int n : likes_tried) c.Delete("/api/levels/" + base_id + "/like", player(key_of(n)));
  EXPECT_EQ(find_level(c, base_id).value("likes", -1), 0);
  acked_total = static_cast<int>(uploaded.size() + likes_acked.size() + times_acked.size());
  std::cout << "[ figures  ] " << GetParam() << ": " << n_rounds << " kills (" << killed_mid
            << " with requests in flight); acknowledged " << uploaded.size() << " of " << upload_tried.size()
            << " uploads, " << likes_acked.size() << " of " << likes_tried.size() << " likes, " << times_acked.size()
            << " of " << times_tried.size() << " times (" << acked_total << " in all), all there after restart; stored "
            << listed.size() - 1 << " levels, " << likes << " likes, " << board.size() - 1 << " times\n";
}

json body(const httplib::Result& r) { return r ? json::parse(r->body, nullptr, false) : json(); }

TEST(ServerOnPostgres, ADatabaseRestartFailsRequestsCleanlyAndTheyRecover) {
  PrivatePostgres& pg = shared_postgres();
  ASSERT_TRUE(pg.installed()) << "PostgreSQL is not installed (sh scripts/deps.sh test)";
  ServerProcess server({"--database", pg.new_database("restart"), "--no-rate-limits"});
  httplib::Client c = server.client();
  ASSERT_EQ(c.Post("/api/levels", player(key_of(1)), variant(proven_level(), 7), "application/json")->status, 201);
  pg.stop();
  for (int i = 0; i < 3; ++i) {
    auto r = c.Get("/api/levels");
    ASSERT_TRUE(r) << "the server answers while the database is away";
    EXPECT_EQ(r->status, 503);
    EXPECT_NE(body(r).value("error", "").find("unavailable"), std::string::npos) << r->body;
  }
  auto up = c.Post("/api/levels", player(key_of(1)), variant(proven_level(), 8), "application/json");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 503) << up->body;
  ASSERT_TRUE(pg.start());
  int status = 0;
  for (int i = 0; i < 100 && status != 200; ++i) {
    auto r = c.Get("/api/levels");
    status = r ? r->status : 0;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body(c.Get("/api/levels"))["levels"].size(), 1u);
  up = c.Post("/api/levels", player(key_of(1)), variant(proven_level(), 8), "application/json");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 201) << "checks and uploads work again: " << up->body;
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerReliability, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zt::server_test
