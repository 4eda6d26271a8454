// The whole front end as a player meets it, driven by the recorded input of
// tests/replays/frontend_journey.txt: splash, title, options (background
// changed twice), back, new game, name box, customisation, loading.
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

TEST(FrontendJourney, ReplayReachesTheLoadingScreenWithItsChoicesStored) {
  TestWorld t;
  auto text = read_file(test::test_dir() + "/replays/frontend_journey.txt");
  ASSERT_TRUE(text);
  t.boot();
  t.script(*text);
  ASSERT_TRUE(t.run_until([&] { return t.w.scene_name() == "room_intro"; }, 2000));

  const std::vector<std::string> expected = {"room_start", "room_notify", "room_logo", "room_presents",
                                             "room_title_screen", "room_namebox", "rm_choose_color",
                                             "room_loading", "room_intro"};
  EXPECT_EQ(t.scene_changes(), expected);

  std::vector<std::string> writes;
  for (const auto& e : t.events("ini"))
    if (e["file"] == "Save.ini" && e["section"] != "Coins") writes.push_back(e["section"].get<std::string>() + "/" + e["key"].get<std::string>());
  EXPECT_EQ(writes, (std::vector<std::string>{"BG/color", "BG/color", "Player/Name", "Color/Choosen"}));

  const IniFile ini = IniFile::parse(t.save.read("Save.ini"));
  EXPECT_DOUBLE_EQ(ini.read_number("BG", "color", -1), 16711935);
  EXPECT_EQ(ini.read_text("Player", "Name", ""), "Zq");
  EXPECT_DOUBLE_EQ(ini.read_number("Color", "Choosen", -1), 16711680);
  EXPECT_EQ(G().player_name, "Zq") << "the loading screen reads the name back without the suffix";
}

}  // namespace
}  // namespace zt
