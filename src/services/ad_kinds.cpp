/*
 * Starts the advertising service or makes an advert roll as an entity is created, and registers
 * both entity kinds, at most once.
 */
#include "services/ad_kinds.h"
#include "runtime/kinds.h"
#include "services/declare.h"
#include "services/ads.h"

namespace zt {

void banner::on_create() { ads::start_up(*world); }

void mostrainter::on_create() { kkk = ads::roll(*world); }

void register_ad_kinds() {
  if (Kinds::get().find("banner")) return;
  Kinds::get().add<banner>(services::kind_info("banner"));
  Kinds::get().add<mostrainter>(services::kind_info("mostrainter"));
}

}  // namespace zt
