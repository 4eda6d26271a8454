// The world: the running scene, its entities, the frame of nine phases, and
// the runtime services every kind uses (collision tests, view, drawing,
// particles, sound, input, INI files, snapshots, scene changes).
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include "runtime/assets.h"
#include "runtime/draw.h"
#include "runtime/entity.h"
#include "runtime/fields.h"
#include "runtime/ini.h"
#include "runtime/input.h"
#include "runtime/kinds.h"
#include "runtime/particles.h"
#include "runtime/platform.h"
#include "runtime/presentation.h"
#include "runtime/random.h"
#include "runtime/save_area.h"
#include "runtime/scene.h"
#include "runtime/trace.h"

namespace zt {

class World;
class SaveWriter;

// An INI file opened for one handler: reads come from the file as it is, writes
// are kept and written (crash-safe) when it is closed or goes out of scope.
class IniHandle {
 public:
  IniHandle(World& w, std::string file);
  ~IniHandle();
  IniHandle(const IniHandle&) = delete;
  IniHandle& operator=(const IniHandle&) = delete;
  bool section_exists(std::string_view s) const { return ini_.section_exists(s); }
  bool key_exists(std::string_view s, std::string_view k) const { return ini_.key_exists(s, k); }
  std::string read_text(std::string_view s, std::string_view k, std::string_view def) const {
    return ini_.read_text(s, k, def);
  }
  double read_number(std::string_view s, std::string_view k, double def) const {
    return ini_.read_number(s, k, def);
  }
  void write_text(std::string_view s, std::string_view k, std::string_view v);
  void write_number(std::string_view s, std::string_view k, double v);
  // Writes if anything changed; returns false if the write failed.
  bool close();

 private:
  World& w_;
  std::string file_;
  IniFile ini_;
  bool dirty_ = false, open_ = true, readable_ = true;
  std::string damaged_;  // the file as read, when some lines could not be
  std::string unreadable_;  // why the file could not be read, when it could not
};

// Sound numbers of the three music tracks.
inline constexpr int track_a = 23, track_b = 24, track_c = 25;

// A hook point with any number of subscribers, run in the order they were
// added. One added while the point runs first runs the next time.
template <class... Args>
class Hooks {
 public:
  void add(std::function<void(Args...)> fn) { fns_.push_back(std::move(fn)); }
  void operator()(Args... args) const {
    // A deque keeps every function in place while one being run adds another.
    const size_t n = fns_.size();
    for (size_t i = 0; i < n; ++i) fns_[i](args...);
  }
  bool empty() const { return fns_.empty(); }

 private:
  std::deque<std::function<void(Args...)>> fns_;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- Set-up ------------------------------------------------------------
  Platform* platform = nullptr;  // never null once running (NullPlatform by default)
  FieldHost* game_state = nullptr;  // the game's global variables, for snapshots and dumps
  std::string save_dir = ".";
  Trace trace;
  Random rng{1};
  // How the game is shown and heard (never read by the simulation), and the
  // assists the player turned on (which are: a run with one is kept apart).
  Presentation presentation;
  Assists assists;

  void add_scene(SceneDef def);  // appended to the scene list
  // Appends creation code to a scene; several run in the order added.
  void add_creation_code(const std::string& scene, CreationCode fn);
  size_t creation_code_count(const std::string& scene) const;
  int scene_count() const { return static_cast<int>(scenes_.size()); }
  const SceneDef* scene_def(std::string_view name) const;
  int scene_index(std::string_view name) const;
  const std::vector<SceneDef>& scenes() const { return scenes_; }
  // Starts scene `index` at once (the start of a run or a test).
  void start(int index = 0);

  // ---- The frame ---------------------------------------------------------
  // One frame of the nine phases.
  void step();
  int64_t frame_count = 0;   // frames of the run
  int64_t scene_frame = 0;   // frames since the current scene started
  double frame_rate = 50;    // game-wide: stays until creation code sets it
  bool quit_requested = false;

