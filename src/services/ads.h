// The advertising service as the game calls it. Every call is fire and
// forget: the game reads no result and handles no advert event.
//
// On desktop the service shows nothing to the player; every call is recorded
// in the trace ("service" events). A phone build installs its own AdService.
#pragma once
#include <memory>
#include <string>

namespace zt {
class World;
}

namespace zt::ads {

// Each call names the world it is made from (the desktop service records it
// in that world's trace).
class AdService {
 public:
  virtual ~AdService() = default;
  virtual void load_rewarded(World& w, const std::string& unit_id) = 0;
  virtual void initialise(World& w, const std::string& interstitial_unit_id, const std::string& app_id) = 0;
  virtual void load_interstitial(World& w) = 0;
  virtual void show_rewarded(World& w) = 0;
  virtual void show_interstitial(World& w) = 0;
};

// The desktop service: records each call, shows nothing.
class DesktopAds : public AdService {
 public:
  void load_rewarded(World& w, const std::string& unit_id) override;
  void initialise(World& w, const std::string& interstitial_unit_id, const std::string& app_id) override;
  void load_interstitial(World& w) override;
  void show_rewarded(World& w) override;
  void show_interstitial(World& w) override;
};

// The service of the run (DesktopAds unless replaced).
AdService& service();
void set_service(std::unique_ptr<AdService> s);

// Start-up of the service with the ids from the settings: load the rewarded
// video, initialise with the interstitial unit and the application id, load
// the interstitial, in this order.
void start_up(World& w);

void show_rewarded(World& w);      // a rewarded video advert
void show_interstitial(World& w);  // an interstitial advert

// The advert roll made after a death: a uniform integer 0..9 from the game's
// random generator; 0 to 3 shows the rewarded video, 5 to 9 the
// interstitial, 4 nothing. Returns the integer drawn.
int roll(World& w);

}  // namespace zt::ads
