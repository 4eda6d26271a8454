// The camera follow and region sleep, shared by the runner, the start marker,
// the ghost, the win sequence, the editor camera and the title camera.
#include "player/player.h"
#include "runtime/world.h"
#include "state/game_state.h"

namespace zt {

namespace {
// Each frame the view covers this share of the remaining distance.
constexpr double kEase = 0.05;
// The followed entity stands this far behind the view's centre, so more of
// the way ahead shows.
constexpr double kLead = 100;
// ... and at this fraction of the view's height from the top (H / 2.5).
constexpr double kHeightDiv = 2.5;
}  // namespace

void Cameras(const Entity& e) {
  View& v = e.world->view;
  const double verso = G().verso;
  double centre;
  if (feq(verso, 0)) {
    centre = v.width / 2 - kLead;
  } else if (feq(verso, 1)) {
    centre = v.width / 2 + kLead;
  } else {
    return;
  }
  v.x += (e.x - centre - v.x) * kEase;
  v.y += (e.y - v.height / kHeightDiv - v.y) * kEase;
}

void Cameras1(const Entity& e) {
  View& v = e.world->view;
  v.x += (e.x - v.width / 2 - v.x) * kEase;
  v.y += (e.y - v.height / kHeightDiv - v.y) * kEase;
}

void region_sleep(const Entity& caller, std::initializer_list<const char*> keep) {
  World& w = *caller.world;
  w.activate_all();
  w.deactivate_outside(w.view.x, w.view.y, w.view.width, w.view.height, &caller);
  for (const char* k : keep) w.activate_kind(k);
}

}  // namespace zt
