/*
 * Keeps the level server's address and the player's key in the save area, and runs HTTP requests
 * away from the calling thread. Each request method copies what it needs into a job and queues it
 * with post; the loop in work runs the jobs one at a time through ask and appends each reply to a
 * list that take empties. One mutex guards the queue, the replies and the stop flag, in a block
 * that client and thread own together. Without ZANTREL_ONLINE the requests do nothing and take
 * returns an empty list.
 */
#include "services/online.h"
#include <random>
#include <nlohmann/json.hpp>
#include "runtime/ini.h"
#include "runtime/json_depth.h"
#include "runtime/save_area.h"
#include "state/save_files.h"
#if ZANTREL_ONLINE
#include <httplib.h>
#endif

namespace zt {


// Accepts at most 200 bytes of printable ASCII without spaces, which also keeps line breaks out of
// the settings file. The scheme must be in lower case.
bool online_url_ok(const std::string& url) {
  const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!scheme || url.size() > 200) return false;
  for (unsigned char c : url)
    if (c <= ' ' || c >= 0x7f) return false;
  return url.size() > url.find("//") + 2;
}

// The address is checked again on reading, since the file may hold something set_online_server
// never wrote. A missing, unreadable or unacceptable entry gives the same empty result.
std::string online_server(const std::string& save_dir) {
  const SaveArea area(save_dir);
  if (!area.exists(save_files::kOnlineSettings)) return "";
  auto text = area.read(save_files::kOnlineSettings, 16u << 10);
  if (!text) return "";
  const std::string url = IniFile::parse(*text).read_text("server", "url", "");
  return online_url_ok(url) ? url : "";
}

bool set_online_server(const std::string& save_dir, const std::string& url) {
  if (!url.empty() && !online_url_ok(url)) return false;
  const SaveArea area(save_dir);
  IniFile ini;
  // The old file is parsed first so that its other entries survive the write. If it cannot be
  // read, the new file holds only the address.
  if (area.exists(save_files::kOnlineSettings))
    if (auto text = area.read(save_files::kOnlineSettings, 16u << 10)) ini = IniFile::parse(*text);
  ini.write_text("server", "url", url);
  return area.write(save_files::kOnlineSettings, ini.serialise()) == SaveStatus::Ok;
}

std::string online_player_key(const std::string& save_dir) {
  const SaveArea area(save_dir);
  auto kept = [&]() -> std::string {
    if (!area.exists(save_files::kPlayerKey)) return "";
    // The key is written with a line break after it, which has to come off before the check.
    std::string k = area.read(save_files::kPlayerKey, 1024).value_or("");
    while (!k.empty() && (k.back() == '\n' || k.back() == '\r')) k.pop_back();
    return k.size() == 64 && k.find_first_not_of("0123456789abcdef") == std::string::npos ? k : "";
  };
  if (std::string k = kept(); !k.empty()) return k;
  // A key file that is not a key is kept aside; a fresh one replaces it.
  if (area.exists(save_files::kPlayerKey)) area.set_aside_damaged(save_files::kPlayerKey);
  // Made from the system's random source, never from the game's seeded generator.
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string k;
  for (int i = 0; i < 16; ++i) {
    const unsigned v = rd();
    for (int s = 0; s < 32; s += 8) {
      k += hex[(v >> (s + 4)) & 15];
      k += hex[(v >> s) & 15];
    }
  }
  // Made once: a key that appeared meanwhile is the one kept.
  const SaveStatus st = area.write_new(save_files::kPlayerKey, k + "\n");
  // Another writer got there first, so its key is read back instead of returning ours, which was
  // not stored. The result is empty if that file does not pass the check in kept.
  if (st == SaveStatus::Exists) return kept();
  return st == SaveStatus::Ok ? k : "";
}

#if ZANTREL_ONLINE

bool online_available() { return true; }

// The thread is given its own reference to the shared block and never `this`, so it can go on
// after the client is destroyed.
OnlineClient::OnlineClient(std::string url, std::string key) : url_(std::move(url)), key_(std::move(key)) {
  std::thread([s = s_] { work(s); }).detach();
}

// Does not wait for the thread. Queued jobs are dropped; a request already running finishes, and
// the loop then sees `stop` and returns.
OnlineClient::~OnlineClient() {
  {
    std::lock_guard lock(s_->m);
    s_->stop = true;
    s_->jobs.clear();
  }
  s_->cv.notify_all();
}

void OnlineClient::post(std::function<OnlineReply()> job) {
  // Counted before the job is queued: otherwise the worker could finish it and count down first,
  // and busy() would be wrong for a moment.
  ++s_->pending;
  {
    std::lock_guard lock(s_->m);
    s_->jobs.push_back(std::move(job));
  }
  s_->cv.notify_one();
}

