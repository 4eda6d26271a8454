// Shared levels dropped on the window: each is checked on a thread of its
// own, so the game plays on while its proof replays. A line over the play
// shows how far the check has gone; Escape or the pad's B cancels it. A level
// whose check holds is kept in a free slot, as --import keeps it.
#pragma once
#include <memory>
#include <string>

namespace zt {

class World;

class DroppedLevels {
 public:
  explicit DroppedLevels(World& w);
  ~DroppedLevels();  // a check still running is cancelled and waited for
  DroppedLevels(const DroppedLevels&) = delete;
  DroppedLevels& operator=(const DroppedLevels&) = delete;

  // Queues a file; checks begin one at a time.
  void drop(const std::string& path);
  // Once a frame: shows the progress, keeps a level whose check ended.
  void poll();
  bool busy() const;
  double progress() const;  // of the check in progress, 0 to 1

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zt
