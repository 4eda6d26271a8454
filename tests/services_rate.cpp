// The rate-us scene: the blinking caption, Y rating (keyboard and the
// on-screen keys), score.ini, and the ways in and back out of a level.
#include "runtime/ini.h"
#include "services/rate.h"
#include "services/settings.h"
#include "services_support.h"

namespace zt::test {
namespace {

// A level with its controller and one marker entity whose position shows
// whether the level came back as it was.
const char* kLevel = R"({
  "width": 20, "height": 15, "tilewidth": 32, "tileheight": 32,
  "layers": [{"type": "objectgroup", "objects": [
    {"class": "go", "x": 0, "y": 0},
    {"class": "service_button", "x": 100, "y": 100}
  ]}]})";

class ServicesRate : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    tw->add_scene_json(kLevel, "svc_level");
  }
  Entity& votami_() { return *tw->first("votami"); }
  int caption() {
    struct Get : FieldVisitor {
      double v = -1;
      void field(const char* n, double& d) override {
        if (std::string(n) == "draw") v = d;
      }
      void field(const char*, std::string&) override {}
      void field(const char*, std::vector<double>&) override {}
    } g;
    votami_().visit_fields(g);
    return static_cast<int>(g.v);
  }
  double stored_vote() {
    return IniFile::parse(tw->save.read("score.ini")).read_number("score", "highscore", -1);
  }
};

TEST_F(ServicesRate, CaptionShowsThenBlinksOffBrieflyAndOnLong) {
  tw->start("rate");
  std::string seen;
  for (int f = 1; f <= 48 + 9 + 64 + 9; ++f) {
    tw->run(1);
    seen += caption() == 1 ? '1' : '0';
  }
  // Timer 0 (48) fires in the 48th frame and arms timer 1 (9), which fires
  // 9 frames later; it arms timer 0 again (64): 64 frames shown. A timer armed
  // from another timer's handler counts from the next frame like any other.
  const std::string want = std::string(47, '1') + std::string(9, '0') + std::string(64, '1') +
                           std::string(9, '0') + std::string(1, '1');
  EXPECT_EQ(seen, want);
}

TEST_F(ServicesRate, YRatesEvenWhileTheCaptionIsHiddenAndAgainEachTime) {
  tw->start("rate");
  tw->run(50);
  ASSERT_EQ(caption(), 0);
  tw->tap(K_Y);
  tw->run(1);
  EXPECT_EQ(G().voto, 1);
  EXPECT_EQ(stored_vote(), 1);
  auto urls = calls("open_url");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0]["url"], services::Settings{}.store_url);
  EXPECT_EQ(tw->w.scene_name(), "rate");  // the scene stays

  tw->run(1);
  tw->tap(K_Y);
  tw->run(1);
  EXPECT_EQ(calls("open_url").size(), 2u);
}

TEST_F(ServicesRate, BothOnScreenKeysOverThePictureRate) {
  tw->start("rate");
  tw->run(1);  // the first overlay draw adds the upper key
  EXPECT_EQ(tw->w.virtual_keys.size(), 2u);
  for (const char* point : {"320 180", "320 280"}) {
    G().voto = 0;
    tw->script(std::string("0 pointer-gui ") + point + "\n0 button left down\n+1 button left up");
    tw->run(3);
    EXPECT_EQ(G().voto, 1) << point;
  }
  EXPECT_EQ(calls("open_url").size(), 2u);
}

TEST_F(ServicesRate, VFromALevelRatesAndTheBackButtonResumesTheLevel) {
  G().player_name = "Ada";
  tw->start("svc_level");
  tw->run(2);
  tw->first("service_button")->x = 123;  // the level's state at the save
  tw->tap(K_V);
  tw->run(2);
  ASSERT_EQ(tw->w.scene_name(), "rate");
  tw->tap(K_Y);
  tw->run(2);
  EXPECT_EQ(stored_vote(), 1);

  Entity* back = tw->first("rate_back");
  ASSERT_NE(back, nullptr);
  tw->script("0 click " + std::to_string(back->x) + " " + std::to_string(back->y));
  tw->run(2);
  EXPECT_EQ(tw->w.scene_name(), "svc_level");
  ASSERT_NE(tw->first("service_button"), nullptr);
  EXPECT_EQ(tw->first("service_button")->x, 123);
  // The rating came along: GameState is not part of the way back.
  EXPECT_EQ(G().voto, 1);

  // Once rated, V in the level does nothing.
  tw->tap(K_V);
  tw->run(2);
  EXPECT_EQ(tw->w.scene_name(), "svc_level");
}

TEST_F(ServicesRate, EscapeWithoutASnapshotLeavesForTheTitle) {
  G().player_name = "nobody_saved";
  tw->start("rate");
  tw->w.create("music_player", 0, 0);
  tw->run(1);
  tw->tap(K_ESCAPE);
  tw->run(2);
  EXPECT_EQ(tw->w.scene_name(), "room_title_screen");
  EXPECT_EQ(tw->count("music_player"), 0);
}

}  // namespace
}  // namespace zt::test