std::vector<OnlineReply> OnlineClient::take() {
  std::lock_guard lock(s_->m);
  std::vector<OnlineReply> out;
  out.swap(s_->done);
  return out;
}

void OnlineClient::work(std::shared_ptr<Shared> s) {
  for (;;) {
    std::function<OnlineReply()> job;
    {
      std::unique_lock lock(s->m);
      // The condition is tested before sleeping and after each wake-up, so a job queued before the
      // wait began is not missed.
      s->cv.wait(lock, [&] { return s->stop || !s->jobs.empty(); });
      if (s->stop) return;
      job = std::move(s->jobs.front());
      s->jobs.pop_front();
    }
    // Runs with the mutex released, so post and take do not wait for the network. The count drops
    // only after the reply is stored: once busy() is false, the last reply is there to take.
    OnlineReply r = job();
    std::lock_guard lock(s->m);
    s->done.push_back(std::move(r));
    --s->pending;
  }
}

namespace {

using nlohmann::json;

// A request's answer as the screen wants it: the body when it went, else one line saying why.
struct Answer {
  bool ok = false;
  int status = 0;
  std::string body, message;
  json j;
};

// Makes one request with a client of its own. If no answer arrives, `status` stays 0 and `message`
// says why; otherwise `ok` means a status from 200 to 299. A method other than GET, DELETE or PUT
// goes out as POST, and `body` and `type` count only for PUT and POST.
Answer ask(const std::string& url, const std::string& key, const std::string& method, const std::string& path,
           const std::string& body = "", const char* type = "application/json") {
  Answer a;
  httplib::Client c(url);
  if (!c.is_valid()) {
    a.message = "the level server's address cannot be used: " + url;
    return a;
  }
  c.set_connection_timeout(4, 0);
  c.set_read_timeout(40, 0);  // an upload waits for the server's check of its proof
  c.set_write_timeout(10, 0);
  const httplib::Headers h = {{"X-Zantrel-Player", key}};
  httplib::Result r = method == "GET"      ? c.Get(path.c_str(), h)
                      : method == "DELETE" ? c.Delete(path.c_str(), h)
                      : method == "PUT"    ? c.Put(path.c_str(), h, body, type)
                                           : c.Post(path.c_str(), h, body, type);
  if (!r) {
    a.message = "the level server at " + url + " cannot be reached";
    return a;
  }
  a.status = r->status;
  a.body = r->body;
  // With exceptions turned off, bad JSON gives a discarded value, and text nested too deep leaves
  // `j` null. Neither is an object, so the callers' is_object tests cover both.
  if (json_depth_within(r->body)) a.j = json::parse(r->body, nullptr, false);
  a.ok = r->status >= 200 && r->status < 300;
  if (!a.ok) {
    // The server's own "error" text is preferred; without one, a 503 reads "the level server
    // answered 503".
    a.message = a.j.is_object() && a.j.contains("error") && a.j["error"].is_string()
                    ? a.j["error"].get<std::string>()
                    : "the level server answered " + std::to_string(r->status);
  }
  return a;
}

// Escapes byte by byte, so "a b/c" becomes "a%20b%2Fc" and a slash in an id cannot add a path
// segment. The unsigned type keeps `c >> 4` within the 16 digits for bytes above 127.
std::string url_escape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A missing name and a value of the wrong type both give the fallback, so one bad field does not
// lose the whole reply.
template <class T>
T field(const json& j, const char* name, T fallback) {
  if (!j.is_object() || !j.contains(name)) return fallback;
  try {
    return j[name].get<T>();
  } catch (const json::exception&) {
    return fallback;
  }
}

}  // namespace

void OnlineClient::list(const std::string& sort, int page) {
  post([url = url_, key = key_, sort, page] {
    OnlineReply r;
    r.what = OnlineReply::List;
    Answer a = ask(url, key, "GET", "/api/levels?sort=" + url_escape(sort) + "&page=" + std::to_string(page));
    // A successful status is not enough: the body must also hold the array. If it does not, the
    // reply fails with a message of its own, as `a.message` is empty then.
    r.ok = a.ok && a.j.is_object() && a.j.contains("levels") && a.j["levels"].is_array();
    r.message = a.ok && !r.ok ? "the level server's list cannot be read" : a.message;
    if (r.ok)
      for (const json& l : a.j["levels"])
        r.levels.push_back(OnlineLevel{field<std::string>(l, "id", ""), field<std::string>(l, "name", ""),
                                       field<std::string>(l, "author", ""), field<int64_t>(l, "likes", 0),
                                       field<int64_t>(l, "clears", 0), field<int64_t>(l, "best_frames", -1)});
    return r;
  });
}

