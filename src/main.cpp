// The zantrel program: command line, set-up, and the frame loop for windowed
// and headless runs.
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include "art/icon.h"
#include "runtime/dump.h"
#include "runtime/files.h"
#include "editor/online_screen.h"
#include "editor/drop_check.h"
#include "runtime/save_area.h"
#include "editor/share.h"
#include "progression/runs.h"
#include "progression/speedrun.h"
#include "services/play_settings.h"
#include "progression/win.h"
#include "runtime/sdl/console.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/sdl/sdl_text.h"
#include "services/online.h"
#include "state/game.h"
#include "state/game_state.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include "runtime/web/web_page.h"
#endif
#include "state/save_files.h"
#include "state/scene_file_watch.h"

namespace {

const char* kUsage =
    "usage: zantrel [options]\n"
    "  (--option VALUE or --option=VALUE; -h is --help, -v is --version; -- ends the options;\n"
    "  game data is looked for beside the program, in ../share/zantrel, or in $ZANTREL_ASSETS)\n"
    "  --headless          no window and no sound device; frames run as fast as possible\n"
    "  --verbose           say which video, render and audio drivers are in use, and where the game data is\n"
    "  --frames N          stop after N frames\n"
    "  --scene NAME        after the start-up scene, go to scene NAME instead of the next one\n"
    "  --scene-file FILE   load one extra scene layout from FILE and go there as --scene would;\n"
    "                      in a window, saving FILE again restarts its level with the new layout\n"
    "  --save-dir DIR      the save area\n"
    "  --seed N            seed of the random generator (default: taken from the clock)\n"
    "  --input FILE        scripted input, on top of live input\n"
    "  --record FILE       write the input of this run as a script\n"
    "  --screenshot FILE   PNG of the last frame\n"
    "  --dump FILE         JSON of the world after the last frame\n"
    "  --trace FILE        JSON lines of events while running\n"
    "  --replay FILE       play a recorded run (records/ in the save area) or a shared level's\n"
    "                      proof; F: faster\n"
    "  --import FILE       take a shared level into a free editor slot once its proof holds\n"
    "  --check-level FILE  check a shared level and replay its proof, keeping nothing: one line,\n"
    "                      'ok: ...' with status 0 when it holds, 'refused: ...' with status 1\n"
    "                      (status 3: the game's data is missing, nothing was checked)\n"
    "  --export FILE       write the level last won in the editor, with its proof, to FILE\n"
    "  --server URL        the level server of ONLINE LEVELS (kept in the save area; none forgets it)\n"
    "  --livesplit HOST:PORT  a LiveSplit Server to follow the game's own time (start, splits, game time)\n"
    "  --help, --version\n";

struct Options {
  bool headless = false, verbose = false;
  long long frames = -1;
  std::string scene, scene_file, save_dir, input, record, screenshot, dump, trace;
  std::string replay, import, export_to, check_level, server;
  std::string livesplit;  // HOST:PORT of a LiveSplit Server
  // Needed beside seed because 0 is a valid seed and could not also mean "not given".
  bool have_seed = false;
  uint64_t seed = 0;
};

int usage_error(const std::string& msg) {
  std::cerr << "zantrel: " << msg << " (see --help)\n";
  return 2;
}

// Takes plain digits only: no sign, space or decimal point. The limit of 18 digits keeps every
// accepted number inside long long, so stoll cannot throw. On failure out keeps its old value.
bool parse_count(const std::string& s, long long& out) {
  if (s.empty() || s.size() > 18) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  out = std::stoll(s);
  return true;
}

// Returns -1 to go on, else the exit code. Long options take their value as
// the next argument or after '=' (--frames=10); "--" ends the options (the
// game takes no other arguments).
int parse_args(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      if (i + 1 < argc) return usage_error(std::string("unexpected argument ") + argv[i + 1]);
      break;
    }
    std::string inline_value;
    bool has_inline = false;
    if (a.rfind("--", 0) == 0) {
      if (size_t eq = a.find('='); eq != std::string::npos) {
        inline_value = a.substr(eq + 1);
        a.resize(eq);
        has_inline = true;
      }
    }
    auto value = [&](std::string& out) {
      if (has_inline) {
        has_inline = false;
        out = inline_value;
        return !out.empty();
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      // An empty value names no file: refused, as after '=', rather than
      // taken for the option not given (--import "" would start the game).
      return !out.empty();
    };
    auto flag = [&]() { return !has_inline; };
    std::string v;
    if (a == "--help" || a == "-h") {
      if (!flag()) return usage_error(a + " takes no value");
      std::cout << kUsage;
      return 0;
    } else if (a == "--version" || a == "-v") {
      if (!flag()) return usage_error(a + " takes no value");
      std::cout << "zantrel " << ZANTREL_VERSION << "\n";
      return 0;
    } else if (a == "--headless") {
      if (!flag()) return usage_error("--headless takes no value");
      o.headless = true;
    } else if (a == "--verbose") {
      if (!flag()) return usage_error("--verbose takes no value");
      o.verbose = true;
    } else if (a == "--frames") {
      if (!value(v) || !parse_count(v, o.frames)) return usage_error("--frames needs a whole number of frames");
    } else if (a == "--seed") {
      long long s = 0;
      if (!value(v) || !parse_count(v, s)) return usage_error("--seed needs a whole number");
      o.seed = static_cast<uint64_t>(s);
      o.have_seed = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return usage_error("--scene needs a scene name");
    } else if (a == "--scene-file") {
      if (!value(o.scene_file)) return usage_error("--scene-file needs a file");
    } else if (a == "--save-dir") {
      if (!value(o.save_dir)) return usage_error("--save-dir needs a folder");
    } else if (a == "--input") {
      if (!value(o.input)) return usage_error("--input needs a file");
    } else if (a == "--record") {
      if (!value(o.record)) return usage_error("--record needs a file");
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return usage_error("--screenshot needs a file");
    } else if (a == "--dump") {
      if (!value(o.dump)) return usage_error("--dump needs a file");
    } else if (a == "--trace") {
      if (!value(o.trace)) return usage_error("--trace needs a file");
    } else if (a == "--livesplit") {
      if (!value(o.livesplit) || !zt::parse_host_port(o.livesplit))
        return usage_error("--livesplit needs HOST:PORT (LiveSplit Server's port is 16834 unless set)");
    } else if (a == "--export") {
      if (!value(o.export_to)) return usage_error("--export needs a file");
    } else if (a == "--server") {
      if (!value(o.server)) return usage_error("--server needs an address (http://HOST:PORT, or none)");
      if (o.server != "none" && !zt::online_url_ok(o.server))
        return usage_error("--server needs an http:// or https:// address, not " + o.server);
    } else if (a == "--check-level") {
      if (!value(o.check_level)) return usage_error("--check-level needs a file");
    } else if (a == "--import") {
      if (!value(o.import)) return usage_error("--import needs a file");
    } else if (a == "--replay") {
      if (!value(o.replay)) return usage_error("--replay needs a file");
    } else if (a.empty() || a[0] != '-') {
      return usage_error("unexpected argument " + a);
    } else {
      return usage_error("unknown option " + a);
    }
  }
  return -1;
}

