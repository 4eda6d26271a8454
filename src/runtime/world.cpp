// The world's core: entities, scenes and the frame of nine phases.
#include "runtime/world.h"
#include <filesystem>
#include <algorithm>
#include <cmath>
#include "runtime/files.h"
#include "runtime/save_writer.h"
#include "runtime/world_internal.h"

namespace zt {

namespace {
NullPlatform g_null_platform;

}  // namespace

World::World() : grid_(make_grid()) { platform = &g_null_platform; }

// What the background writer still holds is written before the world goes.
World::~World() { finish_background_saves(); }

// ---- Scene list --------------------------------------------------------------

void World::add_scene(SceneDef def) {
  for (auto& s : scenes_)
    if (s.name == def.name) {
      s = std::move(def);
      return;
    }
  scenes_.push_back(std::move(def));
}

void World::add_creation_code(const std::string& scene, CreationCode fn) {
  creation_[scene].push_back(std::move(fn));
}

size_t World::creation_code_count(const std::string& scene) const {
  auto it = creation_.find(scene);
  return it == creation_.end() ? 0 : it->second.size();
}

const SceneDef* World::scene_def(std::string_view name) const {
  int i = scene_index(name);
  return i < 0 ? nullptr : &scenes_[static_cast<size_t>(i)];
}

int World::scene_index(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

void World::start(int index) {
  if (index < 0 || index >= scene_count()) return;
  clear_scene(false);
  enter_scene(index, "start");
}

// ---- Entities ------------------------------------------------------------------

Entity* World::create_of(const KindInfo* k, double x, double y, bool run_create) {
  if (!k || !k->make) return nullptr;
  std::unique_ptr<Entity> up = k->make();
  Entity* e = up.get();
  e->id = next_id_++;
  e->kind = k;
  e->world = this;
  e->persistent = k->persistent;
  e->sprite = default_sprite(*k);
  e->depth = k->depth;
  e->x = e->start_x = e->prev_x = x;
  e->y = e->start_y = e->prev_y = y;
  owned_.push_back(std::move(up));
  order_.push_back(e);
  by_id_[e->id] = e;
  if (by_kind_.size() < Kinds::get().size()) by_kind_.resize(Kinds::get().size());
  by_kind_[static_cast<size_t>(k->index)].push_back(e);
  if (k->own_input) with_input_.push_back(e);
  if (k->own_frame) with_frame_.push_back(e);
  if (k->own_end_frame) with_end_frame_.push_back(e);
  index_add(e);
  if (!quiet_create_) trace_event("create", {{"kind", k->name}, {"id", static_cast<double>(e->id)}});
  if (run_create) e->on_create();
  return e;
}

// A kind's sprite by name, looked up once for each catalogue of sprites: a
// snapshot's load makes every entity anew.
int World::default_sprite(const KindInfo& k) {
  if (k.sprite.empty()) return -1;
  const auto i = static_cast<size_t>(k.index);
  if (i >= kind_sprite_.size()) kind_sprite_.resize(i + 1);
  KindSprite& c = kind_sprite_[i];
  if (c.version != sprite_catalogue_version() || c.name != k.sprite) {
    c.version = sprite_catalogue_version();
    c.name = k.sprite;
    c.index = sprite_index(k.sprite);
  }
  return c.index;
}

Entity* World::create(std::string_view kind, double x, double y) {
  return create_of(Kinds::get().find(kind), x, y);
}

void World::destroy(Entity* e) {
  if (!e || !e->alive) return;
  e->alive = false;
  ++dead_;
  by_id_.erase(e->id);
  trace_event("destroy", {{"kind", e->kind_name()}, {"id", static_cast<double>(e->id)}});
  e->on_destroy();
}

Entity* World::find(EntityId id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

Entity* World::first(std::string_view kind) const {
  Entity* best = nullptr;
  for (int k : Kinds::get().matching(kind)) {
    if (static_cast<size_t>(k) >= by_kind_.size()) continue;
    for (Entity* e : by_kind_[static_cast<size_t>(k)])
      if (e->alive && e->active) {
        if (!best || e->id < best->id) best = e;
        break;
      }
  }
  return best;
}

std::vector<Entity*> World::all(std::string_view kind) const {
  std::vector<Entity*> out;
  const auto& ks = Kinds::get().matching(kind);
  for (int k : ks) {
    if (static_cast<size_t>(k) >= by_kind_.size()) continue;
    for (Entity* e : by_kind_[static_cast<size_t>(k)])
      if (e->alive && e->active) out.push_back(e);
  }
  if (ks.size() > 1)
    std::sort(out.begin(), out.end(), [](const Entity* a, const Entity* b) { return a->id < b->id; });
  return out;
}

int World::count(std::string_view kind) const {
  int n = 0;
  for (int k : Kinds::get().matching(kind)) {
    if (static_cast<size_t>(k) >= by_kind_.size()) continue;
    for (Entity* e : by_kind_[static_cast<size_t>(k)]) n += e->alive && e->active;
  }
  return n;
}

void World::destroy_all(std::string_view kind) {
  for (Entity* e : all(kind)) destroy(e);
}

// Frees destroyed entities. Only between phases: a phase walks a copy of the
// entity list and must not see freed memory.
void World::compact() {
  if (dead_ == 0) return;
  dead_ = 0;
  for (Entity* e : order_)
    if (!e->alive) index_remove(e);
  std::erase_if(order_, [](Entity* e) { return !e->alive; });
  for (auto& list : by_kind_) std::erase_if(list, [](Entity* e) { return !e->alive; });
  for (auto* list : {&with_input_, &with_frame_, &with_end_frame_})
    std::erase_if(*list, [](Entity* e) { return !e->alive; });
  // Everything going (a snapshot loading) needs no sorting of the living.
  auto dead = order_.empty() ? owned_.begin()
                             : std::stable_partition(owned_.begin(), owned_.end(),
                                                     [](const std::unique_ptr<Entity>& e) { return e->alive; });
  for (auto it = dead; it != owned_.end(); ++it) graveyard_.emplace_back(frame_count, std::move(*it));
  owned_.erase(dead, owned_.end());
  index_dirty_ = true;
}

// ---- Scenes --------------------------------------------------------------------

void World::goto_scene(std::string_view name) {
  int i = scene_index(name);
  if (i < 0) return;  // an unknown scene name does nothing
  pending_ = {Pending::Goto, i, {}};
}

void World::next_scene() { pending_ = {Pending::Next, -1, {}}; }
void World::restart_scene() { pending_ = {Pending::Restart, scene_index_, {}}; }

void World::clear_scene(bool run_scene_end) {
  finish_background_saves();  // a scene left saves nothing after it is gone
  if (run_scene_end)
    for (Entity* e : std::vector<Entity*>(order_))
      if (e->alive && e->active) e->on_scene_end();
  // Removed without their destroy handlers; persistent entities stay.
  for (Entity* e : order_)
    if (e->alive && !e->persistent) {
      e->alive = false;
      ++dead_;
      by_id_.erase(e->id);
    }
  compact();
  particles.clear(particles.effect_above);
  particles.clear(particles.effect_below);
  collect_particles();
  virtual_keys.clear();
  vk_down_.clear();
  index_dirty_ = true;
}

namespace {

// Sets one named field from a layout property.
class SetProp : public FieldVisitor {
 public:
  SetProp(const std::string& name, const PropValue& v) : name_(name), v_(v) {}
  bool found = false;
  void field(const char* name, double& v) override { field(name, v, kAnyNumber); }
  void field(const char* name, double& v, Range r) override {
    if (name_ != name) return;
    found = true;
    if (auto* d = std::get_if<double>(&v_)) v = kAnyNumber.clamp(r.clamp(*d));
    else if (auto n = parse_number(std::get<std::string>(v_))) v = kAnyNumber.clamp(r.clamp(*n));
  }
  void field(const char* name, std::string& v) override {
    if (name_ != name) return;
    found = true;
    if (auto* s = std::get_if<std::string>(&v_)) v = *s;
    else v = format_number(std::get<double>(v_));
  }
  void field(const char* name, std::vector<double>&) override {
    if (name_ == name) found = true;
  }

 private:
  const std::string& name_;
  const PropValue& v_;
};

bool is_placement_field(const std::string& n) {
  return n == "scale_x" || n == "scale_y" || n == "angle" || n == "alpha" || n == "frame" ||
         n == "depth" || n == "visible";
}

}  // namespace

namespace {
// Every number an entity or the game state holds, by its field list.
class Numbers : public FieldVisitor {
 public:
  std::vector<double>& out;
  explicit Numbers(std::vector<double>& o) : out(o) {}
  void field(const char*, double& v) override { out.push_back(v); }
  void field(const char*, std::string&) override {}
  void field(const char*, std::vector<double>& v) override { out.insert(out.end(), v.begin(), v.end()); }
};
}  // namespace

// Particle types and systems are plain ids held in fields; the ones no
// surviving entity (or the state) holds go back to the pool.
void World::collect_particles() {
  std::vector<double> held;
  Numbers n(held);
  if (game_state) game_state->visit_fields(n);
  for (Entity* e : order_)
    if (e->alive) e->visit_fields(n);
  particles.collect(held);
}

void World::enter_scene(int index, const char* how) {
  const SceneDef& def = scenes_[static_cast<size_t>(index)];
  const std::string from = scene_name_;
  previous_scene_ = from;
  scene_index_ = index;
  scene_name_ = def.name;
  scene_w_ = def.width;
  scene_h_ = def.height;
  background = def.background;
  view = def.view0;
  paths_ = def.paths;
  scene_frame = 0;
  scene_changed_this_frame_ = true;
  trace_event("scene", {{"from", from}, {"to", scene_name_}, {"how", std::string(how)}});
  on_scene_entering(*this);

  std::vector<Entity*> placed;
  for (const Placed& p : def.layout) {
    const KindInfo* k = Kinds::get().find(p.kind);
    if (!k) {
      // A misspelt kind places nothing; say so where a designer looks.
      trace_event("unknown_kind", {{"scene", def.name}, {"kind", p.kind}, {"object", static_cast<double>(p.object_id)}});
      continue;
    }
    Entity* e = create_of(k, p.x, p.y, false);
    for (const auto& [name, value] : p.props)
      if (is_placement_field(name)) {
        SetProp s(name, value);
        e->visit_shared(s);
      }
    e->on_create();
    if (!e->alive) continue;
    for (const auto& [name, value] : p.props) {
      if (is_placement_field(name)) continue;
      SetProp s(name, value);
      e->visit_fields(s);
      if (!s.found) e->visit_shared(s);
    }
  }
  auto it = creation_.find(scene_name_);
  if (it != creation_.end())
    for (auto& fn : it->second) fn(*this);
  for (Entity* e : std::vector<Entity*>(order_))
    if (e->alive && e->active) e->on_scene_start();
  on_scene_started(*this);
}

void World::apply_pending() {
  // A scene's create or start handlers may ask for another change at once;
  // follow such chains, but never forever.
  for (int guard = 0; guard < 32 && pending_.kind != Pending::None; ++guard) {
    Pending p = std::move(pending_);
    pending_ = {};
    switch (p.kind) {
      case Pending::Goto:
        clear_scene(true);
        enter_scene(p.index, "goto");
        break;
      case Pending::Next:
        // The last scene of the list has no next one: stay.
        if (scene_index_ + 1 >= scene_count()) break;
        clear_scene(true);
        enter_scene(scene_index_ + 1, "next");
        break;
      case Pending::Restart:
        clear_scene(true);
        enter_scene(scene_index_, "restart");
        break;
      case Pending::Load: {
        std::string err;
        restore_snapshot_bytes(p.bytes, &err);
        break;
      }
      case Pending::None:
        break;
    }
  }
  compact();
}

// ---- The frame -----------------------------------------------------------------

void World::motion(Entity& e) {
  if (e.friction != 0) {
    double s = e.speed();
    if (s > 0) {
      double ns = std::max(0.0, s - e.friction);
      e.vel_x *= ns / s;
      e.vel_y *= ns / s;
    }
  }
  if (e.gravity != 0) e.motion_add(e.gravity_dir, e.gravity);
  if (!e.path.empty()) follow_path(*this, e);
  e.x += e.vel_x;
  e.y += e.vel_y;
}

void World::step() {
  scene_changed_this_frame_ = false;
  std::erase_if(graveyard_, [&](const auto& g) { return g.first + 2 <= frame_count; });
  if (pending_.kind != Pending::None) apply_pending();

  // Sounds that have run their length stop; a loop begins its next round, so
  // what is left of the round always tells where in the sound it is.
  std::erase_if(playing_, [&](const Playing& p) { return !p.loop && p.until <= frame_count; });
  for (Playing& p : playing_)
    while (p.loop && p.until <= frame_count) p.until += sound_frame(p.sound);

  input.begin_frame();
  if (pump_platform_input && !platform->poll(input, view, gui_w(), gui_h())) quit_requested = true;
  if (pump_platform_input && live_input_filter) live_input_filter(input);
  apply_script_events();
  if (recording) record_input();
  on_input_applied(*this);
  apply_virtual_keys();
  on_input_ready(*this);
  auto backspace = [&] {
    if (typed_text.empty()) return;
    size_t n = typed_text.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(typed_text[n]) & 0xC0) == 0x80) --n;
    typed_text.erase(n);
  };
  if (input.pressed[K_BACKSPACE]) backspace();
  for (char c : input.typed) {
    if (c == kTypedBackspace) backspace();
    else typed_text.push_back(c);
  }
  if (typed_text.size() > 1024) typed_text.erase(0, typed_text.size() - 1024);

  // Last frame's position kept; every running timer counts down first, then
  // those that reached zero fire (below), in creation order. The entities
  // with timers due make the timer phase's list as they go.
  phase_list_.clear();
  for (size_t i = 0, n = order_.size(); i < n; ++i) {
    if (i + kWalkAhead < n) prefetch_entity(order_[i + kWalkAhead], 0b111);
    Entity* e = order_[i];
    e->prev_x = e->x;
    e->prev_y = e->y;
    if (!e->alive || !e->active) continue;
    for (int i = 0; i < kTimers; ++i) {
      int& t = e->timer[static_cast<size_t>(i)];
      if (t > 0) --t;
      if (t == 0) e->timers_due |= static_cast<uint16_t>(1u << i);
    }
    if (e->timers_due) phase_list_.push_back(e);
  }

  // Each phase walks a copy of the list (handlers may create and destroy);
  // the copy's storage is kept from frame to frame. Phases of a handler
  // only some kinds have walk a copy of the list of those kinds' entities.
  auto walk = [&](auto&& body, unsigned lines = 0b11) {
    index_dirty_ = true;
    const size_t n = phase_list_.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + kWalkAhead < n) prefetch_entity(phase_list_[i + kWalkAhead], lines);
      Entity* e = phase_list_[i];
      if (e->alive && e->active) body(*e);
    }
    compact();
    if (pending_.kind != Pending::None) {
      apply_pending();
      return false;
    }
    return true;
  };
  auto phase_in = [&](const std::vector<Entity*>& list, auto&& body, unsigned lines = 0b11) {
    phase_list_.assign(list.begin(), list.end());
    return walk(body, lines);
  };
  auto phase = [&](auto&& body, unsigned lines = 0b11) { return phase_in(order_, body, lines); };

  // Timers: a timer armed by a handler in this phase
  // (another timer's, of this entity or any other) first counts in the next
  // frame, so a timer set to N fires N frames later whoever set it. A due
  // timer reads 0 until it fires (a snapshot taken by an earlier handler
  // keeps it due), and one armed again or switched off meanwhile does not fire.
  // Outside this phase no entity has timers due, so the countdown above
  // found every one.
  bool go = walk([](Entity& e) {
    for (int i = 0; i < kTimers && e.alive && e.timers_due; ++i) {
      const auto bit = static_cast<uint16_t>(1u << i);
      if (!(e.timers_due & bit)) continue;
      e.timers_due = static_cast<uint16_t>(e.timers_due & ~bit);
      int& t = e.timer[static_cast<size_t>(i)];
      if (t != 0) continue;
      t = -1;
      e.on_timer(i);
    }
  }, 0b101);
  // A scene change may have cut the phase short; only the entities it was to
  // visit can have timers due (the dead among them wait in the graveyard).
  for (Entity* e : phase_list_) e->timers_due = 0;
  go = go && phase_in(with_input_, [](Entity& e) { e.on_input(); });
  go = go && phase_in(with_frame_, [](Entity& e) { e.on_frame(); });
  go = go && phase([this](Entity& e) { motion(e); }, 0b10011);  // and the path
  go = go && phase([this](Entity& e) {
    Entity::Box b = e.box();
    bool outside = b.r < 0 || b.l > scene_w_ || b.b < 0 || b.t > scene_h_;
    bool was = e.outside_;
    e.outside_ = outside;
    if (outside && !was) e.on_leave_scene();
  });
  go = go && phase([this](Entity& e) { touch_phase(*this, e); });
  go = go && phase_in(with_end_frame_, [](Entity& e) { e.on_end_frame(); });
  go = go && phase([](Entity& e) {
    if (e.anim_speed == 0) return;
    const SpriteDef* d = sprite_def(e.sprite);
    if (!d) return;
    double n = std::max(1, d->frames);
    e.frame += e.anim_speed;
    if (e.frame >= n) {
      e.frame -= n;
      if (e.frame >= n) e.frame = std::fmod(e.frame, n);
      e.on_animation_end();
    } else if (e.frame < 0) {
      e.frame += n;
      if (e.frame < 0) e.frame = std::fmod(e.frame, n) + n;
      e.on_animation_end();
    }
  });
  particles.step();

  // A frame cut short by a scene change is drawn (draw handlers keep their
  // rhythm) but not shown: the new scene has run none of its own frame yet,
  // so its level controller has not painted the chosen background. The
  // first picture of a scene is its first whole frame.
  last_frame_shown_ = go && build_draw_lists;
  if (build_draw_lists && go) render_frame();
  else if (build_draw_lists) draw_frame();
  else draw_pass(false);
  ++frame_count;
  if (!scene_changed_this_frame_) ++scene_frame;
}

