// The advertising service: start-up order with the ids from the settings, and
// the advert roll's shares.
#include "services/ad_kinds.h"
#include "services/ads.h"
#include "services/settings.h"
#include "services_support.h"

namespace zt::test {
namespace {

// Follows the advert calls through the recorded service trace, checking their order, the ids they
// carry and how often each kind comes up. The fixture starts an empty scene, and each test then
// creates the entities it wants to observe. The trace keeps growing during a test, so calls made
// by a later entity are found at the next index.
class ServicesAds : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    tw->add_empty_scene("svc_ads");
    tw->start("svc_ads");
  }
  std::vector<std::string> ad_calls() {
    std::vector<std::string> out;
    for (auto& e : tw->events("service")) {
      std::string c = e["call"];
      if (c.rfind("ad_", 0) == 0) out.push_back(c);
    }
    return out;
  }
};

TEST_F(ServicesAds, BannerLoadsInitialisesAndLoadsInOrderWithTheSettings) {
  const services::Settings defaults;
  tw->w.create("banner", 0, 0);
  EXPECT_EQ(ad_calls(), (std::vector<std::string>{"ad_load_rewarded", "ad_initialise",
                                                  "ad_load_interstitial"}));
  EXPECT_EQ(calls("ad_load_rewarded").at(0)["unit"], defaults.ad_rewarded_unit);
  EXPECT_EQ(calls("ad_initialise").at(0)["unit"], defaults.ad_interstitial_unit);
  EXPECT_EQ(calls("ad_initialise").at(0)["app"], defaults.ad_app_id);

  // The settings file overrides what it names and leaves the rest.
  tw->save.write("services.ini", "[ads]\napp_id=our-app\nrewarded_unit=our-video\n");
  // The second banner makes the same calls again, hence index 1. The file names no interstitial
  // unit, so that id must still be the default.
  tw->w.create("banner", 0, 0);
  EXPECT_EQ(calls("ad_load_rewarded").at(1)["unit"], "our-video");
  EXPECT_EQ(calls("ad_initialise").at(1)["app"], "our-app");
  EXPECT_EQ(calls("ad_initialise").at(1)["unit"], defaults.ad_interstitial_unit);
}

TEST_F(ServicesAds, RollShowsRewardedFortyInterstitialFiftyNothingTenPercent) {
  const int rolls = 20000;
  int by_value[10] = {};
  for (int i = 0; i < rolls; ++i) {
    auto* m = tw->w.create<mostrainter>(0, 0);
    const int k = m->kkk;
    ASSERT_TRUE(k >= 0 && k <= 9) << k;
    ++by_value[k];
    m->destroy();
  }
  const double rewarded = calls("ad_show_rewarded").size(), inter = calls("ad_show_interstitial").size();
  // Values 0 to 3 show a rewarded advert, 4 shows nothing and 5 to 9 show an interstitial, giving
  // 4, 1 and 5 chances in ten.
  EXPECT_EQ(rewarded, by_value[0] + by_value[1] + by_value[2] + by_value[3]);
  EXPECT_EQ(inter, rolls - rewarded - by_value[4]);
  // With 20000 rolls the standard deviation of a 0.40 share is about 0.0035, so 0.02 leaves room
  // for chance.
  EXPECT_NEAR(rewarded / rolls, 0.40, 0.02);
  EXPECT_NEAR(inter / rolls, 0.50, 0.02);
  EXPECT_NEAR(by_value[4] / double(rolls), 0.10, 0.01);
}

}  // namespace
}  // namespace zt::test
