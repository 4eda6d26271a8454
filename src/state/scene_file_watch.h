// Takes a layout saved again (in Tiled, say) into the running game: the
// --scene-file is looked at a few times a second, and when it has changed
// its level restarts with the new layout. A save that cannot be loaded
// leaves the level as it was and says why once.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include "runtime/world.h"

namespace zt {

class SceneFileWatch {
 public:
  // `scene`: the name the file's scene has in the running game.
  SceneFileWatch(std::string file, std::string scene);
  // Once a frame. A message for the player when a change was taken or refused.
  std::optional<std::string> frame(World& w);
  // How many frames pass between looks at the file.
  static constexpr int kEveryFrames = 10;

 private:
  struct Stamp {
    int64_t time = 0;
    int64_t size = -1;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stamp_of(const std::string& file);
  std::string file_, scene_;
  Stamp seen_;
  int countdown_ = kEveryFrames;
};

}  // namespace zt