void World::render_frame() {
  draw_frame();
  // A calmer picture may show less of the view's turn; the world keeps its angle.
  View shown = view;
  shown.angle *= presentation.view_turn;
  platform->render(FrameInfo{background, shown, gui_w(), gui_h(), &scene_list_, &overlay_list_, this});
}

// ---- Region sleep ----------------------------------------------------------------

void World::deactivate_outside(double x, double y, double w, double h, const Entity* keep) {
  for (Entity* e : order_) {
    if (!e->alive || e == keep) continue;
    Entity::Box b = e->box();
    bool inside = b.r >= x && b.l <= x + w && b.b >= y && b.t <= y + h;
    if (!inside) e->active = false;
  }
  index_dirty_ = true;
}

void World::activate_all() {
  for (Entity* e : order_) e->active = true;
  index_dirty_ = true;
}

void World::activate_kind(std::string_view kind) {
  for (int k : Kinds::get().matching(kind)) {
    if (static_cast<size_t>(k) >= by_kind_.size()) continue;
    for (Entity* e : by_kind_[static_cast<size_t>(k)]) e->active = true;
  }
  index_dirty_ = true;
}

// ---- Files and system ---------------------------------------------------------------

bool World::finish_background_saves() const {
  return !save_writer_ || save_writer_->flush().empty();
}

