// The platform's local notifications as the game calls them: schedule, walk
// the pending ones (first, then next until the id is negative), cancel; and
// the notification event the platform sends to the game.
//
// The desktop service keeps the pending notifications in a small JSON file
// in the save area, so they outlive the run as a phone's would. A notification
// whose fire time has passed is delivered (the event is raised and it leaves
// the pending list) when the game polls for due notifications.
#pragma once
#include "state/save_files.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

namespace zt {
class World;
}

namespace zt::notify {

// The record filled by first / next pending: "id", "fire_time" (seconds since
// the epoch), "title", "message", "data". An event record holds "type",
// "status" and, by case, "error", "reg_id" or "data".
using Record = nlohmann::ordered_json;

// Each call names the world it is made from: the desktop service keeps its
// file in that world's save area and records the call in its trace.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  // Returns the new notification's id (0 or more), or -1 if it was refused.
  virtual int schedule(World& w, double fire_time, const std::string& title, const std::string& message,
                       const std::string& data) = 0;
  // Fills `rec` with the first pending notification and returns its id, or
  // returns -1 (and clears `rec`) when none is pending.
  virtual int first_pending(World& w, Record& rec) = 0;
  // The pending notification after the one `rec` holds (by id, so the walk
  // goes on when the current one has been cancelled); -1 when none is left.
  virtual int next_pending(World& w, Record& rec) = 0;
  virtual void cancel(World& w, int id) = 0;
  // Delivers every notification due at `now`: each leaves the pending list
  // and `event` receives its event record.
  virtual void deliver_due(World& w, double now, const std::function<void(const Record&)>& event) = 0;
};

// The desktop service, stored in the file `file_name` of the calling world's
// save area.
class FileNotifications : public NotificationService {
 public:
  explicit FileNotifications(std::string file_name = save_files::kNotifications);
  int schedule(World& w, double fire_time, const std::string& title, const std::string& message,
               const std::string& data) override;
  int first_pending(World& w, Record& rec) override;
  int next_pending(World& w, Record& rec) override;
  void cancel(World& w, int id) override;
  void deliver_due(World& w, double now, const std::function<void(const Record&)>& event) override;

 private:
  struct Store {
    int next_id = 0;
    std::vector<Record> pending;  // ascending ids
  };
  Store load(const World& w) const;
  bool save(const World& w, const Store& s) const;
  int fill_from(const Store& s, int after, Record& rec) const;
  std::string file_;
};

// The service of the run (FileNotifications unless replaced).
NotificationService& service();
void set_service(std::unique_ptr<NotificationService> s);

}  // namespace zt::notify
