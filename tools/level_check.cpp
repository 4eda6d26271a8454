// The level checker. For every level (or the ones named): the layout loads,
// has one start marker, one level controller, a goal, nothing outside the
// scene, a destination for every portal and a dialogue controller behind
// every text_summon; and its replay in tests/replays/levels_<name>.txt,
// played headless from the level's first frame, reaches the goal.
//
//   level_check [--replays DIR] [LEVEL ...]
//   level_check [--replays DIR] --journey OUT  write the start-up-to-level_one replay
//   level_check --search LEVEL OUT [BUDGET]   find a death-free replay and write it, each
//                                             jump moved to the middle of its window
//                                             (BUDGET: frames to simulate at most)
//   level_check --search-touch LEVEL OUT [BUDGET]  the same with touch-screen jumps (the
//                                             pointer held) for the browser's touch test
//   level_check FILE.tmj ...                  check a shared level and replay its proof
//   level_check --difficulty [LEVEL ...]      measure each level from its replay and print a
//                                             table: inputs, deaths, jumps, narrowest and
//                                             median jump window (frames; see level_check.h)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include "editor/share.h"
#include "level_check.h"

using namespace zt;

namespace {

int search(const std::string& level, const std::string& out, int64_t budget, bool pointer = false) {
  const std::vector<std::string> names = levels::level_names();
  if (std::find(names.begin(), names.end(), level) == names.end()) {
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
    std::printf("no level named %s (the levels: %s); nothing written\n", level.c_str(), all.c_str());
    return 2;
  }
  levels::SearchOptions opt;
  opt.pointer = pointer;
  if (budget > 0) opt.budget = budget;
  opt.verbose = true;
  levels::SearchResult r = levels::search_replay(level, opt);
  if (!r.script) {
    if (r.partial) write_file_atomic(out + ".partial", levels::format_script(*r.partial, "# furthest path\n"));
    std::printf("%s: no replay found (%lld frames simulated, furthest x %.0f)\n", level.c_str(),
                static_cast<long long>(r.simulated), r.furthest_x);
    return 1;
  }
  // Each jump in the middle of its window, not at the last frame that works
  // (key jumps only).
  const InputScript centred = pointer ? *r.script : levels::centre_jumps(level, *r.script);
  const std::string header = "# " + level + ": from the level's first frame to its goal, found by\n"
                             "# level_check --search (run with --seed 7 --scene " + level + ").\n";
  if (!write_file_atomic(out, levels::format_script(centred, header))) {
    std::printf("cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: replay of %lld frames written to %s (%lld frames simulated)\n", level.c_str(),
              static_cast<long long>(r.frames), out.c_str(), static_cast<long long>(r.simulated));
  return 0;
}

}  // namespace

const char* const kUsage =
    "usage: level_check [--replays DIR] [LEVEL ...]      check each level and play its replay\n"
    "       level_check [--replays DIR] --journey OUT    write the start-up-to-level_one replay\n"
    "       level_check --search LEVEL OUT [BUDGET]      find a death-free replay and write it\n"
    "       level_check FILE.tmj ...                     check any layout (and replay a shared level's proof)\n"
    "       level_check --difficulty [LEVEL ...]         measure each level from its replay\n";

int difficulty(const std::string& replays, std::vector<std::string> names) {
  if (names.empty()) names = levels::level_names();
  std::printf("%-12s %7s %7s %7s %6s %10s %8s   windows@column\n", "level", "frames", "inputs", "deaths", "jumps",
              "narrowest", "median");
  int bad = 0;
  for (const std::string& level : names) {
    std::string err;
    auto script = levels::load_script(replays + "/levels_" + level + ".txt", err);
    if (!script) {
      std::printf("%-12s %s\n", level.c_str(), err.c_str());
      ++bad;
      continue;
    }
    const levels::Difficulty d = levels::measure_difficulty(level, *script);
    if (!d.ok) {
      std::printf("%-12s %s\n", level.c_str(), d.note.c_str());
      ++bad;
      continue;
    }
    // Each window with the grid column where its jump begins (window@column).
    std::string ws;
    for (size_t j = 0; j < d.windows.size(); ++j) {
      ws += " " + std::to_string(d.windows[j]);
      if (j < d.jump_x.size() && d.jump_x[j] >= 0) ws += "@" + std::to_string(static_cast<int>(d.jump_x[j] / 32));
    }
    std::printf("%-12s %7lld %7d %7d %6d %10d %8.1f  %s\n", level.c_str(), static_cast<long long>(d.frames), d.inputs,
                d.deaths, d.jumps, d.narrowest, d.median, ws.c_str());
    std::fflush(stdout);
  }
  return bad == 0 ? 0 : 1;
}

// The usage text under the name the program was started by (it is installed
// as zantrel-level-check).
std::string usage(const char* argv0) {
  const std::string name = std::filesystem::path(argv0 ? argv0 : "level_check").filename().string();
  std::string u = kUsage;
  for (size_t at = u.find("level_check"); at != std::string::npos; at = u.find("level_check", at + name.size()))
    u.replace(at, 11, name);
  return u;
}

int main(int argc, char** argv) {
  std::string replays = std::string(ZANTREL_ASSET_DIR) + "/../tests/replays";
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--search" && i + 2 < argc) return search(argv[i + 1], argv[i + 2], i + 3 < argc ? std::atoll(argv[i + 3]) : 0);
    if (a == "--search-touch" && i + 2 < argc)
      return search(argv[i + 1], argv[i + 2], i + 3 < argc ? std::atoll(argv[i + 3]) : 0, true);
    if (a == "--journey" && i + 1 < argc) {
      std::string err;
      auto j = levels::compose_journey(replays, err);
      if (!j) {
        std::printf("journey: %s\n", err.c_str());
        return 1;
      }
      const std::string header =
          "# The whole journey from start-up (run with --seed 7 and no --scene): splash, title,\n"
          "# options, new game, name box, customisation, loading, intro, first story scene and\n"
          "# level_one to its goal. Written by level_check --journey from frontend_journey.txt,\n"
          "# story_intro.txt and levels_level_one.txt.\n";
      if (!write_file_atomic(argv[i + 1], levels::format_script(*j, header))) return 1;
      std::printf("journey of %zu events written to %s\n", j->events.size(), argv[i + 1]);
      return 0;
    }
    if (a == "--difficulty") {
      std::vector<std::string> rest(argv + i + 1, argv + argc);
      return difficulty(replays, rest);
    }
    if (a == "--replays" && i + 1 < argc) {
      replays = argv[++i];
    } else if (a == "--help") {
      std::printf("%s", usage(argv[0]).c_str());
      return 0;
    } else if (a.rfind("-", 0) == 0) {
      // An option it does not know, or one without its values.
      std::fprintf(stderr, "%s: unknown option or missing value: %s\n%s",
                   std::filesystem::path(argv[0]).filename().c_str(), a.c_str(), usage(argv[0]).c_str());
      return 2;
    } else {
      names.push_back(a);
    }
  }
  // Files (a shared level, exported from the editor) are checked by their proof.
  std::vector<std::string> files;
  std::erase_if(names, [&](const std::string& n) {
    const bool file = n.find('/') != std::string::npos || n.ends_with(".tmj");
    if (file) files.push_back(n);
    return file;
  });
  if (!files.empty() && names.empty()) {
    int refused = 0;
    for (const std::string& f : files) {
      // Any layout: it loads beside the game's scenes, every kind is known,
      // and as a level it has its start, controller and goal.
      levels::GameRun run(f);
      const SceneDef* def = run.ok() ? run.w.scene_def(run.extra_scene) : nullptr;
      std::vector<std::string> problems;
      if (!run.ok()) problems.push_back(run.error);
      else if (def) problems = levels::check_layout(run, def->name);
      // A level shared from the editor carries the run that won it: replay that too.
      const bool shared = read_file(f).value_or("").find("zantrel_proof") != std::string::npos;
      std::string proof;
      if (shared) {
        const SharedCheck c = check_shared_level_file(f);
        if (!c.ok) problems.push_back(c.message);
        else proof = ", " + c.message;
      }
      std::printf("%s: %s\n", f.c_str(),
                  problems.empty() ? ("ok, " + std::to_string(def ? def->layout.size() : 0) + " entities" + proof).c_str()
                                   : "FAILED");
      for (const std::string& p : problems) std::printf("    %s\n", p.c_str());
      refused += !problems.empty();
    }
    return refused == 0 ? 0 : 1;
  }
  if (names.empty()) names = levels::level_names();