void World::set_background_save_write(bool (*write)(const std::string& path, std::string_view bytes)) {
  save_writer_.reset();  // writes what it holds, then its thread ends
  save_write_ = write;
}

std::string World::save_path(std::string_view file) const {
  finish_background_saves();  // what is read or written there is whole
  if (!is_plain_file_name(file) || memory_saves_) return {};
  return save_dir + "/" + std::string(file);
}

bool World::save_file_exists(std::string_view file) const {
  if (memory_saves_) return memory_saves_->find(file) != memory_saves_->end();
  return is_plain_file_name(file) && save_area().exists(file);
}

SaveArea World::save_area() const {
  finish_background_saves();
  return SaveArea(save_dir, &save_report_);
}

void World::keep_saves_in_memory() {
  finish_background_saves();
  if (!memory_saves_) memory_saves_ = std::make_unique<std::map<std::string, std::string, std::less<>>>();
}

std::optional<std::string> World::read_save_file(std::string_view file, size_t max_bytes) const {
  if (!is_plain_file_name(file)) return std::nullopt;
  if (memory_saves_) {
    auto it = memory_saves_->find(file);
    if (it == memory_saves_->end() || it->second.size() > max_bytes) return std::nullopt;
    return it->second;
  }
  return save_area().read(file, max_bytes);
}

