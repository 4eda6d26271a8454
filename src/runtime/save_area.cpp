// The portable part of the save area: names, and saying what failed.
#include "runtime/save_area.h"
#include <iostream>
#include <utility>
#include "runtime/files.h"

namespace zt {

// Both calls that queue notices share told_, so a key used by one silences the other. The lock
// covers the test and the queueing together, so two threads cannot both report one key.
void SaveReport::say(const std::string& key, const std::string& line, const std::string& notice) {
  std::lock_guard<std::mutex> lock(m_);
  if (!told_.insert(key).second) return;
  if (to_stderr_) std::cerr << line << "\n";
  pending_.push_back(notice);
}

void SaveReport::show(const std::string& key, const std::string& notice) {
  std::lock_guard<std::mutex> lock(m_);
  if (told_.insert(key).second) pending_.push_back(notice);
}

std::vector<std::string> SaveReport::take_notices() {
  std::lock_guard<std::mutex> lock(m_);
  // Empties the queue but keeps told_, so a notice already taken does not come back.
  return std::exchange(pending_, {});
}

// Trailing slashes go, so "saves//" becomes "saves", but a lone "/" stays; an empty root means the
// current folder.
SaveArea::SaveArea(std::string root, SaveReport* report) : root_(std::move(root)), report_(report) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (root_.empty()) root_ = ".";
}

std::string SaveArea::path(std::string_view rel) const { return rel == "." ? root_ : root_ + "/" + std::string(rel); }

bool SaveArea::valid(std::string_view rel) {
  if (rel.empty()) return false;
  size_t i = 0;
  // Runs while i equals the size too, so the empty part after the slash in "a/" is tested as well.
  while (i <= rel.size()) {
    size_t j = rel.find('/', i);
    if (j == std::string_view::npos) j = rel.size();
    const std::string_view part = rel.substr(i, j - i);
    if (!is_plain_file_name(part) || part.find('\\') != std::string_view::npos) return false;
    i = j + 1;
  }
  return true;
}

void SaveArea::say_failure(std::string_view rel, const std::string& why, bool folder) const {
  // Once a run for each place: an autosave that fails every minute says so once.
  static SaveReport quiet;  // without a world to show it: standard error alone
  SaveReport& r = report_ ? *report_ : quiet;
  // The full path is the key, so equal names in two areas are reported separately.
  const std::string where = path(rel);
  const std::string shown = rel == "." ? std::string("the save folder") : std::string(rel);
  if (folder)
    r.say(where, "zantrel: not using " + where + ": " + why + "; the game plays on without it",
          "Not using " + shown + ": " + why);
  else
    r.say(where, "zantrel: could not save " + where + ": " + why, "Could not save " + shown + ": " + why);
  // Nobody reads the fallback's queue, so it is emptied here to keep it from growing.
  if (!report_) (void)r.take_notices();
}

}  // namespace zt