  levels::GameRun run;
  if (!run.ok()) {
    std::printf("the levels do not load: %s\n", run.error.c_str());
    return 1;
  }
  int bad = 0;
  for (const std::string& level : names) {
    std::vector<std::string> problems = levels::check_layout(run, level);
    std::string err;
    auto script = levels::load_script(replays + "/levels_" + level + ".txt", err);
    std::string replay;
    if (!script) {
      problems.push_back(err);
    } else {
      levels::ReplayResult r = levels::run_replay(level, *script, 12000);
      if (!r.reached)
        problems.push_back("replay: " + r.note + " (furthest x " + std::to_string(int(r.furthest_x)) + ")");
      else
        replay = "goal in " + std::to_string(r.frames) + " frames, " + std::to_string(r.deaths) + " deaths";
    }
    const SceneDef* def = run.w.scene_def(level);
    std::printf("%-12s %5.0f x %4.0f  %3zu entities  %s\n", level.c_str(), def ? def->width : 0.0,
                def ? def->height : 0.0, def ? def->layout.size() : 0, problems.empty() ? ("ok, " + replay).c_str() : "FAILED");
    for (const std::string& p : problems) std::printf("    %s\n", p.c_str());
    bad += !problems.empty();
  }
  return bad == 0 ? 0 : 1;
}