bool World::write_save_file(std::string_view file, std::string_view bytes) {
  if (!is_plain_file_name(file)) return false;
  if (memory_saves_) {
    (*memory_saves_)[std::string(file)] = std::string(bytes);
    return true;
  }
  return save_area().write(file, bytes) == SaveStatus::Ok;
}

void World::set_fullscreen(bool on) {
  fullscreen_ = on;
  platform->set_fullscreen(on);
}

bool World::fullscreen() const { return fullscreen_; }

bool World::open_url(const std::string& url) {
  trace_event("service", {{"call", std::string("open_url")}, {"url", url}});
  return platform->open_url(url);
}

// ---- INI files --------------------------------------------------------------------

IniHandle::IniHandle(World& w, std::string file) : w_(w), file_(std::move(file)) {
  if (!is_plain_file_name(file_)) {
    readable_ = false;
    return;
  }
  if (w_.saves_in_memory()) {
    // A replay's world: its save area is a map in memory.
    if (!w_.save_file_exists(file_)) return;
    auto text = w_.read_save_file(file_, 4u << 20);
    if (text) {
      ini_ = IniFile::parse(*text);
      if (ini_.skipped_lines > 0) damaged_ = std::move(*text);
    }
    return;
  }
  const SaveArea area = w_.save_area();
  const SaveKind kind = area.kind(file_);
  if (kind == SaveKind::None) return;
  // A file we cannot read whole is never written over: its contents may
  // still matter to the player.
  std::string why = kind == SaveKind::Folder ? "it is a folder"
                    : kind == SaveKind::Link   ? "it is a link to nothing"
                                               : "it is not a regular file";
  auto text = kind == SaveKind::File ? area.read(file_, 4u << 20, &why) : std::nullopt;
  if (!text) {
    readable_ = false;
    unreadable_ = why + ", so it is not written over";
    return;
  }
  ini_ = IniFile::parse(*text);
  if (ini_.skipped_lines > 0) damaged_ = std::move(*text);
}