std::string default_save_dir() {
#ifdef __EMSCRIPTEN__
  return zt::web::kSaveDir;  // kept in the browser's IndexedDB by the page
#endif
  char* p = SDL_GetPrefPath("Zantrel", "zantrel");
  std::string dir = p ? p : ".";
  SDL_free(p);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

bool write_text_file(const std::string& path, const std::string& text) {
  std::ofstream f(zt::fs_path(path), std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}

// One run of the game, frame by frame: the body of the frame loop, shared by
// the desktop's loop and the browser's frame callback.
struct Run {
  zt::World* world = nullptr;
  zt::Platform* platform = nullptr;
  Options* options = nullptr;
  bool replaying = false;
  bool fast = false;   // the replay viewer's F: four frames to one
  bool drawn = false;  // headless, only the frame a screenshot shows is drawn
  long long n = 0;
  std::vector<zt::ScriptEvent> recorded;
  std::optional<zt::SceneFileWatch>* watch = nullptr;
  zt::DroppedLevels* dropped = nullptr;

  bool due() const { return options->frames < 0 || n < options->frames; }

  // Runs one frame; false when the run is over.
  bool frame(bool paced = true) {
    if (!due()) return false;
    Options& o = *options;
    zt::World& w = *world;
    if (replaying && !o.headless) {
      zt::InputState live;
      if (!platform->poll(live, w.view, w.gui_w(), w.gui_h())) return false;
      if (live.pressed[zt::K_F]) fast = !fast;
    }
    // The replay viewer going fast draws every fourth frame: drawing is what
    // costs most in a window without a graphics card.
    const bool shown = !o.headless && !(fast && n % 4 != 0);
    w.build_draw_lists = shown || (!o.screenshot.empty() && n + 1 == o.frames);
    w.step();
    drawn = w.last_frame_shown();
    ++n;
    if (w.quit_requested) return false;
    // A shared level dropped on the window is checked on a thread of its own
    // and kept like --import (not by the replay viewer, which keeps nothing).
    for (const std::string& file : platform->take_dropped_files())
      if (!replaying) dropped->drop(file);
    dropped->poll();
    if (watch && *watch)
      if (auto said = (*watch)->frame(w)) zt::show_notice(w, *said);
    // The last frame of a --frames run waits for nothing: the game ends. A
    // frame cut short by a scene change showed nothing: the new scene's
    // first picture follows it at once, not a whole frame later. The
    // game-speed assist slows the pacing only: every frame is the same frame.
    if (shown && drawn && paced && !(o.frames >= 0 && n >= o.frames))
      platform->pace(w.frame_rate * w.presentation.pace);
    return due();
  }

  // After the last frame: records, screenshot, dump, recording, trace.
  int finish() {
    Options& o = *options;
    zt::World& w = *world;
    // Closing the game on a win screen keeps the level won, as leaving it does
    // (not for a replay watched: that win is not the player's).
    if (w.quit_requested && !replaying) zt::keep_won_level(w);
    zt::finish_run_records(w);
    if (dropped->busy()) std::cerr << "zantrel: the check of a dropped level was cancelled as the game closed\n";
    int rc = 0;
    if (!o.screenshot.empty() && !drawn) w.render_frame();  // the run ended before its last frame
    if (!o.screenshot.empty() && !platform->screenshot(o.screenshot)) {
      std::cerr << "zantrel: cannot write the screenshot " << o.screenshot << "\n";
      rc = 1;
    }
    if (!o.dump.empty()) {
      std::string text = zt::dump_world(w).dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      if (!write_text_file(o.dump, text + "\n")) {
        std::cerr << "zantrel: cannot write the dump " << o.dump << "\n";
        rc = 1;
      }
    }
    if (!o.record.empty()) {
      std::string text = "# recorded by zantrel\n";
      for (const auto& e : recorded) text += zt::format_script_event(e) + "\n";
      if (!write_text_file(o.record, text)) {
        std::cerr << "zantrel: cannot write the recording " << o.record << "\n";
        rc = 1;
      }
    }
    w.trace.flush();
    return rc;
  }
};

#ifdef __EMSCRIPTEN__
// The browser calls this once a screen refresh. Frames keep the game's own
// rate on a grid of their own (a 120 Hz screen gets 50 frames a second too);
// only the last frame of a callback is drawn, and after a stall (a hidden
// tab, a slow phone) the grid starts again rather than rushing to catch up.
// Tests of the page hold the clock and step frames themselves, so that
// touches sent from outside land on known frames.
bool clock_held = false;

void end_browser_run(Run& run) {
  emscripten_cancel_main_loop();
  zt::web::game_ended(run.finish());
}

void browser_frame(void* arg) {
  Run& run = *static_cast<Run*>(arg);
  if (clock_held) return;
  static double start = -1;
  static long long done = 0;
  const double now = emscripten_get_now() / 1000.0;
  const double step = 1.0 / run.world->frame_rate;
  if (start < 0) start = now - step;
  long long due = static_cast<long long>((now - start) / step) - done;
  if (due > 4) {
    // Frames not run, counted for the page's figures.
    zt::web::count_dropped_frames(due - 1);
    start = now - step;
    done = 0;
    due = 1;
  }
  bool going = true;
  for (; due > 0 && going; --due, ++done) going = run.frame(false);
  if (!going) end_browser_run(run);
}

Run* browser_run = nullptr;

void run_in_browser(Run& run) {
  browser_run = &run;
  emscripten_set_main_loop_arg(browser_frame, &run, 0, 0);
}

}  // namespace

// Asked by the page on each touch: whether a name box waits for typing, so
// that the page raises the phone's keyboard (a hidden text field) for it.
extern "C" EMSCRIPTEN_KEEPALIVE int zantrel_typing_wanted() {
  if (!browser_run) return 0;
  const zt::World& w = *browser_run->world;
  return w.exists("namebox") || w.exists("namebox_LC1") ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void zantrel_hold_clock(int held) { clock_held = held != 0; }

// Runs `frames` frames now (the clock held); false once the run has ended.
extern "C" EMSCRIPTEN_KEEPALIVE int zantrel_step(int frames) {
  if (!browser_run) return 0;
  for (int i = 0; i < frames; ++i)
    if (!browser_run->frame(false)) {
      end_browser_run(*browser_run);
      browser_run = nullptr;
      return 0;
    }
  return 1;
}

// Where the game is, for the page's tests: scene, frame, overlay and view
// sizes (the tests turn overlay points into page points with them).
extern "C" EMSCRIPTEN_KEEPALIVE const char* zantrel_state() {
  static std::string text;
  if (!browser_run) return "{}";
  zt::World& w = *browser_run->world;
  nlohmann::ordered_json j;
  j["scene"] = w.scene_name();
  j["frame"] = w.frame_count;
  j["gui_w"] = w.gui_w();
  j["gui_h"] = w.gui_h();
  j["view_w"] = w.view.width;
  j["view_h"] = w.view.height;
  j["Which"] = zt::G().Which;
  j["won"] = w.exists("win_follow");
  j["scene_frame"] = w.scene_frame;
  j["typing"] = w.typed_text;
  text = j.dump();
  return text.c_str();
}

namespace {
#endif

}  // namespace

int main(int argc, char** argv) {
  {
    // Before anything is said: a window program on Windows has no console
    // of its own unless one of these asks for it.
    bool wants_console = false;
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i)
      wants_console = wants_console || std::string(argv[i]) == "--verbose" || std::string(argv[i]) == "--headless";
    zt::attach_console(wants_console);
  }
  Options o;
  if (int rc = parse_args(argc, argv, o); rc >= 0) return rc;
#ifdef __EMSCRIPTEN__
  zt::web::install_save_hook();
#endif

  zt::InputScript script;
  if (!o.input.empty()) {
    auto text = zt::read_file(o.input, 16u << 20);
    if (!text) {
      std::cerr << "zantrel: cannot read input script " << o.input << "\n";
      return 2;
    }
    std::string err;
    auto parsed = zt::parse_input_script(*text, err);
    if (!parsed) {
      std::cerr << "zantrel: " << o.input << ": " << err << "\n";
      return 2;
    }
    script = std::move(*parsed);
  }


  if (!o.export_to.empty()) {
    const zt::ImportResult r =
        zt::export_proven_level(zt::SaveArea(o.save_dir.empty() ? default_save_dir() : o.save_dir), 1, o.export_to);
    (r.ok ? std::cout : std::cerr) << "zantrel: " << r.message << "\n";
    return r.ok ? 0 : 1;
  }
  if (!o.check_level.empty()) {
    // The one check of a shared level, as the import makes it, for tools and
    // the level server: nothing is written anywhere. Without the game's data
    // no proof can be replayed: that is no fault of the level (status 3).
    std::string data_err;
    if (!zt::check_asset_dir(zt::asset_dir(), data_err)) {
      std::cerr << "zantrel: " << data_err << "\n";
      return 3;
    }
    const zt::SharedCheck c = zt::check_shared_level_file(o.check_level);
    std::cout << (c.ok ? "ok: " : "refused: ") << c.message << "\n";
    return c.ok ? 0 : 1;
  }
  if (!o.import.empty()) {
    // Checked by replaying its proof headless, then kept; the game does not start.
    const std::string dir = o.save_dir.empty() ? default_save_dir() : o.save_dir;
    zt::ensure_dir(dir);
    // Its message says what went wrong in the save area, in its one line.
    zt::SaveReport told_by_message(false);
    const zt::ImportResult r = zt::import_shared_level(zt::SaveArea(dir, &told_by_message), o.import);
    (r.ok ? std::cout : std::cerr) << "zantrel: " << r.message << "\n";
    return r.ok ? 0 : 1;
  }

  // A recorded run to play back; it plays in a save area of its own unless
  // one is given, so that nothing it does touches the player's saves.
  std::optional<zt::RunRecord> replay;
  if (!o.replay.empty()) {
    auto text = zt::read_file(o.replay, 8u << 20);
    std::string rerr;
    if (text) replay = zt::parse_run(*text, rerr);
    if (!replay && text) {
      // A shared level plays its proof, the level loaded beside the game's scenes.
      replay = zt::shared_level_proof(*text);
      // Only a level the editor could have made: any other layout (more
      // objects, other kinds) is no shared level, whatever it carries.
      if (replay) {
        const zt::SharedCheck c = zt::check_shared_level_layout(*text);
        if (!c.ok) {
          std::cerr << "zantrel: " << o.replay << ": not a shared level: " << c.message << "\n";
          return 2;
        }
        o.scene_file = o.replay;
      }
    }
    if (!replay) {
      std::cerr << "zantrel: " << o.replay << ": " << (text ? rerr : "cannot be read") << "\n";
      return 2;
    }
  }

  // Without its scene layouts the game would show a black window: refuse
  // with the folder looked in.
  std::string data_err;
  const std::string data_dir = zt::asset_dir();
  if (!zt::check_asset_dir(data_dir, data_err)) {
    std::cerr << "zantrel: " << data_err << "\n";
    return 1;
  }
  if (o.verbose) std::cerr << "zantrel: game data in " << data_dir << "\n";
  zt::set_font_dirs({data_dir + "/fonts", zt::system_font_dir()});

  auto world_owner = std::make_unique<zt::World>();
  zt::World& world = *world_owner;
  zt::GameSetup setup;
  setup.asset_dir = data_dir;
  setup.save_dir = o.save_dir.empty() ? default_save_dir() : o.save_dir;
  // A recorded run plays in a save area of its own, in memory, unless one is
  // given: nothing it does touches the player's saves.
  setup.replay_world = replay && o.save_dir.empty();
  if (setup.replay_world) setup.save_dir.clear();  // no folder: nothing outside the memory is reached
  setup.extra_scene_file = o.scene_file;
  if (!setup.replay_world && !zt::ensure_dir(setup.save_dir))
    std::cerr << "zantrel: cannot create the save folder " << setup.save_dir << "; progress will not be kept\n";
  // One game a save area: two at once would each write over what the other
  // kept. A replay keeping its saves in memory writes nothing and needs none.
  std::unique_ptr<zt::SaveAreaLock> save_lock;
  if (!setup.replay_world) {
    std::string why;
    save_lock = zt::SaveAreaLock::take(setup.save_dir, why);
    if (!save_lock) {
      std::cerr << "zantrel: " << why << "\n";
      return 1;
    }
  }
  // The level server is kept for later starts too (online/online.ini).
  if (!o.server.empty() && !zt::set_online_server(setup.save_dir, o.server == "none" ? "" : o.server))
    std::cerr << "zantrel: cannot keep the level server's address in " << setup.save_dir << "\n";
  std::string err, extra_scene;
  bool data_fault = false;
  if (!zt::setup_game(world, setup, err, &extra_scene, &data_fault)) {
    std::cerr << "zantrel: " << err << "\n";
    return data_fault ? 1 : 2;
  }
  // The extra layout may replace a listed scene of the same name; go to it by its own name.
  std::string target = o.scene_file.empty() ? o.scene : extra_scene;
  if (!target.empty() && world.scene_index(target) < 0) {
    std::cerr << "zantrel: no scene named " << target << "\n";
    return 2;
  }

  zt::SdlOptions popts;
  popts.headless = o.headless;
  popts.override_dir = data_dir + "/overrides";
  if (!setup.replay_world) popts.pad_mappings_file = zt::SaveArea(setup.save_dir).path(zt::save_files::kPadMappings);
  popts.verbose = o.verbose;
  if (!o.headless) {
    zt::Canvas icon = zt::art::paint_icon(64);
    popts.icon = std::move(icon.px);
    popts.icon_size = 64;
  }
  auto platform = zt::make_sdl_platform(popts, err);
  if (!platform) {
    std::cerr << "zantrel: " << err << "\n";
    return 1;
  }
  world.platform = platform.get();
  world.platform->set_volume(world.presentation.music_volume, world.presentation.effects_volume);

  if (!o.trace.empty() && !world.trace.open(o.trace)) {
    std::cerr << "zantrel: cannot write the trace " << o.trace << "\n";
    return 2;
  }
  uint64_t seed = o.have_seed ? o.seed
                              : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                                    std::random_device{}();
  seed &= (uint64_t{1} << 53) - 1;  // exact in the JSON trace
  world.rng.reseed(seed);
  world.trace_event("seed", {{"seed", static_cast<double>(seed)}});
  world.set_script(std::move(script));
  auto run_owner = std::make_unique<Run>();
  Run& run = *run_owner;
  if (!o.record.empty()) world.recording = &run.recorded;

  world.start(0);
  if (!target.empty()) world.goto_scene(target);
  if (replay) {
    // A run plays only on the layout it was recorded on.
    const zt::SceneDef* def = world.scene_def(replay->scene);
    const std::string why = def ? zt::layout_mismatch(*replay, *def) : "no scene named " + replay->scene;
    if (!why.empty()) {
      std::cerr << "zantrel: " << o.replay << ": " << why << "\n";
      return 2;
    }
    const int64_t length = zt::start_replay_view(world, *replay);
    if (o.frames < 0) o.frames = length;
  } else {
    zt::install_run_records(world);
    // The LiveSplit Server from the command line, else from the settings.
    std::string ls = o.livesplit.empty() ? zt::load_play_settings(world.save_dir).livesplit : o.livesplit;
    std::optional<zt::HostPort> where = ls.empty() ? std::nullopt : zt::parse_host_port(ls);
    if (!ls.empty() && !where) std::cerr << "zantrel: " << zt::kPlaySettingsFile << ": livesplit=" << ls
                                         << " is no HOST:PORT; LiveSplit is not followed\n";
    zt::install_speedrun(world, where);
    zt::install_editor_share(world);
    zt::install_online_screen(world);
  }

  auto dropped_owner = std::make_unique<zt::DroppedLevels>(world);
  run.dropped = dropped_owner.get();
  // A designer's loop: the layout saved again in Tiled is played at once.
  std::optional<zt::SceneFileWatch> watch;
  if (!o.headless && !replay && !o.scene_file.empty()) watch.emplace(o.scene_file, extra_scene);
  run.watch = &watch;
  run.world = &world;
  run.platform = platform.get();
  run.options = &o;
  run.replaying = replay.has_value();
#ifdef __EMSCRIPTEN__
  // In the page a windowed game runs from the browser's frame callback (the
  // page must get control back between frames); headless runs, such as a
  // replay checked in the page, run through as they do on the desktop.
  if (!o.headless) {
    // Everything the callback uses must outlive main, which returns now.
    static auto kept_world = std::move(world_owner);
    static auto kept_platform = std::move(platform);
    static auto kept_replay = std::move(replay);
    static auto kept_watch = std::move(watch);
    static auto kept_dropped = std::move(dropped_owner);
    run.watch = &kept_watch;
    (void)kept_world;
    (void)kept_platform;
    (void)kept_replay;
    (void)kept_watch;
    (void)kept_dropped;
    static Options kept_options;
    kept_options = o;
    run.options = &kept_options;
    static auto kept_run = std::move(run_owner);
    run_in_browser(*kept_run);
    return 0;
  }
#endif
  while (run.frame()) {
  }
  return run.finish();
}
