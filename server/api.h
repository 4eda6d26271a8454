// The JSON API over HTTP (paths and fields fixed: clients rely on them).
//   POST   /api/levels[?name=TEXT]          a shared level's .tmj: 201 {"id"} once its proof holds
//   GET    /api/levels?sort=new|likes|clears&q=TEXT&page=N   {"levels": [...]}, 20 a page
//   GET    /api/levels/ID                   the level byte for byte as uploaded
//   POST   /api/levels/ID/like, DELETE      one like per player
//   POST   /api/levels/ID/times             a run record: kept once its replay reaches the goal
//   GET    /api/levels/ID/times[?page=N]    the board, 100 a page
//   GET    /api/levels/ID/times/RANK/run    a record's run
//   GET    /api/player, PUT /api/player {"name"}   the name shown beside a player's times
// The player key travels in X-Zantrel-Player. Every refusal is a 4xx or 503
// with {"error": "one line"}.
#pragma once
#include <httplib.h>
#include "check_queue.h"
#include "rate_limit.h"
#include "store.h"

namespace zs {

struct ApiLimits {
  bool on = true;  // off for the loopback benchmark only
};

class Api {
 public:
  Api(Store& store, CheckQueue& checks, ApiLimits limits);
  void install(httplib::Server& server);

 private:
  struct Who {
    std::string player;  // the key's hash
    std::string address;
  };
  enum class Action { Upload, Time, Like, Read, Rename };
  // The player sending, or an error response already filled in.
  std::optional<Who> who(const httplib::Request& req, httplib::Response& res, Action action, bool needs_key);

  void upload(const httplib::Request& req, httplib::Response& res);
  void list(const httplib::Request& req, httplib::Response& res);
  void download(const httplib::Request& req, httplib::Response& res);
  void like(const httplib::Request& req, httplib::Response& res, bool on);
  void submit_time(const httplib::Request& req, httplib::Response& res);
  void board(const httplib::Request& req, httplib::Response& res);
  void run(const httplib::Request& req, httplib::Response& res);
  void player(const httplib::Request& req, httplib::Response& res, bool rename);

  Store& store_;
  CheckQueue& checks_;
  ApiLimits limits_;
  RateLimit upload_key_{10, 5}, upload_address_{30, 10};
  RateLimit time_key_{20, 10}, time_address_{60, 20};
  RateLimit like_key_{60, 30}, like_address_{300, 60};
  RateLimit read_address_{1200, 200};
  RateLimit rename_key_{10, 5};
};

}  // namespace zs