  // ---- Entities ----------------------------------------------------------
  Entity* create(std::string_view kind, double x, double y);
  template <class T>
  T* create(double x, double y) {
    return static_cast<T*>(create_of(Kinds::get().of<T>(), x, y));
  }
  void destroy(Entity* e);
  Entity* find(EntityId id) const;  // alive entity by id, active or not
  // First active entity of a kind or family.
  Entity* first(std::string_view kind) const;
  template <class T>
  T* first() const {
    const KindInfo* k = Kinds::get().of<T>();
    return k ? static_cast<T*>(first(k->name)) : nullptr;
  }
  // Active entities of a kind or family, in creation order (a copy: safe to
  // destroy or create while walking it).
  std::vector<Entity*> all(std::string_view kind) const;
  template <class T>
  std::vector<T*> all() const {
    std::vector<T*> out;
    const KindInfo* k = Kinds::get().of<T>();
    if (!k) return out;
    for (Entity* e : all(k->name)) out.push_back(static_cast<T*>(e));
    return out;
  }
  int count(std::string_view kind) const;
  bool exists(std::string_view kind) const { return first(kind) != nullptr; }
  void destroy_all(std::string_view kind);
  // Every entity, in creation order, active or not (alive only).
  const std::vector<Entity*>& entities() const { return order_; }

  // ---- Collision tests (active entities only) ----------------------------
  bool is_free(const Entity& e, double x, double y) const;
  Entity* meets(const Entity& e, double x, double y, std::string_view kind) const;
  Entity* entity_at(double px, double py, std::string_view kind) const;
  double distance_to(const Entity& e, std::string_view kind) const;  // huge when none
  // The same tests for walking bodies (Entity::body_at): the body at x, y
  // overlaps no solid entity's mask; overlaps the body of an entity of `kind`
  // (the first created). Neither depends on the scale or mask of either side.
  bool body_free(const Entity& e, double x, double y) const;
  Entity* body_meets(const Entity& e, double x, double y, std::string_view kind) const;
  static constexpr double kFar = 1e9;

  // ---- Region sleep ------------------------------------------------------
  // Deactivates every entity whose box misses the rectangle, except `keep`.
  void deactivate_outside(double x, double y, double w, double h, const Entity* keep);
  void activate_all();
  void activate_kind(std::string_view kind);

  // ---- Motion helpers ----------------------------------------------------
  void path_start(Entity& e, const std::string& path, double speed, PathEnd end, bool absolute);
  void path_stop(Entity& e);
  const Path* find_path(std::string_view name) const;
  void add_path(const std::string& name, Path p) { paths_[name] = std::move(p); }
  void move_wrap(Entity& e, bool hor, bool vert, double margin);
  void move_bounce_solid(Entity& e);
  void move_random(Entity& e, double hsnap, double vsnap);  // jump to a random free spot

  // ---- Scenes ------------------------------------------------------------
  const std::string& scene_name() const { return scene_name_; }
  // The scene the game was in before the current one ("" at the start).
  const std::string& previous_scene() const { return previous_scene_; }
  double scene_width() const { return scene_w_; }
  double scene_height() const { return scene_h_; }
  Colour background = 0;
  View view;
  // Deferred: the change happens at the end of the current phase.
  void goto_scene(std::string_view name);
  void next_scene();
  void restart_scene();
  void end_game() { quit_requested = true; }
  bool scene_change_pending() const { return pending_.kind != Pending::None; }

  // ---- Snapshots ---------------------------------------------------------
  // Saves the whole running game. Returns false if the write failed; the old
  // file, if any, stays whole.
  bool save_snapshot(const std::string& file);
  // The same save with the write and the flush to the disk left to a thread
  // of the world's own: the snapshot is taken now, in full, and written
  // exactly as save_snapshot writes it. Returns false, with nothing written,
  // where save_snapshot would refuse at once (no such file name, too much to
  // save, a link or special file in the way). Anything that reaches into the
  // save area (save_path, the snapshot calls, a scene change, the world's
  // end) first waits for such writes, so the game never sees them half done.
  bool save_snapshot_in_background(const std::string& file);
  // Waits until every background save has been written. False if one of
  // them failed since the last wait (the failure is also said on standard
  // error, once a run for each file).
  bool finish_background_saves() const;
  // How background saves reach the disk from now on: tests and benchmarks
  // stand in a slow disk with a write that waits first. Null: the normal
  // write. Waits for the saves already handed over.
  void set_background_save_write(bool (*write)(const std::string& path, std::string_view bytes));
  // Checks the file fully; only a sound file is scheduled to load at the end
  // of the phase. A missing, truncated, foreign or corrupt file is refused and
  // nothing changes.
  bool load_snapshot(const std::string& file);
  // What a snapshot file holds, read without loading it: its scene and each
  // entity's kind, position and own number fields. nullopt for a missing,
  // truncated, foreign or corrupt file, as load_snapshot refuses it.
  struct SnapshotEntity {
    std::string kind;
    double x = 0, y = 0;
    std::map<std::string, double> numbers;
  };
  struct SnapshotContents {
    std::string scene;
    std::vector<SnapshotEntity> entities;
  };
  std::optional<SnapshotContents> peek_snapshot(const std::string& file) const;
  // The same load from bytes in memory (a practice flag): checked fully now,
  // applied at the end of the phase (or as the next frame begins).
  bool load_snapshot_bytes(std::string bytes);
  std::string snapshot_bytes();               // the whole game, serialised
  bool restore_snapshot_bytes(const std::string& bytes, std::string* error = nullptr);

