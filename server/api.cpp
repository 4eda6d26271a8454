/*
 * Answers the level server's HTTP requests: each route reads its parameters, asks the level store
 * or the check queue, and writes a reply, JSON but for stored runs and levels, which go out as
 * they were kept. Handlers start with who(), which settles the player key and the rate limits; an
 * empty result means the refusal is already written and the handler just returns. Uploaded levels
 * and submitted runs pass the check queue before the store is written. What a handler throws is
 * caught by the wrapper that install() puts around it.
 */
#include "api.h"
#include <iostream>
#include <nlohmann/json.hpp>
#include "player_key.h"
#include "upload.h"

namespace zs {

namespace {

using nlohmann::json;

void reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // dump() throws on a string that is not valid UTF-8; inside a handler that ends as the 500 of
  // guarded().
  res.set_content(body.dump() + "\n", "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why) { reply(res, status, json{{"error", why}}); }

// The handler, with a store that fails turned into a clean 503 and the server going on.
template <class F>
httplib::Server::Handler guarded(F f) {
  // f is captured by copy, since the server calls the handler long after guarded() has returned.
  return [f](const httplib::Request& req, httplib::Response& res) {
    try {
      // The first matching catch wins, so the general std::exception one has to stay last or it
      // could take the cases that have their own answer.
      f(req, res);
    } catch (const StoreUnavailable& e) {
      std::cerr << "zantrel-server: " << e.what() << "\n";
      // The store's own message goes to the log only; the client gets a fixed sentence.
      refuse(res, 503, "the level store is unavailable just now: try again");
    } catch (const QueueFull& e) {
      res.set_header("Retry-After", "5");
      refuse(res, 503, e.what());
    } catch (const std::exception& e) {
      std::cerr << "zantrel-server: " << e.what() << "\n";
      refuse(res, 500, "the server failed on this request");
    }
  };
}

const std::string kNoLevel = "no such level";

// The level id of the path, or empty when it cannot be one.
std::string level_id(const httplib::Request& req) {
  // matches[0] is the whole path, so the id is group 1 and needs a size of at least 2.
  const std::string id = req.matches.size() > 1 ? std::string(req.matches[1]) : "";
  return is_level_id(id) ? id : "";
}

}  // namespace

Api::Api(Store& store, CheckQueue& checks, ApiLimits limits) : store_(store), checks_(checks), limits_(limits) {}

// Identifies the caller and charges the rate limits. The key is judged first, so a request with a
// missing or malformed key uses up no allowance. When needs_key is false, player stays empty even
// if the header was sent.
std::optional<Api::Who> Api::who(const httplib::Request& req, httplib::Response& res, Action action, bool needs_key) {
  Who w;
  w.address = req.remote_addr;
  const std::string key = req.get_header_value(kPlayerHeader);
  if (needs_key) {
    auto h = player_hash(key);
    if (!h) {
      // A missing key is 401, a key that is there but malformed is 400.
      refuse(res, key.empty() ? 401 : 400,
             key.empty() ? std::string("this needs a player key in the ") + kPlayerHeader + " header"
                         : std::string("the ") + kPlayerHeader + " header is not a player key (32 to 128 hex digits)");
      return std::nullopt;
    }
    // Handlers see only the hash of the key, and that hash is what the store gets as the player.
    w.player = *h;
  }
  if (!limits_.on) return w;
  // First is the limit counted per player, second the one per address; null means that side has no
  // limit. Rename is limited by player alone, Read by address alone.
  auto pair = [&]() -> std::pair<RateLimit*, RateLimit*> {
    switch (action) {
      case Action::Upload: return {&upload_key_, &upload_address_};
      case Action::Time: return {&time_key_, &time_address_};
      case Action::Like: return {&like_key_, &like_address_};
      case Action::Rename: return {&rename_key_, nullptr};
      case Action::Read: break;
    }
    return {nullptr, &read_address_};
  }();
  // The player's limit is asked first: if it refuses, the address's take() is not called. If the
  // address refuses, the player's take() has already been made.
  const bool ok = (!pair.first || w.player.empty() || pair.first->take(w.player)) &&
                  (!pair.second || pair.second->take(w.address));
  if (!ok) {
    res.set_header("Retry-After", "10");
    refuse(res, 429, "too many requests from this player or address: wait a little");
    return std::nullopt;
  }
  return w;
}

// The handlers capture this, so the Api must outlive the server's use of them. The id group [^/]+
// cannot span a slash, so /api/levels/x/times does not fall to the download route registered
// before it.
void Api::install(httplib::Server& s) {
  s.Post("/api/levels", guarded([this](const auto& q, auto& r) { upload(q, r); }));
  s.Get("/api/levels", guarded([this](const auto& q, auto& r) { list(q, r); }));
  s.Get(R"(/api/levels/([^/]+))", guarded([this](const auto& q, auto& r) { download(q, r); }));
  s.Post(R"(/api/levels/([^/]+)/like)", guarded([this](const auto& q, auto& r) { like(q, r, true); }));
  s.Delete(R"(/api/levels/([^/]+)/like)", guarded([this](const auto& q, auto& r) { like(q, r, false); }));
  s.Post(R"(/api/levels/([^/]+)/times)", guarded([this](const auto& q, auto& r) { submit_time(q, r); }));
  s.Get(R"(/api/levels/([^/]+)/times)", guarded([this](const auto& q, auto& r) { board(q, r); }));
  s.Get(R"(/api/levels/([^/]+)/times/([0-9]+)/run)", guarded([this](const auto& q, auto& r) { run(q, r); }));
  s.Get("/api/player", guarded([this](const auto& q, auto& r) { player(q, r, false); }));
  s.Put("/api/player", guarded([this](const auto& q, auto& r) { player(q, r, true); }));
  // Anything else, and httplib's own refusals (a body beyond its cap), say why in JSON too.
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // httplib runs this for error statuses set by the handlers as well, so a reply that already
    // has its body must be left alone.
    if (!res.body.empty()) return;
    refuse(res, res.status, res.status == 404   ? "no such path"
                            : res.status == 413 ? "too large: a level may be at most 2 MB"
                                                : "the request was refused");
  });
}

