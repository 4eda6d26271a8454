// The game's side of the level server: where it is (online/online.ini in the
// save area, set by --server URL), the player's key (online/player.key, made
// at random on first use; the server keeps only its hash), and a client that
// talks to the server on a thread of its own, so that no request ever holds
// a frame: requests are queued, answers are taken once a frame.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zt {

// The level server's address, or empty when none is set.
std::string online_server(const std::string& save_dir);
// Keeps `url` as the level server (empty: none). False when it is not an
// http:// or https:// address or cannot be written.
bool set_online_server(const std::string& save_dir, const std::string& url);
// True when `url` can be a level server's address.
bool online_url_ok(const std::string& url);
// The player's key, made and kept on first use; empty when it cannot be kept.
std::string online_player_key(const std::string& save_dir);

struct OnlineLevel {
  std::string id, name, author;
  int64_t likes = 0, clears = 0, best_frames = -1;
};
struct OnlineTime {
  int rank = 0;
  std::string name;
  int64_t frames = 0;
  int deaths = 0;
};

struct OnlineReply {
  enum What { List, Level, Like, Board, Run, Time, Upload } what = List;
  bool ok = false;
  std::string message;  // one line: what happened, or why it failed
  std::string id;       // the level asked about
  std::vector<OnlineLevel> levels;
  std::vector<OnlineTime> times;
  std::string body;  // a level's file or a run
  int rank = 0;
};

// Whether this build can reach a level server at all.
bool online_available();

class OnlineClient {
 public:
  OnlineClient(std::string url, std::string key);
  ~OnlineClient();
  OnlineClient(const OnlineClient&) = delete;
  OnlineClient& operator=(const OnlineClient&) = delete;

  void list(const std::string& sort, int page);
  void level(const std::string& id);
  void like(const std::string& id, bool on);
  void board(const std::string& id);
  void run(const std::string& id, int rank);
  void submit_time(const std::string& id, const std::string& run);
  void upload(const std::string& name, const std::string& level);
  // The answers that came since the last call, in order.
  std::vector<OnlineReply> take();
  bool busy() const { return s_->pending > 0; }

 private:
  // Shared with the thread, which may outlive the client: a request still
  // waiting on a slow server never holds the game as it quits.
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<OnlineReply()>> jobs;
    std::vector<OnlineReply> done;
    std::atomic<int> pending{0};
    bool stop = false;
  };
  void post(std::function<OnlineReply()> job);
  static void work(std::shared_ptr<Shared> s);
  std::string url_, key_;
  std::shared_ptr<Shared> s_ = std::make_shared<Shared>();
};

}  // namespace zt
