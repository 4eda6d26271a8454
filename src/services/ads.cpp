#include "services/ads.h"
#include "runtime/world.h"

namespace zt::ads {

void show_rewarded() { W().trace_event("service", {{"call", std::string("ad_show_rewarded")}}); }
void show_interstitial() { W().trace_event("service", {{"call", std::string("ad_show_interstitial")}}); }

}  // namespace zt::ads
