// The art catalogue: sprites that scenes name, a painter for every sprite the
// kinds declared, and every sound and track. Runs after all kinds registered.
#include "art/sounds.h"
#include "art/sprites.h"
#include "art/tiled.h"
#include "runtime/scene.h"
#include "state/subsystems.h"

namespace zt {

void register_art() {
  art::declare_named_sprites();
  art::paint_all_sprites();
  art::declare_sounds();
  // A layout saved by a Tiled that could not open our pictures still scales as drawn.
  set_kind_picture_size([](const std::string& kind, double& w, double& h) {
    const KindInfo* k = Kinds::get().find(kind);
    if (!k) return false;
    const art::PictureSize s = art::kind_picture_size(*k);
    w = s.w;
    h = s.h;
    return true;
  });
}

}  // namespace zt