IniHandle::~IniHandle() { close(); }

void IniHandle::write_text(std::string_view s, std::string_view k, std::string_view v) {
  ini_.write_text(s, k, v);
  dirty_ = true;
  w_.trace_event("ini", {{"file", file_}, {"section", std::string(s)}, {"key", std::string(k)},
                         {"value", std::string(v)}});
}

void IniHandle::write_number(std::string_view s, std::string_view k, double v) {
  ini_.write_number(s, k, v);
  dirty_ = true;
  w_.trace_event("ini", {{"file", file_}, {"section", std::string(s)}, {"key", std::string(k)}, {"value", v}});
}

bool IniHandle::close() {
  if (!open_) return true;
  open_ = false;
  if (!dirty_) return true;
  if (w_.saves_in_memory()) return w_.write_save_file(file_, ini_.serialise());
  const SaveArea area = w_.save_area();
  if (!readable_) {
    if (!unreadable_.empty()) area.say_failure(file_, unreadable_);
    return false;
  }
  // Writing drops the lines we could not read: keep the file as it was
  // beside it first, so nothing the player had is lost.
  if (!damaged_.empty()) area.keep_damaged_copy(file_, damaged_);
  return area.write(file_, ini_.serialise()) == SaveStatus::Ok;
}

}  // namespace zt
