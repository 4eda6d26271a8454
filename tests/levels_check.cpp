// The level checker on the real levels, and on small broken layouts to show
// that it catches what it claims to.
#include <gtest/gtest.h>
#include <functional>
#include <nlohmann/json.hpp>
#include "../tools/level_check.h"
#include "elements/switches.h"
#include "test_support.h"

namespace zt {
namespace {

TEST(LevelsCheck, EveryLevelLayoutIsSound) {
  levels::GameRun run;
  ASSERT_TRUE(run.ok()) << run.error;
  for (const std::string& level : levels::level_names()) {
    const auto problems = levels::check_layout(run, level);
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << level << ":" << all;
  }
}

// A one-screen level: floor, start marker, controller, goal, plus `extra`
// objects (kind, x, y, optional text property), minus the kinds in `drop`.
std::string fixture(const std::vector<std::tuple<std::string, double, double, std::string>>& extra,
                    const std::set<std::string>& drop = {}) {
  nlohmann::json objs = nlohmann::json::array();
  std::vector<std::tuple<std::string, double, double, std::string>> all = {
      {"go", 0, 0, ""}, {"player_start", 96, 320, ""}, {"win", 544, 384, ""}};
  for (int c = 0; c < 20; ++c) all.emplace_back("wall", c * 32, 416, "");
  all.insert(all.end(), extra.begin(), extra.end());
  int id = 1;
  for (const auto& [kind, x, y, text] : all) {
    if (drop.count(kind)) continue;
    nlohmann::json o = {{"id", id++}, {"name", ""}, {"type", kind}, {"x", x}, {"y", y}, {"point", true}};
    if (!text.empty()) o["properties"] = {{{"name", "text"}, {"type", "string"}, {"value", text}}};
    objs.push_back(o);
  }
  nlohmann::json map = {{"type", "map"}, {"orientation", "orthogonal"}, {"width", 20}, {"height", 15},
                        {"tilewidth", 32}, {"tileheight", 32},
                        {"layers", {{{"type", "objectgroup"}, {"name", "entities"}, {"objects", objs}}}}};
  return map.dump();
}

// The fixture with `edit` applied to its parsed JSON.
std::string patched(const std::function<void(nlohmann::json&)>& edit,
                    const std::vector<std::tuple<std::string, double, double, std::string>>& extra = {}) {
  nlohmann::json j = nlohmann::json::parse(fixture(extra));
  edit(j);
  return j.dump();
}

// The last object of the fixture (the first extra one) given `props`.
std::function<void(nlohmann::json&)> with_props(nlohmann::json props) {
  return [props](nlohmann::json& j) { j["layers"][0]["objects"].back()["properties"] = props; };
}

TEST(LevelsCheck, ReportsEachFaultOfABrokenLayout) {
  struct Case {
    const char* what;
    std::string json;
    const char* expected;  // a part of the one problem reported
  };
  const Case cases[] = {
      {"sound", fixture({}), ""},
      {"second start marker", fixture({{"player_start", 300, 320, ""}}), "2 start markers"},
      {"no start marker", fixture({}, {"player_start"}), "0 start markers"},
      {"no controller", fixture({}, {"go"}), "level controllers"},
      {"no goal", fixture({}, {"win"}), "no goal"},
      {"spike below the scene", fixture({{"spike", 200, 500, ""}}), "outside"},
      {"spike left of the scene", fixture({{"spike", -20, 400, ""}}), "outside"},
      {"summon of a spike", fixture({{"text_summon", 200, 300, "spike"}}), "not a dialogue controller"},
      {"summon of nothing", fixture({{"text_summon", 200, 300, ""}}), "not a dialogue controller"},
      {"portal of a level without a table", fixture({{"portal", 300, 400, ""}}), "no destination"},
      {"unknown kind", fixture({{"spikee", 300, 400, ""}}), "unknown kind"},
      {"object of no kind", patched([](nlohmann::json& j) { j["layers"][0]["objects"].back()["type"] = ""; },
                                    {{"spike", 300, 400, ""}}),
       "(object 24) places nothing"},
      {"property no field of the kind",
       patched(with_props({{{"name", "sclae_x"}, {"type", "float"}, {"value", 2}}}), {{"spike", 300, 400, ""}}),
       "property 'sclae_x' is no field of spike"},
      {"scale given as text",
       patched(with_props({{{"name", "scale_x"}, {"type", "string"}, {"value", "abc"}}}), {{"spike", 300, 400, ""}}),
       "property 'scale_x' is \"abc\", not a number"},
      {"wall tile of no kind", patched([](nlohmann::json& j) {
         j["tilesets"] = {{{"firstgid", 1}, {"name", "walls"}, {"tilewidth", 32}, {"tileheight", 32},
                           {"tiles", {{{"id", 0}, {"type", "wall"}}, {{"id", 1}}}}}};
         std::vector<int> data(300, 0);
         data[5] = 2;
         j["layers"].push_back({{"type", "tilelayer"}, {"name", "walls"}, {"width", 20}, {"height", 15}, {"data", data}});
       }),
       "tile layer 'walls': 1 tile has no kind and place nothing (the first, tile 2, at column 5, row 0)"},
  };
  for (const Case& c : cases) {
    levels::GameRun run;
    ASSERT_TRUE(run.ok()) << run.error;
    std::string err;
    auto def = parse_tiled_scene(c.json, "fixture_level", err);
    ASSERT_TRUE(def) << c.what << ": " << err;
    def->name = "fixture_level";
    def->source = "fixture";
    run.w.add_scene(std::move(*def));
    const auto problems = levels::check_layout(run, "fixture_level");
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0]);
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.what << ": " << (problems.empty() ? "nothing reported" : problems[0]);
      EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
    }
  }
}