  // ---- Overlay and drawing -----------------------------------------------
  double gui_width = 0, gui_height = 0;  // overlay logical size (0: the view's port, 640x480)
  void set_gui_size(double w, double h) { gui_width = w; gui_height = h; }
  double gui_w() const { return gui_width > 0 ? gui_width : 640; }
  double gui_h() const { return gui_height > 0 ? gui_height : 480; }
  DrawState draw;
  void draw_sprite(int sprite, double frame, double x, double y, double sx = 1, double sy = 1,
                   double angle = 0, Colour colour = c_white, double alpha = 1);
  void draw_sprite(std::string_view sprite, double frame, double x, double y, double sx = 1,
                   double sy = 1, double angle = 0, Colour colour = c_white, double alpha = 1);
  void draw_text(double x, double y, const std::string& text);
  // Wrapped at `width` (-1 none) with line separation `sep` (-1 font default).
  void draw_text_ext(double x, double y, const std::string& text, double sep, double width);
  void draw_text_transformed(double x, double y, const std::string& text, double sx, double sy,
                             double angle);
  void draw_rect(double x1, double y1, double x2, double y2, bool outline = false);
  void draw_line(double x1, double y1, double x2, double y2, double width = 1);
  void draw_particles(int system);
  void set_font(std::string_view f) { draw.font = std::string(f); }
  void set_halign(HAlign a) { draw.halign = a; }
  void set_valign(VAlign a) { draw.valign = a; }
  void set_colour(Colour c) { draw.colour = c; }
  void set_alpha(double a) { draw.alpha = a; }
  double text_width(const std::string& text);
  bool in_overlay() const { return drawing_overlay_; }
  const DrawList& scene_draw_list() const { return scene_list_; }
  const DrawList& overlay_draw_list() const { return overlay_list_; }
  // Builds the frame's draw lists without simulating (phase 9 only).
  void draw_frame();
  // Phase 9 builds the draw lists only when someone will look at them: a
  // headless run turns this off except for the frame a screenshot shows.
  // Without lists, the kinds' own draw and overlay handlers still run, in
  // the same order (they may type text or start sounds); only the default
  // sprite draws, the commands and particle systems are skipped.
  bool build_draw_lists = true;
  // Builds the draw lists and hands the frame to the platform.
  void render_frame();
  // The last step's frame went to the platform (false when it was not drawn,
  // or was cut short by a scene change).
  bool last_frame_shown() const { return last_frame_shown_; }

  // ---- Particles ---------------------------------------------------------
  Particles particles;

  // ---- Sound (frame-based model; the platform only makes it audible) ------
  void sound_play(std::string_view name, bool loop = false);
  void sound_play(int number, bool loop = false);
  void sound_stop(std::string_view name);
  void sound_stop(int number);
  void sound_stop_all();
  bool sound_playing(std::string_view name) const;
  bool sound_playing(int number) const;
  std::vector<std::string> sounds_playing() const;

