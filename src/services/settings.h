// Identifiers of the outside services. Each has a default here; a file
// "services.ini" in the save area may override any of them:
//
//   [ads]
//   app_id=...
//   rewarded_unit=...
//   interstitial_unit=...
//   [store]
//   url=https://...
#pragma once
#include "state/save_files.h"
#include <string>

namespace zt {
class World;
}

namespace zt::services {

inline constexpr const char* kSettingsFile = save_files::kServices;

struct Settings {
  std::string ad_app_id = "zantrel-desktop-app";
  std::string ad_rewarded_unit = "zantrel-rewarded-video";
  std::string ad_interstitial_unit = "zantrel-interstitial";
  std::string store_url = "https://play.google.com/store/apps/details?id=com.zantrel.game";
};

// The defaults with the overrides of the settings file in the world's save
// area (a missing or unreadable file leaves the defaults).
Settings settings(const World& w);

}  // namespace zt::services