// Takes a level in from cheap tests to dear ones: size, name, the proof's stated length, then the
// check itself, and only then the store.
void Api::upload(const httplib::Request& req, httplib::Response& res) {
  auto w = who(req, res, Action::Upload, true);
  if (!w) return;
  const std::string& body = req.body;
  if (body.size() > kMaxLevelBytes) return refuse(res, 413, "too large: a level may be at most 2 MB");
  if (body.empty()) return refuse(res, 400, "no level: send the exported .tmj as the body");
  std::string name = "Untitled";
  if (req.has_param("name")) {
    auto n = clean_name(req.get_param_value("name"), 40);
    if (!n) return refuse(res, 400, "a level's name is 1 to 40 bytes of text without control characters");
    name = *n;
  }
  const auto proof = proof_of_level(body);
  const RunHeader head = proof ? read_run_header(*proof) : RunHeader{};
  // The header's lengths are judged before check(), so an overlong proof takes no place in the
  // queue.
  if (head.frames > kMaxRunFrames || head.goal > kMaxRunFrames)
    return refuse(res, 413, "its proof lasts more than the 15 minutes of play a proof may");
  const CheckResult c = checks_.check(body);
  // Failed means no verdict was reached, so it is logged and answered 503 for a retry; Refused is
  // a verdict on the level and gives 422 with its reason.
  if (c.kind == CheckResult::Failed) {
    std::cerr << "zantrel-server: check failed: " << c.reason << "\n";
    return refuse(res, 503, "the proof could not be checked just now: try again");
  }
  if (c.kind == CheckResult::Refused) return refuse(res, 422, c.reason);
  // The check held, so the proof and its hash are the level's own.
  if (!proof) return refuse(res, 422, "carries no proof");
  NewLevel l;
  l.id = new_level_id();
  l.name = name;
  l.author = w->player;
  l.level_hash = head.hash;
  l.body = body;
  l.proof = *proof;
  l.proof_hash = sha256_hex(*proof);
  // Frames and deaths come from the check's result, not from what the proof's header states.
  l.frames = c.frames;
  l.deaths = c.deaths;
  if (store_.add_level(l) == Outcome::Duplicate) return refuse(res, 409, "a level of this layout is stored already");
  reply(res, 201, json{{"id", l.id}});
}

