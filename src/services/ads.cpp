/*
 * Forwards each advert request to one replaceable service object, which by default only writes a
 * trace event. `roll` and `start_up` reach it through `service()`, so a replacement given to
 * `set_service` takes effect at the next call.
 */
#include "services/ads.h"
#include "runtime/world.h"
#include "services/settings.h"

namespace zt::ads {

namespace {

void record(World& w, const char* call, TraceFields more = {}) {
  TraceFields f{{"call", std::string(call)}};
  for (auto& kv : more) f.push_back(std::move(kv));
  w.trace_event("service", f);
}

// Built on first use, so it is ready however early a caller comes.
std::unique_ptr<AdService>& current() {
  static std::unique_ptr<AdService> s = std::make_unique<DesktopAds>();
  return s;
}

}  // namespace

void DesktopAds::load_rewarded(World& w, const std::string& unit_id) {
  record(w, "ad_load_rewarded", {{"unit", unit_id}});
}
void DesktopAds::initialise(World& w, const std::string& interstitial_unit_id, const std::string& app_id) {
  record(w, "ad_initialise", {{"unit", interstitial_unit_id}, {"app", app_id}});
}
void DesktopAds::load_interstitial(World& w) { record(w, "ad_load_interstitial"); }
void DesktopAds::show_rewarded(World& w) { record(w, "ad_show_rewarded"); }
void DesktopAds::show_interstitial(World& w) { record(w, "ad_show_interstitial"); }

AdService& service() { return *current(); }
void set_service(std::unique_ptr<AdService> s) {
  // Null puts a fresh desktop service back, so `service()` still has an object to return; the
  // replaced one is destroyed here, which ends references to it.
  current() = s ? std::move(s) : std::make_unique<DesktopAds>();
}

void start_up(World& w) {
  const services::Settings s = services::settings(w);
  service().load_rewarded(w, s.ad_rewarded_unit);
  service().initialise(w, s.ad_interstitial_unit, s.ad_app_id);
  service().load_interstitial(w);
}

void show_rewarded(World& w) { service().show_rewarded(w); }
void show_interstitial(World& w) { service().show_interstitial(w); }

int roll(World& w) {
  int k = static_cast<int>(w.rng.integer(9));
  if (k < 4) show_rewarded(w);
  else if (k > 4) show_interstitial(w);
  return k;
}

}  // namespace zt::ads