  // ---- Input -------------------------------------------------------------
  InputState input;
  std::string typed_text;  // runtime-wide typed-text buffer
  std::vector<VirtualKey> virtual_keys;
  void add_virtual_key(Key k, double x, double y, double w, double h);
  bool key_held(Key k) const { return input.held[k]; }
  bool key_pressed(Key k) const { return input.pressed[k]; }
  bool key_released(Key k) const { return input.released[k]; }
  double pointer_x() const { return view.x + input.ptr_u * view.width; }
  double pointer_y() const { return view.y + input.ptr_v * view.height; }
  double pointer_gui_x() const { return input.ptr_u * gui_w(); }
  double pointer_gui_y() const { return input.ptr_v * gui_h(); }
  void set_pointer_scene(double x, double y);
  void set_pointer_gui(double x, double y);
  bool mouse_held(int b = MB_LEFT) const { return input.mb_held[b]; }
  bool mouse_pressed(int b = MB_LEFT) const { return input.mb_pressed[b]; }
  bool mouse_released(int b = MB_LEFT) const { return input.mb_released[b]; }
  // The pointer lies on the entity's mask (scene coordinates), visible or not.
  bool pointer_on(const Entity& e) const;
  bool pointer_pressed_on(const Entity& e, int b = MB_LEFT) const { return mouse_pressed(b) && pointer_on(e); }
  bool pointer_released_on(const Entity& e, int b = MB_LEFT) const { return mouse_released(b) && pointer_on(e); }
  bool pad_pressed(int b) const { return b >= 0 && b < kPadButtons && input.pad_pressed[b]; }
  bool pad_held(int b) const { return b >= 0 && b < kPadButtons && input.pad_held[b]; }
  bool pad_released(int b) const { return b >= 0 && b < kPadButtons && input.pad_released[b]; }
  bool stick_left() const { return input.stick_left; }
  bool stick_right() const { return input.stick_right; }
  bool stick_up() const { return input.stick_up; }
  bool stick_down() const { return input.stick_down; }
  bool stick_held(int dir) const {
    switch (dir) {
      case STICK_LEFT: return input.stick_left_held;
      case STICK_RIGHT: return input.stick_right_held;
      case STICK_UP: return input.stick_up_held;
      case STICK_DOWN: return input.stick_down_held;
      default: return false;
    }
  }
  bool stick_left_held() const { return input.stick_left_held; }
  bool stick_right_held() const { return input.stick_right_held; }
  // Scripted input events to apply at their frames.
  void set_script(InputScript s) { script_ = std::move(s); script_pos_ = 0; }
  // Input recording (every event applied, live or scripted).
  std::vector<ScriptEvent>* recording = nullptr;
  // Live input from the platform is pumped here once per frame.
  bool pump_platform_input = true;
  // Live input as polled, before scripts, recordings and the game see it:
  // what the program around the game takes for itself (Escape cancelling a
  // check of a dropped level) it takes here.
  std::function<void(InputState&)> live_input_filter;

  // ---- Files -------------------------------------------------------------
  // The path of a save file ("" when it would leave the save area, or when
  // the save area is kept in memory).
  std::string save_path(std::string_view file) const;
  bool save_file_exists(std::string_view file) const;
  // Keeps this world's save area in memory from now on: its INI files and
  // snapshots are read and written there, nothing on the disk (a replay's
  // world: a ghost, a proof being checked, the replay viewer's).
  void keep_saves_in_memory();
  bool saves_in_memory() const { return memory_saves_ != nullptr; }
  // A save file's bytes (within `max_bytes`), from the disk or the memory.
  std::optional<std::string> read_save_file(std::string_view file, size_t max_bytes) const;
  // Writes a save file (atomically on the disk); false when it cannot be.
  bool write_save_file(std::string_view file, std::string_view bytes);
  // The save area, its failures said on this world's screen and on standard
  // error; what is read or written there is whole (background saves first).
  SaveArea save_area() const;
  // The notices of failed saves not shown yet.
  std::vector<std::string> take_save_notices() { return save_report_.take_notices(); }

  // ---- System ------------------------------------------------------------
  void set_fullscreen(bool on);
  bool fullscreen() const;
  bool open_url(const std::string& url);

  // ---- Trace -------------------------------------------------------------
  void trace_event(const std::string& name, const TraceFields& f) {
    if (trace.enabled()) trace.event(frame_count, name, f);
  }

  // Hook points for the game's features. Each feature adds its own function
  // with `add`; all of them run, in the order they were added, so one
  // feature never replaces another's.
  // Run after a scene's creation code.
  Hooks<World&> on_scene_started;
  // Run as a scene is entered, before its placed entities are made (the
  // random generator and GameState as the scene will first see them).
  Hooks<World&> on_scene_entering;
  // Run once a frame, once this frame's input is in `input`, before any handler.
  Hooks<World&> on_input_applied;
  // Extra drawing that is no entity's: `layer` 0 under every entity, 1 over
  // them (scene coordinates, before the overlay).
  Hooks<World&, int> on_extra_draw;
  // Run once a frame after the input is recorded and the on-screen keys are
  // applied, before any handler: what it does to `input` (the menu focus
  // pressing the button it is on) follows from the player's own input, so it
  // is not recorded.
  Hooks<World&> on_input_ready;
  // Drawn over every entity and the extra drawing, in scene coordinates.
  Hooks<World&> on_top_draw;
  // Drawn last of all, over the entities' overlay, in overlay coordinates.
  Hooks<World&> on_overlay_draw;

