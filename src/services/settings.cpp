#include "services/settings.h"
#include "runtime/files.h"
#include "runtime/ini.h"
#include "runtime/world.h"

namespace zt::services {

Settings settings(const World& w) {
  Settings s;
  auto text = w.save_area().read(kSettingsFile, 1u << 16);
  if (!text) return s;
  IniFile ini = IniFile::parse(*text);
  // An empty value would leave a service without an id: keep the default then.
  auto take = [&](const char* section, const char* key, std::string& out) {
    std::string v = ini.read_text(section, key, "");
    if (!v.empty()) out = v;
  };
  take("ads", "app_id", s.ad_app_id);
  take("ads", "rewarded_unit", s.ad_rewarded_unit);
  take("ads", "interstitial_unit", s.ad_interstitial_unit);
  take("store", "url", s.store_url);
  return s;
}

}  // namespace zt::services