TEST(LevelsCheck, PortalDestinationsMustLandInFreeSpaceInsideTheScene) {
  struct Case {
    double xx, yy;
    const char* expected;
  };
  const Case cases[] = {
      {300, 352, ""},                   // above the floor: fine
      {300, 424, "into a wall"},        // in the floor
      {900, 352, "outside the scene"},  // past the right edge
  };
  for (const Case& c : cases) {
    levels::GameRun run;
    ASSERT_TRUE(run.ok()) << run.error;
    std::string err;
    auto def = parse_tiled_scene(fixture({{"portal", 300, 400, ""}}), "fixture_level", err);
    ASSERT_TRUE(def) << err;
    def->name = "fixture_level";
    def->source = "fixture";
    def->layout.back().props = {{"xx", c.xx}, {"yy", c.yy}};
    run.w.add_scene(std::move(*def));
    const auto problems = levels::check_layout(run, "fixture_level");
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(problems.empty()) << c.xx << "," << c.yy << ": " << (problems.empty() ? "" : problems[0]);
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.xx << "," << c.yy;
      EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
  }
}

// The levels carry their portals' destinations and what their start sets in
// their layouts, so a copy of a level under another name plays the same.
TEST(LevelsCheck, ACopyOfALevelUnderAnotherNameKeepsItsPortalsAndFrameRate) {
  test::TempDir d;
  auto j = nlohmann::json::parse(read_file(std::string(ZANTREL_ASSET_DIR) + "/scenes/level_four.tmj").value_or(""));
  for (auto& p : j["properties"])
    if (p["name"] == "name") p["value"] = "my_copy";
  d.write("my_copy.tmj", j.dump());
  levels::GameRun run(d.file("my_copy.tmj"));
  ASSERT_TRUE(run.ok()) << run.error;
  EXPECT_TRUE(levels::check_layout(run, "my_copy").empty());
  run.w.frame_rate = 30;
  run.start("my_copy");
  run.w.step();
  EXPECT_EQ(run.w.frame_rate, 50);
  EXPECT_EQ(G().Which, 5);
  // The portals near the start exist by now (the others come in as the byte nears them).
  ASSERT_FALSE(run.w.all<portal>().empty());
  for (portal* p : run.w.all<portal>()) EXPECT_TRUE(p->has_destination()) << p->x << ", " << p->y;
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// The difficulty measure on a real level: one window per jump, within the
// limit, and the narrowest one real: the replay with that jump moved just
// past its window on either side no longer gets through on at least one.
TEST(LevelsDifficulty, WindowsAreMeasuredPerJumpAndTheNarrowestIsReal) {
  std::string err;
  auto script = levels::load_script(test::test_dir() + "/replays/levels_level_four.txt", err);
  ASSERT_TRUE(script) << err;
  const levels::Difficulty d = levels::measure_difficulty("level_four", *script);
  ASSERT_TRUE(d.ok) << d.note;
  EXPECT_EQ(d.deaths, 0);
  ASSERT_EQ(static_cast<int>(d.windows.size()), d.jumps);
  ASSERT_GT(d.jumps, 2);
  EXPECT_GE(d.inputs, d.jumps);
  for (int w : d.windows) {
    EXPECT_GE(w, 1);
    EXPECT_LE(w, 2 * levels::kWindowLimit + 1);
  }
  const auto it = std::min_element(d.windows.begin(), d.windows.end());
  EXPECT_EQ(*it, d.narrowest);
  ASSERT_LT(d.narrowest, 2 * levels::kWindowLimit + 1) << "nothing to check: every jump is loose";
  // The narrowest jump, moved by its whole window one way or the other.
  size_t nth = static_cast<size_t>(it - d.windows.begin()), seen = 0;
  int broken = 0;
  for (int side : {1, -1}) {
    InputScript moved = *script;
    for (size_t i = 0; i < moved.events.size(); ++i) {
      ScriptEvent& e = moved.events[i];
      if (e.type != ScriptEvent::Press || !levels::is_jump_key(e.key)) continue;
      if (seen++ != nth) continue;
      for (size_t r = i + 1; r < moved.events.size(); ++r)
        if (moved.events[r].type == ScriptEvent::Release && moved.events[r].key == e.key) {
          moved.events[r].frame += side * d.narrowest;
          break;
        }
      e.frame += side * d.narrowest;
      break;
    }
    seen = 0;
    std::stable_sort(moved.events.begin(), moved.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    const levels::ReplayResult r = levels::run_replay("level_four", moved, 3000);
    broken += !r.reached || r.deaths > 0;
  }
  EXPECT_GE(broken, 1);
}

}  // namespace
}  // namespace zt