namespace {
// The page asked for (1 when none), or 0 when it is not a page number.
int page_of(const httplib::Request& req) {
  if (!req.has_param("page")) return 1;
  const std::string p = req.get_param_value("page");
  // Six digits at most keep stoi within int: "999999" passes, "1234567" gives 0. "0" gives 0 too,
  // which the callers refuse as below 1.
  if (p.empty() || p.size() > 6 || p.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(p);
}
}  // namespace

void Api::list(const httplib::Request& req, httplib::Response& res) {
  if (!who(req, res, Action::Read, false)) return;
  Sort sort = Sort::New;
  if (req.has_param("sort")) {
    const std::string s = req.get_param_value("sort");
    if (s == "likes") sort = Sort::Likes;
    else if (s == "clears") sort = Sort::Clears;
    else if (s != "new") return refuse(res, 400, "sort is new, likes or clears");
  }
  const int page = page_of(req);
  if (page < 1) return refuse(res, 400, "page is a number from 1");
  std::string q;
  // An empty q counts as no search and skips clean_name().
  if (req.has_param("q") && !req.get_param_value("q").empty()) {
    auto c = clean_name(req.get_param_value("q"), 100);
    if (!c) return refuse(res, 400, "q is at most 100 bytes of text without control characters");
    q = *c;
  }
  json levels = json::array();
  for (const LevelSummary& l : store_.list_levels(sort, q, page))
    levels.push_back(json{{"id", l.id}, {"name", l.name}, {"author", l.author}, {"likes", l.likes},
                          {"clears", l.clears}, {"best_frames", l.best_frames}});
  reply(res, 200, json{{"levels", levels}, {"page", page}});
}

void Api::download(const httplib::Request& req, httplib::Response& res) {
  if (!who(req, res, Action::Read, false)) return;
  const std::string id = level_id(req);
  // A malformed id never reaches the store and gets the same 404 as an unknown one.
  auto body = id.empty() ? std::nullopt : store_.level_body(id);
  if (!body) return refuse(res, 404, kNoLevel);
  res.status = 200;
  res.set_content(*body, "application/json");
}

// Serves both POST (on) and DELETE (off). Outcomes other than NotFound give 200, with the state
// asked for echoed back.
void Api::like(const httplib::Request& req, httplib::Response& res, bool on) {
  auto w = who(req, res, Action::Like, true);
  if (!w) return;
  const std::string id = level_id(req);
  if (id.empty() || store_.set_like(id, w->player, on) == Outcome::NotFound) return refuse(res, 404, kNoLevel);
  reply(res, 200, json{{"liked", on}});
}

// A run is checked only as part of its level: the stored level is fetched, the run put in as its
// proof, and the combined text sent through the same check as an upload.
void Api::submit_time(const httplib::Request& req, httplib::Response& res) {
  auto w = who(req, res, Action::Time, true);
  if (!w) return;
  const std::string id = level_id(req);
  if (req.body.size() > kMaxRunBytes) return refuse(res, 413, "too large: a run may be at most 2 MB");
  const RunHeader head = read_run_header(req.body);
  if (head.frames > kMaxRunFrames || head.goal > kMaxRunFrames)
    return refuse(res, 413, "the run lasts more than the 15 minutes of play a run may");
  auto level = id.empty() ? std::nullopt : store_.level_body(id);
  if (!level) return refuse(res, 404, kNoLevel);
  if (req.body.empty()) return refuse(res, 400, "no run: send the run record as the body");
  auto text = level_with_proof(*level, req.body);
  if (!text) return refuse(res, 422, "the run does not hold: it is not a run record (not UTF-8 text)");
  const CheckResult c = checks_.check(*text);
  if (c.kind == CheckResult::Failed) {
    std::cerr << "zantrel-server: check failed: " << c.reason << "\n";
    return refuse(res, 503, "the run could not be checked just now: try again");
  }
  if (c.kind == CheckResult::Refused) return refuse(res, 422, "the run does not hold: " + c.reason);
  const TimeOutcome t = store_.add_time(id, w->player, c.frames, c.deaths, req.body, sha256_hex(req.body));
  // The store is asked anew after the check, so it can still report the level missing although it
  // was found above.
  if (t.outcome == Outcome::NotFound) return refuse(res, 404, kNoLevel);
  if (t.outcome == Outcome::Duplicate) return refuse(res, 409, "this run is on the board already");
  // 201 marks a run that improved the player's time, 200 one that held but did not.
  reply(res, t.improved ? 201 : 200, json{{"rank", t.rank}, {"frames", c.frames}, {"improved", t.improved}});
}

void Api::board(const httplib::Request& req, httplib::Response& res) {
  if (!who(req, res, Action::Read, false)) return;
  const std::string id = level_id(req);
  const int page = page_of(req);
  if (page < 1) return refuse(res, 400, "page is a number from 1");
  // No value means an unknown level and gives 404; a known level with no rows on this page gives
  // 200 and an empty list.
  auto rows = id.empty() ? std::nullopt : store_.board(id, page);
  if (!rows) return refuse(res, 404, kNoLevel);
  json times = json::array();
  for (const BoardRow& r : *rows)
    times.push_back(json{{"rank", r.rank}, {"name", r.name}, {"frames", r.frames}, {"deaths", r.deaths}});
  reply(res, 200, json{{"times", times}, {"page", page}});
}

void Api::run(const httplib::Request& req, httplib::Response& res) {
  if (!who(req, res, Action::Read, false)) return;
  const std::string id = level_id(req);
  const std::string rank_text = req.matches.size() > 2 ? std::string(req.matches[2]) : "";
  // The route lets only digits through, and the cap of six keeps stoi in range; a longer rank
  // becomes 0 and is answered as not on the board.
  const int rank = rank_text.size() <= 6 && !rank_text.empty() ? std::stoi(rank_text) : 0;
  if (rank < 1) return refuse(res, 404, "no such rank on the board");
  // The body is fetched only to see that the level exists, so that an unknown level and an
  // unfilled rank get different messages.
  if (id.empty() || !store_.level_body(id)) return refuse(res, 404, kNoLevel);
  auto r = store_.run_at(id, rank);
  if (!r) return refuse(res, 404, "no such rank on the board");
  res.status = 200;
  res.set_content(*r, "text/plain");
}

void Api::player(const httplib::Request& req, httplib::Response& res, bool rename) {
  auto w = who(req, res, rename ? Action::Rename : Action::Read, true);
  if (!w) return;
  if (rename) {
    // A body over 4096 bytes is not parsed but becomes a null value, which fails the is_object()
    // test below. With exceptions off, bad JSON comes back as discarded instead of throwing.
    auto j = req.body.size() <= 4096 ? json::parse(req.body, nullptr, false) : json();
    if (j.is_discarded() || !j.is_object() || !j.contains("name") || !j["name"].is_string())
      return refuse(res, 400, "send {\"name\": \"...\"}");
    auto n = clean_name(j["name"].get<std::string>(), 24);
    if (!n) return refuse(res, 400, "a name is 1 to 24 bytes of text without control characters");
    store_.set_player_name(w->player, *n);
  }
  // The name is read back from the store, so a rename and a plain GET answer alike.
  reply(res, 200, json{{"name", store_.player_name(w->player)}});
}

}  // namespace zs
