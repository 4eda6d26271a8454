/*
 * Keeps pending local notifications in a JSON file and hands over those that have come due. No
 * list is cached between calls: each operation loads the file into a `Store`, and one that changes
 * the list writes the whole of it back. `load` checks the fields it keeps and sorts by id, so the
 * other methods read records without further checks. A walk starts with `first_pending` and passes
 * the same record on to `next_pending`.
 */
#include "services/notifications.h"
#include <algorithm>
#include <iostream>
#include <set>
#include "runtime/files.h"
#include "runtime/json_depth.h"
#include "runtime/world.h"

namespace zt::notify {

namespace {

constexpr const char* kFormat = "zantrel-notifications";
constexpr int kVersion = 1;

void record_call(World& w, TraceFields f) { w.trace_event("service", f); }

std::unique_ptr<NotificationService>& current() {
  static std::unique_ptr<NotificationService> s = std::make_unique<FileNotifications>();
  return s;
}

}  // namespace

FileNotifications::FileNotifications(std::string file_name) : file_(std::move(file_name)) {}

// File layout, version 1:
//   {"format": "zantrel-notifications", "version": 1, "next_id": N,
//    "pending": [{"id", "fire_time", "title", "message", "data"}, ...]}
// A missing file is an empty list. A file that does not parse, or has another
// format or version, also reads as empty; it is kept aside as "<name>.damaged" (or a numbered copy)
// before the next write replaces it, so nothing is silently destroyed.
FileNotifications::Store FileNotifications::load(const World& w) const {
  Store s;
  const SaveArea area = w.save_area();
  // A name that is not a plain file name gives the same empty store as an absent file.
  auto text = is_plain_file_name(file_) ? area.read(file_, 4u << 20) : std::nullopt;
  if (!text) return s;
  // Why the file, or one of its notifications, cannot be taken as it is.
  std::string fault;
  nlohmann::json j;
  // Depth is tested first so that text nested too deep never reaches the parser, which is told not
  // to throw and returns a discarded value on bad syntax.
  if (!json_depth_within(*text)) fault = "nested too deep";
  else j = nlohmann::json::parse(*text, nullptr, false);
  if (fault.empty() && (j.is_discarded() || !j.is_object())) fault = "not a JSON object";
  auto is_text = [&](const nlohmann::json& o, const char* k) { return o.contains(k) && o[k].is_string(); };
  if (fault.empty() && !(is_text(j, "format") && j["format"] == kFormat))
    fault = "not a notifications file";
  else if (fault.empty() && !(j.contains("version") && j["version"].is_number_integer() && j["version"] == kVersion))
    fault = "a version this game does not know";
  else if (fault.empty() && !(j.contains("pending") && j["pending"].is_array()))
    fault = "no list of pending notifications";
  else if (fault.empty() && j.contains("next_id") && !j["next_id"].is_number_integer())
    fault = "next_id is not a whole number";
  if (fault.empty()) {
    constexpr int64_t kMaxId = 1 << 30;
    // Clamped while still 64 bits wide, so the cast to int cannot change the value: -5 becomes 0.
    if (j.contains("next_id")) s.next_id = static_cast<int>(std::clamp<int64_t>(j["next_id"].get<int64_t>(), 0, kMaxId));
    for (const auto& n : j["pending"]) {
      // Each field must have its type; a notification that breaks that is dropped.
      bool ok = n.is_object() && n.contains("id") && n["id"].is_number_integer() && n["id"].get<int64_t>() >= 0 &&
                n["id"].get<int64_t>() < kMaxId;
      ok = ok && (!n.contains("fire_time") || n["fire_time"].is_number());
      for (const char* k : {"title", "message", "data"}) ok = ok && (!n.contains(k) || n[k].is_string());
      if (!ok) {
        // One bad record does not cost the others: the valid ones are kept, while the fault still
        // causes the whole original text to be copied aside.
        fault = "a pending notification with a field of the wrong type";
        continue;
      }
      int id = static_cast<int>(n["id"].get<int64_t>());
      Record r;
      r["id"] = id;
      r["fire_time"] = n.contains("fire_time") ? n["fire_time"].get<double>() : 0.0;
      for (const char* k : {"title", "message", "data"}) r[k] = n.contains(k) ? n[k].get<std::string>() : "";
      s.pending.push_back(std::move(r));
      // New ids stay above each one kept from the file, even if its counter lags: next_id 3 with a
      // pending id 7 gives 8. Ids are below 2^30, so the addition cannot overflow.
      s.next_id = std::max(s.next_id, id + 1);
    }
  } else {
    s = Store{};
  }
  if (!fault.empty()) {
    // Kept as it was beside the file before the next write replaces it.
    static std::set<std::string> told;  // once a run for each file and fault, not at every poll
    if (told.insert(file_ + "\n" + fault).second)
      std::cerr << "zantrel: " << file_ << ": " << fault << "; a copy is kept beside it as " << file_ << ".damaged\n";
    area.keep_damaged_copy(file_, *text);
  }
  // `fill_from` depends on this order, and the file may hold another.
  std::sort(s.pending.begin(), s.pending.end(),
            [](const Record& a, const Record& b) { return a["id"].get<int>() < b["id"].get<int>(); });
  return s;
}

bool FileNotifications::save(const World& w, const Store& s) const {
  nlohmann::ordered_json j;
  j["format"] = kFormat;
  j["version"] = kVersion;
  j["next_id"] = s.next_id;
  j["pending"] = nlohmann::ordered_json::array();
  for (const auto& r : s.pending) j["pending"].push_back(r);
  return is_plain_file_name(file_) && w.save_area().write(file_, j.dump(1) + "\n") == SaveStatus::Ok;
}

int FileNotifications::schedule(World& w, double fire_time, const std::string& title,
                                const std::string& message, const std::string& data) {
  Store s = load(w);
  Record r;
  r["id"] = s.next_id;
  r["fire_time"] = fire_time;
  r["title"] = title;
  r["message"] = message;
  r["data"] = data;
  s.pending.push_back(r);
  ++s.next_id;
  bool ok = save(w, s);
  // A failed write reports -1; the changed store is local and is dropped with the call.
  int id = ok ? r["id"].get<int>() : -1;
  record_call(w, {{"call", std::string("notify_schedule")}, {"id", static_cast<double>(id)},
               {"fire_time", fire_time}, {"title", title}, {"message", message}, {"data", data},
               {"ok", ok}});
  return id;
}

// With ids ascending, the first id above `after` is the nearest one, and an `after` of -1 accepts
// id 0. No exact match is needed: with 2 and 9 left, a walk standing on a cancelled 5 goes on to
// 9.
int FileNotifications::fill_from(const Store& s, int after, Record& rec) const {
  for (const auto& r : s.pending) {
    if (r["id"].get<int>() > after) {
      rec = r;
      return r["id"].get<int>();
    }
  }
  rec = Record::object();
  return -1;
}

int FileNotifications::first_pending(World& w, Record& rec) {
  int id = fill_from(load(w), -1, rec);
  record_call(w, {{"call", std::string("notify_first")}, {"id", static_cast<double>(id)}});
  return id;
}

int FileNotifications::next_pending(World& w, Record& rec) {
  int after = rec.is_object() && rec.contains("id") && rec["id"].is_number_integer()
                  ? rec["id"].get<int>()
                  : -1;
  // A record without a usable id cannot mark a place in the walk, so the file is not read and the
  // walk ends.
  int id = after < 0 ? -1 : fill_from(load(w), after, rec);
  if (after < 0) rec = Record::object();
  record_call(w, {{"call", std::string("notify_next")}, {"id", static_cast<double>(id)}});
  return id;
}

void FileNotifications::cancel(World& w, int id) {
  Store s = load(w);
  auto it = std::find_if(s.pending.begin(), s.pending.end(),
                         [id](const Record& r) { return r["id"].get<int>() == id; });
  // An unknown id writes nothing but is still traced.
  bool found = it != s.pending.end();
  if (found) {
    s.pending.erase(it);
    save(w, s);
  }
  record_call(w, {{"call", std::string("notify_cancel")}, {"id", static_cast<double>(id)},
               {"found", found}});
}

void FileNotifications::deliver_due(World& w, double now, const std::function<void(const Record&)>& event) {
  Store s = load(w);
  std::vector<Record> due;
  std::erase_if(s.pending, [&](const Record& r) {
    // A fire time equal to `now` counts as due: at 100, a record for 100 leaves and one for 100.5
    // stays.
    if (r["fire_time"].get<double>() > now) return false;
    due.push_back(r);
    return true;
  });
  if (due.empty()) return;
  // Saved before any event is raised: a handler may schedule or cancel, and a later save of this
  // older list would overwrite its change.
  save(w, s);
  for (const auto& r : due) {
    Record ev;
    ev["type"] = "local";
    ev["status"] = "1";
    ev["data"] = r["data"];
    record_call(w, {{"call", std::string("notify_event")}, {"id", static_cast<double>(r["id"].get<int>())},
                 {"record", ev.dump()}});
    if (event) event(ev);
  }
}

NotificationService& service() { return *current(); }
void set_service(std::unique_ptr<NotificationService> s) {
  current() = s ? std::move(s) : std::make_unique<FileNotifications>();
}

}  // namespace zt::notify
