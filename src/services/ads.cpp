/*
 * Passes the game's advert calls to one replaceable service, which is a DesktopAds from first use
 * until set_service installs another. The free functions go through service() at the time of each
 * call, so a replacement takes effect at once. DesktopAds turns its calls into trace events.
 */
#include "services/ads.h"
#include "runtime/world.h"
#include "services/settings.h"

namespace zt::ads {

namespace {

void record(const char* call, TraceFields more = {}) {
  TraceFields f{{"call", std::string(call)}};
  for (auto& kv : more) f.push_back(std::move(kv));
  W().trace_event("service", f);
}

std::unique_ptr<AdService>& current() {
  static std::unique_ptr<AdService> s = std::make_unique<DesktopAds>();
  return s;
}

}  // namespace

void DesktopAds::load_rewarded(const std::string& unit_id) {
  record("ad_load_rewarded", {{"unit", unit_id}});
}
void DesktopAds::initialise(const std::string& interstitial_unit_id, const std::string& app_id) {
  record("ad_initialise", {{"unit", interstitial_unit_id}, {"app", app_id}});
}
void DesktopAds::load_interstitial() { record("ad_load_interstitial"); }
void DesktopAds::show_rewarded() { record("ad_show_rewarded"); }
void DesktopAds::show_interstitial() { record("ad_show_interstitial"); }

AdService& service() { return *current(); }
// Passing null puts a new DesktopAds in place, so service() has an object to return. The previous
// service is destroyed here, so a reference taken earlier from service() must not be used
// afterwards.
void set_service(std::unique_ptr<AdService> s) {
  current() = s ? std::move(s) : std::make_unique<DesktopAds>();
}

void start_up() {
  const services::Settings s = services::settings();
  service().load_rewarded(s.ad_rewarded_unit);
  service().initialise(s.ad_interstitial_unit, s.ad_app_id);
  service().load_interstitial();
}

void show_rewarded() { service().show_rewarded(); }
void show_interstitial() { service().show_interstitial(); }

int roll() {
  int k = static_cast<int>(W().rng.integer(9));
  if (k < 4) show_rewarded();
  else if (k > 4) show_interstitial();
  return k;
}

}  // namespace zt::ads
