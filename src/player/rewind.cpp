// The recorder behind the time rewind: one sample of x, y per frame for every
// member of the time_back_parent family, and the step back along them.
#include "player/player.h"
#include "runtime/world.h"
#include "state/game_state.h"

namespace zt {

void time_mech_create_main(player& p) {
  p.time_path.clear();
  G().time_mech_wait = 1;
  G().time_mech = 0;
}

void time_mech_step(World& w, double n) {
  GameState& g = G();
  const double every = n > 0 ? w.frame_rate / n : 0;
  if (flt(g.time_mech_wait, every)) {
    g.time_mech_wait += 1;
    return;
  }
  if (!feq(g.time_mech, 0)) return;
  g.time_mech_wait = 1;
  for (Entity* e : w.all("time_back_parent"))
    if (auto* p = dynamic_cast<player*>(e)) {
      p->time_path.push_back(p->x);
      p->time_path.push_back(p->y);
    }
}

void time_mech_back(World& w) {
  for (Entity* e : w.all("time_back_parent"))
    if (auto* p = dynamic_cast<player*>(e)) {
      auto& path = p->time_path;
      if (path.size() >= 2) path.resize(path.size() - 2);
      if (path.size() >= 2) {
        p->x = path[path.size() - 2];
        p->y = path[path.size() - 1];
      } else {
        p->x = p->start_x;
        p->y = p->start_y;
      }
    }
  G().time_mech = 1;
}

}  // namespace zt
