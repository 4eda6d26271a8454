// Every level's replay, played headless from the level's first frame, must
// reach the level's goal (the last level's: the credits). A change to a
// level or to the game that breaks its replay fails here.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include "../tools/level_check.h"
#include "test_support.h"

namespace zt {
namespace {

std::string replay_path(const std::string& level) { return test::test_dir() + "/replays/levels_" + level + ".txt"; }

// Where a patroller between two obstacles on its floor may walk: the inner
// edges of the obstacles' pictures, which its own must never cross.
struct Pen {
  double left, right;
};

// Read from the layout, since obstacles far from the byte sleep with the rest
// of the level when their walker first moves.
std::optional<Pen> pen_of(World& w, const Entity& s) {
  const SceneDef* def = w.scene_def(w.scene_name());
  const SpriteDef* o = sprite_def(sprite_index("spr_obstancles"));
  if (!def || !o) return std::nullopt;
  double left = -1e9, right = 1e9;
  for (const Placed& p : def->layout) {
    if (p.kind != "obstancles") continue;
    const double l = p.x - o->origin_x, r = l + o->width, t = p.y - o->origin_y, b = t + o->height;
    if (t >= s.start_y || b < s.start_y) continue;  // not standing on the walker's floor
    if (r <= s.start_x) left = std::max(left, r);
    if (l >= s.start_x) right = std::min(right, l);
  }
  if (left > -1e9 && right < 1e9) return Pen{left, right};
  return std::nullopt;
}

TEST(LevelsReplay, EachLevelsReplayReachesItsGoalWithItsPatrollersPenned) {
  int penned = 0;
  for (const std::string& level : levels::level_names()) {
    std::string err;
    auto script = levels::load_script(replay_path(level), err);
    EXPECT_TRUE(script) << level << ": " << err;
    if (!script) continue;
    std::map<EntityId, std::optional<Pen>> pens;
    int escapes = 0;
    const levels::ReplayResult r = levels::run_replay(level, *script, 12000, [&](World& w) {
      if (w.scene_name() != level) return;
      for (Entity* s : w.all("spike_move")) {
        auto it = pens.find(s->id);
        if (it == pens.end()) {
          it = pens.emplace(s->id, pen_of(w, *s)).first;
          penned += it->second.has_value();
        }
        if (!it->second) continue;
        const Entity::Box b = s->body_at(s->x, s->y);
        if ((b.l < it->second->left || b.r > it->second->right) && escapes++ == 0)
          ADD_FAILURE() << level << ": patroller at x " << s->x << " (frame " << w.scene_frame << ") left its pen "
                        << it->second->left << " .. " << it->second->right << (s->alpha > 0 ? "" : ", hidden");
      }
    });
    EXPECT_TRUE(r.reached) << level << ": " << r.note << " (furthest x " << r.furthest_x << ")";
    EXPECT_EQ(r.deaths, 0) << level;
    std::cout << "[ replay   ] " << level << ": goal in " << r.frames << " frames, " << r.deaths << " deaths\n";
  }
  EXPECT_GE(penned, 4);  // levels three, six, seven and eight each pen one
}

// The same test must notice a replay that no longer wins: without its last
// jump the first level's replay ends in the last pit.
TEST(LevelsReplay, AReplayMissingAJumpDoesNotReachTheGoal) {
  std::string err;
  auto script = levels::load_script(replay_path("level_one"), err);
  ASSERT_TRUE(script) << err;
  auto& ev = script->events;
  auto last_up = std::find_if(ev.rbegin(), ev.rend(),
                              [](const ScriptEvent& e) { return e.key == K_UP && e.type == ScriptEvent::Press; });
  ASSERT_NE(last_up, ev.rend());
  ev.erase(std::next(last_up).base());
  const levels::ReplayResult r = levels::run_replay("level_one", *script, 3000);
  EXPECT_FALSE(r.reached);
  EXPECT_GE(r.deaths, 1);
}

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The game itself, through its command line, plays the last level's replay
// into the credits: the final goal sends it there, not the next-scene key.
TEST(LevelsReplay, TheGameCommandLinePlaysTheLastLevelIntoTheCredits) {
  test::TempDir dir;
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --scene level_eight --frames 4000" +
                          " --save-dir " + dir.str() + " --input " + replay_path("level_eight") + " --trace " +
                          dir.file("trace.jsonl") + " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir.file("out.txt"));
  bool malrus = false, summoned = false, credits = false;
  std::istringstream lines(slurp(dir.file("trace.jsonl")));
  for (std::string l; std::getline(lines, l);) {
    if (l.empty()) continue;
    const auto e = nlohmann::json::parse(l);
    if (e["event"] == "create" && e["kind"] == "text_eight") summoned = true;
    if (e["event"] == "create" && e["kind"] == "malrus") malrus = true;
    if (e["event"] == "scene" && e["to"] == "rm_credits") {
      credits = true;
      EXPECT_EQ(e["how"], "goto");
      EXPECT_EQ(e["from"], "level_eight");
    }
  }
  EXPECT_TRUE(summoned);
  EXPECT_TRUE(malrus);
  EXPECT_TRUE(credits);
}

// The whole journey, one replay from start-up: the front end, the story and
// level_one to its goal, through the game's command line.
TEST(LevelsReplay, TheJourneyRunsFromStartUpThroughTheStoryToLevelOnesGoal) {
  test::TempDir dir;
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 4200 --save-dir " + dir.str() +
                          " --input " + test::test_dir() + "/replays/levels_journey.txt --trace " +
                          dir.file("trace.jsonl") + " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir.file("out.txt"));
  std::vector<std::string> scenes;
  int ghosts = 0;
  bool won = false;
  std::istringstream lines(slurp(dir.file("trace.jsonl")));
  for (std::string l; std::getline(lines, l);) {
    if (l.empty()) continue;
    const auto e = nlohmann::json::parse(l);
    if (e["event"] == "scene") scenes.push_back(e["to"].get<std::string>());
    if (e["event"] == "create" && e["kind"] == "player_die") ++ghosts;
    if (e["event"] == "create" && e["kind"] == "player_win") won = true;
  }
  const std::vector<std::string> expected = {"room_start",      "room_notify", "room_logo",     "room_presents",
                                             "room_title_screen", "room_namebox", "rm_choose_color", "room_loading",
                                             "room_intro",      "room_story_one", "level_one"};
  EXPECT_EQ(scenes, expected);
  EXPECT_TRUE(won);
  EXPECT_EQ(ghosts, 1) << "only the goal's own ghost: no death on the way";
}

}  // namespace
}  // namespace zt
