/*
 * Registers the music, advert, notification and rating kinds in turn, through one entry point.
 */
#include "services/ad_kinds.h"
#include "services/music.h"
#include "services/notify_kinds.h"
#include "services/rate.h"
#include "state/subsystems.h"

namespace zt {

void register_services_kinds() {
  register_music_kinds();
  register_ad_kinds();
  register_notify_kinds();
  register_rate_kinds();
}

}  // namespace zt
