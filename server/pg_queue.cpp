/*
 * Passes checks through the check_jobs table so that servers sharing a database share the work. A
 * request thread in check() inserts a job, notifies the channel and then polls for its answer,
 * using short turns on the pool's connections. Worker threads run work(), each on a connection of
 * its own, since it is held for the length of a check; they take a queued row, run the checker and
 * write the answer into the same row. The first worker also clears old rows.
 */
#include "pg_queue.h"
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>
#include "pg_pool.h"
#include "store.h"

namespace zs {

namespace {

// Put into the SQL as it stands, because NOTIFY and LISTEN take a name and not a parameter.
constexpr const char* kChannel = "zantrel_checks";


class PgCheckQueue : public CheckQueue {
 public:
  PgCheckQueue(const std::string& url, const ProofChecker& checker, int workers, int waiting)
      : url_(url), checker_(checker), max_waiting_(waiting), pool_(url, 8) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { work(i == 0); });
  }
  ~PgCheckQueue() override {
    // Workers look at this between jobs, so the join waits for checks under way to end.
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

  CheckResult check(const std::string& level_text) override {
    int64_t job = -1;
    pool_.with([&](pqxx::connection& c) {
      pqxx::work w(c);
      const int64_t queued = w.exec("SELECT count(*) FROM check_jobs WHERE state = 'queued'")[0][0].as<int64_t>();
      // Passes through the pool unchanged, as it is no libpqxx error; the transaction rolls back
      // and the connection is kept.
      if (queued >= max_waiting_) throw QueueFull();
      job = w.exec_params("INSERT INTO check_jobs(body) VALUES($1) RETURNING id",
                          pqxx::binarystring(level_text.data(), level_text.size()))[0][0]
                .as<int64_t>();
      w.exec(std::string("NOTIFY ") + kChannel);  // heard by idle checkers as the job is committed
      w.commit();
    });
    // Answered by whichever process took it; waited for a little longer than
    // a check may last, then given up (the job is cleared with the old ones).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    auto pause = std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(pause);
      // Pauses run 2, 4, 8, 16 and then 25 ms: a quick check is answered fast and a long one costs
      // fewer queries. No connection is held while sleeping.
      pause = std::min(pause * 2, std::chrono::milliseconds(25));
      std::optional<CheckResult> done;
      pool_.with([&](pqxx::connection& c) {
        pqxx::work w(c);
        // Reading and removing are one statement, so an answer is handed out once; an unfinished
        // job matches no row.
        const pqxx::result r = w.exec_params(
            "DELETE FROM check_jobs WHERE id=$1 AND state='done' RETURNING kind, reason, frames, deaths", job);
        if (!r.empty()) {
          CheckResult res;
          res.kind = static_cast<CheckResult::Kind>(r[0][0].as<int>());
          res.reason = r[0][1].as<std::string>();
          res.frames = r[0][2].as<int64_t>();
          res.deaths = r[0][3].as<int>();
          done = res;
        }
        w.commit();
      });
      if (done) return *done;
    }
    CheckResult late;
    late.reason = "no checker answered in time";
    return late;
  }

 private:
  void work(bool sweeper) {
    std::unique_ptr<pqxx::connection> conn;
    bool listening = false;  // the connection LISTENs for new jobs
    auto swept = std::chrono::steady_clock::now();
    while (!stop_) {
      bool took = false;
      try {
        with_connection(conn, url_, [&](pqxx::connection& c) {
          pqxx::work w(c);
          // Oldest first. The row lock lasts until the commit below, so the transaction stays open
          // through the whole check.
          const pqxx::result r = w.exec(
              "SELECT id, body FROM check_jobs WHERE state='queued' ORDER BY id FOR UPDATE SKIP LOCKED LIMIT 1");
          if (r.empty()) {
            w.commit();
            return;
          }
          took = true;
          const CheckResult res = checker_.check(pqxx::binarystring(r[0][1]).str());
          w.exec_params("UPDATE check_jobs SET state='done', kind=$1, reason=$2, frames=$3, deaths=$4 WHERE id=$5",
                        static_cast<int>(res.kind), res.reason, res.frames, res.deaths, r[0][0].as<int64_t>());
          w.commit();
        });
        if (sweeper && std::chrono::steady_clock::now() - swept > std::chrono::seconds(30)) {
          swept = std::chrono::steady_clock::now();
          with_connection(conn, url_, [](pqxx::connection& c) {
            pqxx::work w(c);
            // Ten minutes is well past the two a request waits, so these rows have no request
            // still polling for them.
            w.exec("DELETE FROM check_jobs WHERE created < now() - interval '10 minutes'");
            w.commit();
          });
        }
      } catch (const StoreUnavailable& e) {
        listening = false;  // a connection made again listens again
        std::cerr << "zantrel-server: checker: " << e.what() << "\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        continue;
      }
      if (took) continue;
      // Idle: wait for a new job's NOTIFY, or look again after a while (one
      // sent while this checker was busy is not waited for).
      try {
        with_connection(conn, url_, [&](pqxx::connection& c) {
          if (!listening) {
            pqxx::nontransaction(c).exec(std::string("LISTEN ") + kChannel);
            listening = true;
          }
          // 0 seconds and 200000 microseconds: an idle worker looks at the table and at stop_
          // about five times a second even without a notification.
          c.await_notification(0, 200000);
        });
      } catch (const StoreUnavailable&) {
        listening = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    }
  }

  std::string url_;
  const ProofChecker& checker_;
  const int max_waiting_;
  PgPool pool_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<CheckQueue> open_postgres_queue(const std::string& url, const ProofChecker& checker, int workers,
                                                int waiting) {
  return std::make_unique<PgCheckQueue>(url, checker, workers, waiting);
}

}  // namespace zs
