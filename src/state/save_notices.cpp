#include "state/save_notices.h"
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include "runtime/world.h"
#include "state/notice_plate.h"

namespace zt {

namespace {

constexpr int64_t kShownFrames = 200;  // four seconds at 50 frames a second

// What this world's screen has left to say. Only drawing reads it: the
// simulation never sees a failed save.
struct SaveNotices {
  std::deque<std::string> waiting;
  std::string shown;
  int64_t until = -1;  // the frame the notice shown goes at
};

}  // namespace

void install_save_notices(World& w) {
  auto s = std::make_shared<SaveNotices>();
  w.on_extra_draw.add([s](World& world, int layer) {
    if (layer != 1) return;
    for (std::string& n : world.take_save_notices()) s->waiting.push_back(std::move(n));
    if (world.frame_count >= s->until && !s->waiting.empty()) {
      s->shown = std::move(s->waiting.front());
      s->waiting.pop_front();
      s->until = world.frame_count + kShownFrames;
    }
    if (world.frame_count >= s->until) return;
    const double fade = std::min(1.0, static_cast<double>(s->until - world.frame_count) / 25.0);
    draw_notice_plate(world, s->shown, fade, true);
  });
}

}  // namespace zt