void OnlineClient::level(const std::string& id) {
  post([url = url_, key = key_, id] {
    OnlineReply r;
    r.what = OnlineReply::Level;
    r.id = id;
    Answer a = ask(url, key, "GET", "/api/levels/" + url_escape(id));
    r.ok = a.ok;
    r.message = a.message;
    // The body is passed on only on success, so an error answer is never taken for a level file.
    r.body = a.ok ? a.body : "";
    return r;
  });
}

void OnlineClient::like(const std::string& id, bool on) {
  post([url = url_, key = key_, id, on] {
    OnlineReply r;
    r.what = OnlineReply::Like;
    r.id = id;
    Answer a = ask(url, key, on ? "POST" : "DELETE", "/api/levels/" + url_escape(id) + "/like");
    r.ok = a.ok;
    r.message = a.ok ? (on ? "Liked" : "Like taken back") : a.message;
    return r;
  });
}

void OnlineClient::board(const std::string& id) {
  post([url = url_, key = key_, id] {
    OnlineReply r;
    r.what = OnlineReply::Board;
    r.id = id;
    Answer a = ask(url, key, "GET", "/api/levels/" + url_escape(id) + "/times");
    r.ok = a.ok && a.j.is_object() && a.j.contains("times") && a.j["times"].is_array();
    r.message = a.ok && !r.ok ? "the board cannot be read" : a.message;
    if (r.ok)
      for (const json& t : a.j["times"])
        r.times.push_back(OnlineTime{field<int>(t, "rank", 0), field<std::string>(t, "name", ""),
                                     field<int64_t>(t, "frames", 0), field<int>(t, "deaths", 0)});
    return r;
  });
}

void OnlineClient::run(const std::string& id, int rank) {
  post([url = url_, key = key_, id, rank] {
    OnlineReply r;
    r.what = OnlineReply::Run;
    r.id = id;
    // Copied from the request, so the reply names the rank asked for even when it fails.
    r.rank = rank;
    Answer a = ask(url, key, "GET", "/api/levels/" + url_escape(id) + "/times/" + std::to_string(rank) + "/run");
    r.ok = a.ok;
    r.message = a.message;
    r.body = a.ok ? a.body : "";
    return r;
  });
}

void OnlineClient::submit_time(const std::string& id, const std::string& run) {
  post([url = url_, key = key_, id, run] {
    OnlineReply r;
    r.what = OnlineReply::Time;
    r.id = id;
    Answer a = ask(url, key, "POST", "/api/levels/" + url_escape(id) + "/times", run, "text/plain");
    r.ok = a.ok;
    // Read before the message, which quotes it. An answer with rank 3 and "improved" true gives
    // "Time kept: rank 3"; without "improved" it counts as not faster.
    r.rank = field<int>(a.j, "rank", 0);
    r.message = !a.ok                             ? a.message
                : field<bool>(a.j, "improved", false) ? "Time kept: rank " + std::to_string(r.rank)
                                                      : "Not faster than your time on the board (rank " +
                                                            std::to_string(r.rank) + ")";
    return r;
  });
}

void OnlineClient::upload(const std::string& name, const std::string& level) {
  post([url = url_, key = key_, name, level] {
    OnlineReply r;
    r.what = OnlineReply::Upload;
    Answer a = ask(url, key, "POST", "/api/levels?name=" + url_escape(name), level);
    r.ok = a.ok;
    // A new level has no id until the server answers, so it comes from the reply and is empty if
    // absent.
    r.id = field<std::string>(a.j, "id", "");
    r.message = a.ok ? "Uploaded: the server checked its proof" : "Upload refused: " + a.message;
    return r;
  });
}

#else  // a build without an HTTP client: the screen says so

bool online_available() { return false; }
// No thread is started and post drops its job, so the pending count stays 0 and busy() is false.
OnlineClient::OnlineClient(std::string url, std::string key) : url_(std::move(url)), key_(std::move(key)) {}
OnlineClient::~OnlineClient() = default;
void OnlineClient::post(std::function<OnlineReply()>) {}
void OnlineClient::work(std::shared_ptr<Shared>) {}
std::vector<OnlineReply> OnlineClient::take() { return {}; }
void OnlineClient::list(const std::string&, int) {}
void OnlineClient::level(const std::string&) {}
void OnlineClient::like(const std::string&, bool) {}
void OnlineClient::board(const std::string&) {}
void OnlineClient::run(const std::string&, int) {}
void OnlineClient::submit_time(const std::string&, const std::string&) {}
void OnlineClient::upload(const std::string&, const std::string&) {}

#endif

}  // namespace zt
