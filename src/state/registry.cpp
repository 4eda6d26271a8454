// The one place that knows every kind: each subsystem's register function
// adds its own, and this calls them all once.
#include "runtime/kinds.h"
#include "state/init.h"
#include "state/subsystems.h"

namespace zt {

void register_state_kinds() {
  Kinds::get().add<init>({.name = "init"});
}

void register_all_kinds() {
  static bool done = false;
  if (done) return;
  done = true;
  register_state_kinds();
  register_player_kinds();
  register_elements_kinds();
  register_progression_kinds();
  register_story_kinds();
  register_frontend_kinds();
  register_editor_kinds();
  register_services_kinds();
  // Last: the art catalogue paints the sprites the kinds declared.
  register_art();
  Kinds::get().finalise();
}

}  // namespace zt
