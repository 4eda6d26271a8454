#include "state/scene_file_watch.h"
#include <filesystem>
#include <iostream>
#include "state/game.h"

namespace zt {

SceneFileWatch::SceneFileWatch(std::string file, std::string scene)
    : file_(std::move(file)), scene_(std::move(scene)), seen_(stamp_of(file_)) {}

SceneFileWatch::Stamp SceneFileWatch::stamp_of(const std::string& file) {
  // The time and size together: a save within the clock's granularity
  // mostly changes the size, and an editor's temporary-then-rename save
  // always changes the time.
  std::error_code ec;
  Stamp s;
  const auto t = std::filesystem::last_write_time(file, ec);
  if (ec) return s;
  s.time = static_cast<int64_t>(t.time_since_epoch().count());
  const auto n = std::filesystem::file_size(file, ec);
  s.size = ec ? -1 : static_cast<int64_t>(n);
  return s;
}

std::optional<std::string> SceneFileWatch::frame(World& w) {
  if (--countdown_ > 0) return std::nullopt;
  countdown_ = kEveryFrames;
  const Stamp now = stamp_of(file_);
  // Gone (an editor between deleting and writing) or unchanged: look again later.
  if (now.size < 0 || now == seen_) return std::nullopt;
  seen_ = now;
  std::string error, name;
  if (!load_extra_scene(w, file_, error, name)) {
    std::cerr << "zantrel: " << file_ << " not reloaded: " << error << "; the level plays on as it was\n";
    return "Not reloaded: " + error;
  }
  const bool here = w.scene_name() == scene_;
  scene_ = name;
  // The level starts again with its new layout, wherever the player was in it.
  if (here && w.scene_name() == name) w.restart_scene();
  else if (here) w.goto_scene(name);
  std::cerr << "zantrel: " << file_ << " reloaded\n";
  return "Reloaded " + std::filesystem::path(file_).filename().string();
}

}  // namespace zt