  // What a feature keeps that is no entity's and outlives scenes (what the
  // dialogues of a level remember across its restarts): one object of each
  // type, made on first use and owned by the world.
  template <class T>
  T& feature() {
    std::shared_ptr<void>& p = features_[std::type_index(typeid(T))];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }
  // This frame's input as script events at `frame_count`, with the pointer
  // only when it moved from (last_u, last_v), which it updates.
  void input_events(std::vector<ScriptEvent>& out, double& last_u, double& last_v) const;

  // ---- Internals shared with the runtime's own files -----------------------
  struct Pending {
    enum Kind { None, Goto, Next, Restart, Load } kind = None;
    int index = -1;
    std::string bytes;
  };
  Entity* create_of(const KindInfo* k, double x, double y, bool run_create = true);
  int default_sprite(const KindInfo& k);
  void apply_pending();
  void clear_scene(bool run_scene_end);
  void enter_scene(int index, const char* how);
  void rebuild_index() const;
  void index_add(Entity* e) const;
  void index_remove(Entity* e) const;
  void compact();
  void motion(Entity& e);
  void apply_script_events();
  void apply_virtual_keys();

  std::unordered_map<std::type_index, std::shared_ptr<void>> features_;
  std::vector<SceneDef> scenes_;
  std::unordered_map<std::string, std::vector<CreationCode>> creation_;
  std::map<std::string, Path> paths_;
  std::vector<std::unique_ptr<Entity>> owned_;
  // Destroyed entities are freed two frames later, so a pointer kept since
  // the frame of their end still reads alive == false instead of freed memory.
  std::vector<std::pair<int64_t, std::unique_ptr<Entity>>> graveyard_;
  std::vector<Entity*> order_;  // alive, creation order
  struct KindSprite {
    uint64_t version = ~uint64_t{0};  // of the sprite catalogue it was looked up in
    std::string name;
    int index = -1;
  };
  std::vector<KindSprite> kind_sprite_;  // by kind index: its default sprite
  std::unordered_map<EntityId, Entity*> by_id_;
  EntityId next_id_ = 1;
  int scene_index_ = -1;
  std::string scene_name_;
  std::string previous_scene_;
  double scene_w_ = 640, scene_h_ = 480;
  Pending pending_;
  DrawList scene_list_, overlay_list_;
  bool drawing_overlay_ = false;
  bool collecting_ = true;  // draw requests are kept (false: phase 9 without lists)
  void draw_pass(bool lists);
  struct DrawItem {
    double depth;
    int64_t order;
    Entity* e;
    int system;
  };
  std::vector<DrawItem> draw_items_;  // phase 9's order, kept from frame to frame
  InputScript script_;
  size_t script_pos_ = 0;
  std::vector<std::pair<int64_t, int>> releases_due_;  // scripted taps and clicks
  struct Playing { int sound; int64_t until; bool loop; };
  std::vector<Playing> playing_;
  int64_t sound_frame(int sound) const;
  bool fullscreen_ = false;
  std::vector<char> vk_down_;  // which virtual keys the pointer holds down
  std::vector<std::vector<Entity*>> by_kind_;  // alive entities per kind, creation order
  bool scene_changed_this_frame_ = false;
  bool last_frame_shown_ = false;
  std::vector<Entity*> phase_list_;  // the entities a phase walks
  // The entities of `order_` whose kinds have input, frame and end-of-frame
  // handlers of their own, in the same order: those phases copy these
  // instead of looking at every entity.
  std::vector<Entity*> with_input_, with_frame_, with_end_frame_;
  std::vector<Entity*> touch_hits_;  // the touch test's storage, kept from call to call
  mutable SaveReport save_report_;  // failed saves, said once a run
  mutable std::unique_ptr<SaveWriter> save_writer_;  // background saves; made on first use
  std::unique_ptr<std::map<std::string, std::string, std::less<>>> memory_saves_;  // keep_saves_in_memory
  bool (*save_write_)(const std::string&, std::string_view) = nullptr;  // what save_writer_ writes with
  size_t dead_ = 0;                  // entities marked dead since the last compact()
  bool quiet_create_ = false;  // restoring a snapshot: no create events
  double rec_ptr_u_ = -1, rec_ptr_v_ = -1;  // last recorded pointer
  void record_input();
  void push_draw(DrawCmd c);
  void collect_particles();

  // Spatial index: a uniform grid of cells holding active entities with masks.
  struct Grid;
  std::unique_ptr<Grid> grid_;
  mutable bool index_dirty_ = true;
};

}  // namespace zt
