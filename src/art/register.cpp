// The art catalogue: sprites that scenes name, a painter for every sprite the
// kinds declared, and every sound and track. Runs after all kinds registered.
#include "art/sounds.h"
#include "art/sprites.h"
#include "state/subsystems.h"

namespace zt {

void register_art() {
  art::declare_named_sprites();
  art::paint_all_sprites();
  art::declare_sounds();
}

}  // namespace zt
