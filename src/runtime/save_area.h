// The save area: the one folder every file the game keeps lies in, and the
// one way into it. Files and subfolders are named from the save area down
// ("records/level_one/best.run"), each part a plain name; every folder on the
// way is opened without following a link, so a folder swapped for a link to
// somewhere else is refused (one line on standard error) instead of written
// through. Writes are atomic (a fresh temporary file, flushed, renamed into
// place); a write that must not replace anything renames only where nothing
// stands. Reads are capped. A damaged file is kept aside in distinct
// numbered copies.
//
// This header is portable; what it asks of the system lives in
// save_area_posix.cpp (and in a Windows file of its own on that port).
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

// The folder of another run's scratch data, cleaned as the game starts.
inline constexpr std::string_view kScratchFolder = "scratch";
// Held while a game uses the save area.
inline constexpr std::string_view kLockFile = "zantrel.lock";

enum class SaveStatus {
  Ok,
  Exists,   // a create-only write found something under the name
  Refused,  // a folder on the way or the target is a link or not what it should be
  Failed,   // the system said no (a full disk, a read-only folder)
};

enum class SaveKind { None, File, Folder, Link, Other, Unreachable };

// Failed and refused writes, each said once a run: on standard error at once,
// and queued for the screen, where the game shows them as a small notice.
// Saves on the background thread report here too.
class SaveReport {
 public:
  // `to_stderr` false: a caller that says the failure in its own words.
  explicit SaveReport(bool to_stderr = true) : to_stderr_(to_stderr) {}
  // Says `line` and queues `notice`, unless `key` was said already.
  void say(const std::string& key, const std::string& line, const std::string& notice);
  std::vector<std::string> take_notices();
  // Queues `notice` alone: standard error heard of it already.
  void show(const std::string& key, const std::string& notice);

 private:
  const bool to_stderr_;
  std::mutex m_;
  std::set<std::string> told_;
  std::vector<std::string> pending_;
};

class SaveArea {
 public:
  // A folder names a save area; `report`, when given, hears every failure
  // (without one they are said on standard error alone).
  SaveArea(std::string root, SaveReport* report = nullptr);  // NOLINT: a folder is a save area
  SaveArea(const char* root) : SaveArea(std::string(root)) {}  // NOLINT
  const std::string& root() const { return root_; }
  SaveReport* report() const { return report_; }
  // The full path of a place in the area, for messages and for tools.
  std::string path(std::string_view rel) const;

  // A place is "name" or "folder/.../name", every part a plain file name;
  // anything else names nothing and is refused.
  static bool valid(std::string_view rel);

  SaveKind kind(std::string_view rel) const;
  bool exists(std::string_view rel) const { return kind(rel) == SaveKind::File; }
  // The whole file if it is a regular file of at most `max_bytes`.
  std::optional<std::string> read(std::string_view rel, size_t max_bytes, std::string* why = nullptr) const;
  // Replaces the file whole, making the folders on the way when missing.
  SaveStatus write(std::string_view rel, std::string_view data) const;
  // Writes the file only where nothing stands under its name, even when
  // something appears there while it is written.
  SaveStatus write_new(std::string_view rel, std::string_view data) const;
  // Writes `data` as "<prefix><n><suffix>" in `folder` for the first n in
  // [first, last] with nothing under it; each name is claimed by one writer
  // only, so writers racing each other get different numbers. 0 when none is
  // free or the write failed (`status` says which).
  int write_numbered(std::string_view folder, std::string_view prefix, std::string_view suffix, int first, int last,
                     std::string_view data, SaveStatus* status = nullptr) const;
  // Renames within one folder, over what `to` names.
  bool rename(std::string_view from, std::string_view to) const;
  bool remove(std::string_view rel) const;
  bool make_folder(std::string_view rel) const;  // "." the save area itself

  // Keeps `content` (a damaged version of `rel`) as "<rel>.damaged", then
  // ".damaged.2" up to ".5"; a content kept already is not kept again, and
  // once all are taken the oldest goes.
  void keep_damaged_copy(std::string_view rel, std::string_view content) const;
  // Moves a damaged file out of the way into one of those copies.
  void set_aside_damaged(std::string_view rel) const;

  // As the game starts: the temporary files of killed writes, anywhere in
  // the area, and the scratch folders of runs that are gone. Returns how
  // many went.
  int clean() const;

  // Says a failure once a run: `rel` is the place, `why` the reason; a
  // folder refused is not used, a file not saved.
  void say_failure(std::string_view rel, const std::string& why, bool folder = false) const;

 private:
  std::string root_;
  SaveReport* report_ = nullptr;
};

// One game at a time on a save area. The lock is the system's own lock on a
// file of the area, which ends with the process however it ends, so a
// crashed game never leaves it held.
class SaveAreaLock {
 public:
  // nullptr when another game holds it; `why` then says so in one line.
  // A save area that cannot hold the file (read-only) is used unlocked.
  static std::unique_ptr<SaveAreaLock> take(const std::string& root, std::string& why);
  ~SaveAreaLock();
  SaveAreaLock(const SaveAreaLock&) = delete;
  SaveAreaLock& operator=(const SaveAreaLock&) = delete;

 private:
  explicit SaveAreaLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// A folder of its own in a save area's scratch folder, removed with the
// object; one a killed run left is removed at the next start.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& save_root);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Where scratch folders of second worlds (replays, proofs) go: the save area
// of the running game once it has said so, else a private folder of this
// user's in the system's temporary folder (empty when none can be had).
void use_scratch_of(const std::string& save_root);
std::string scratch_root();

// Outside the save area (an export named on the command line): writes a new
// file at `path`, never replacing anything there, even something created
// while the file was written. Stale temporaries of earlier killed writes
// beside it go first.
SaveStatus write_new_file(const std::string& path, std::string_view data, std::string* why = nullptr);

// What a path is, in words ("a named pipe (FIFO)", "a folder"), for a file
// the player named that cannot be read; empty when it is a regular file.
std::string describe_non_file(const std::string& path);

}  // namespace zt
