// Drawing requests, the frame-based sound model and input for the world.
#include <algorithm>
#include <cmath>
#include "runtime/world_internal.h"

namespace zt {

// ---- Drawing ------------------------------------------------------------------

namespace {
// Copies the current draw state into the command, so later changes to `draw` leave commands
// already queued as they were. Position, scale and the rest keep what DrawCmd starts with until
// the caller sets them.
DrawCmd base_cmd(const DrawState& s, DrawCmd::Type t) {
  DrawCmd c;
  c.type = t;
  c.colour = s.colour;
  c.alpha = s.alpha;
  c.font = s.font;
  c.halign = s.halign;
  c.valign = s.valign;
  return c;
}
}  // namespace

// Into the overlay's list while overlay handlers run, else the scene's.
void World::push_draw(DrawCmd c) {
  // With collecting_ off the command is dropped. Between passes collecting_ is on and
  // drawing_overlay_ off, so a draw made there lands in the scene list and is cleared when the
  // next pass begins.
  if (collecting_) (drawing_overlay_ ? overlay_list_ : scene_list_).cmds.push_back(std::move(c));
}

void World::draw_sprite(int sprite, double frame, double x, double y, double sx, double sy, double angle,
                        Colour colour, double alpha) {
  if (!collecting_ || !sprite_def(sprite)) return;
  const std::vector<int>& swap = presentation.sprite_swap;
  if (sprite >= 0 && static_cast<size_t>(sprite) < swap.size() && swap[static_cast<size_t>(sprite)] >= 0)
    sprite = swap[static_cast<size_t>(sprite)];
  DrawCmd c;
  c.type = DrawCmd::Sprite;
  c.sprite = sprite;
  c.frame = frame;
  c.x = x;
  c.y = y;
  c.scale_x = sx;
  c.scale_y = sy;
  c.angle = angle;
  c.colour = colour;
  c.alpha = alpha;
  push_draw(std::move(c));
}

void World::draw_sprite(std::string_view sprite, double frame, double x, double y, double sx, double sy,
                        double angle, Colour colour, double alpha) {
  draw_sprite(sprite_index(sprite), frame, x, y, sx, sy, angle, colour, alpha);
}

void World::draw_text(double x, double y, const std::string& text) { draw_text_ext(x, y, text, -1, -1); }

void World::draw_text_ext(double x, double y, const std::string& text, double sep, double width) {
  if (!collecting_) return;
  DrawCmd c = base_cmd(draw, DrawCmd::Text);
  c.x = x;
  c.y = y;
  c.text = text;
  c.sep = sep;
  c.width = width;
  push_draw(std::move(c));
}

void World::draw_text_transformed(double x, double y, const std::string& text, double sx, double sy,
                                  double angle) {
  if (!collecting_) return;
  DrawCmd c = base_cmd(draw, DrawCmd::Text);
  c.x = x;
  c.y = y;
  c.text = text;
  // The same -1 that draw_text passes for width; sep is left as DrawCmd sets it.
  c.width = -1;
  c.scale_x = sx;
  c.scale_y = sy;
  c.angle = angle;
  push_draw(std::move(c));
}

void World::draw_rect(double x1, double y1, double x2, double y2, bool outline) {
  if (!collecting_) return;
  DrawCmd c = base_cmd(draw, DrawCmd::Rect);
  c.x = x1;
  c.y = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.outline = outline;
  push_draw(std::move(c));
}

void World::draw_line(double x1, double y1, double x2, double y2, double width) {
  if (!collecting_) return;
  DrawCmd c = base_cmd(draw, DrawCmd::Line);
  c.x = x1;
  c.y = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.width = width;
  push_draw(std::move(c));
}

void World::draw_particles(int system) {
  if (!collecting_) return;
  // The command carries only the system's index, not a copy of its particles.
  if (!particles.system_exists(system)) return;
  DrawCmd c;
  c.type = DrawCmd::Particles;
  c.system = system;
  c.additive = true;
  push_draw(std::move(c));
}

// Measured in the font set in `draw` at this moment, so set the font before asking.
double World::text_width(const std::string& text) { return platform->text_width(draw.font, text); }

// Every visible entity in depth order (higher depth first, creation order
// within a depth), with each particle system at its own depth; then the
// overlay handlers in the same order.
void World::draw_frame() { draw_pass(true); }

// Without lists only the entities whose kinds have draw or overlay handlers
// of their own take part: those handlers run as they would with lists, in
// the same order among themselves, while nothing is kept of what they draw.
void World::draw_pass(bool lists) {
  scene_list_.clear();
  overlay_list_.clear();
  collecting_ = lists;
  using Item = DrawItem;
  std::vector<Item>& items = draw_items_;
  items.clear();
  items.reserve(order_.size() + particles.systems_.size());
  // Each walk fetches the lines it reads of the entity a few places on: the
  // flags (first line), depth (third) and id (fourth) here; the sprite,
  // place, frame, angle and alpha (first, second, fourth) for drawing.
  for (size_t i = 0, n = order_.size(); i < n; ++i) {
    if (i + kWalkAhead < n) prefetch_entity(order_[i + kWalkAhead], 0b1101);
    Entity* e = order_[i];
    if (e->alive && e->active && e->visible && (lists || e->kind->own_draw || e->kind->own_overlay))
      items.push_back({e->depth, e->id, e, -1});
  }
  for (size_t i = 0; lists && i < particles.systems_.size(); ++i)
    if (particles.systems_[i].in_use)
      items.push_back({particles.systems_[i].depth, INT64_MAX - static_cast<int64_t>(particles.systems_.size()) +
                                                        static_cast<int64_t>(i),
                       nullptr, static_cast<int>(i)});
  auto before = [](const Item& a, const Item& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  };
  // Most frames, most entities share a few depths and come in creation
  // order already: a sorted list is left as it is.
  if (!std::is_sorted(items.begin(), items.end(), before)) std::stable_sort(items.begin(), items.end(), before);
  drawing_overlay_ = false;
  on_extra_draw(*this, 0);
  for (size_t i = 0, n = items.size(); i < n; ++i) {
    if (i + kWalkAhead < n && items[i + kWalkAhead].e) prefetch_entity(items[i + kWalkAhead].e, 0b1011);
    const Item& it = items[i];
    if (it.e) {
      if (it.e->alive && (lists || it.e->kind->own_draw)) it.e->on_draw();
    } else if (!particles.systems_[static_cast<size_t>(it.system)].particles.empty()) {
      draw_particles(it.system);
    }
  }
  on_extra_draw(*this, 1);
  on_top_draw(*this);
  drawing_overlay_ = true;
  for (size_t i = 0, n = items.size(); i < n; ++i) {
    if (i + kWalkAhead < n && items[i + kWalkAhead].e) prefetch_entity(items[i + kWalkAhead].e, 0b1);
    const Item& it = items[i];
    if (it.e && it.e->alive && (lists || it.e->kind->own_overlay)) it.e->on_overlay();
  }
  on_overlay_draw(*this);
  drawing_overlay_ = false;
  collecting_ = true;
}

// ---- Sound ---------------------------------------------------------------------

int64_t World::sound_frame(int sound) const {
  const SoundDef* d = sound_def(sound);
  double secs = d ? d->seconds : 0.5;
  // Rounded up to whole frames, at least one: 0.51 s at 50 frames a second is 25.5, so 26. Taking
  // off 1e-9 first keeps a product such as 25.0000000001 at 25 instead of 26. A sound with no
  // definition counts as half a second.
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(secs * frame_rate - 1e-9)));
}

void World::sound_play(std::string_view name, bool loop) {
  int s = sound_index(name);
  if (s < 0) return;  // an unknown sound stays silent
  // A sound has at most one entry, so playing it again restarts its time instead of adding a
  // second one. sound_stop and sound_playing compare by this index.
  std::erase_if(playing_, [&](const Playing& p) { return p.sound == s; });
  playing_.push_back({s, frame_count + sound_frame(s), loop});
  trace_event("sound", {{"action", std::string(loop ? "loop" : "play")}, {"name", std::string(name)}});
  platform->sound_play(s, loop);
}

void World::sound_play(int number, bool loop) {
  const SoundDef* d = sound_by_number(number);
  // The number is turned into a name and then into the index that playing_ and the platform use,
  // so both overloads share one path and one trace.
  if (d) sound_play(d->name, loop);
}

void World::sound_stop(std::string_view name) {
  int s = sound_index(name);
  if (s < 0) return;
  bool was = std::erase_if(playing_, [&](const Playing& p) { return p.sound == s; }) > 0;
  if (was) trace_event("sound", {{"action", std::string("stop")}, {"name", std::string(name)}});
  // The platform is told even when the model had no such entry; only the trace depends on `was`.
  platform->sound_stop(s);
}

void World::sound_stop(int number) {
  const SoundDef* d = sound_by_number(number);
  if (d) sound_stop(d->name);
}

void World::sound_stop_all() {
  if (!playing_.empty()) trace_event("sound", {{"action", std::string("stop_all")}, {"name", std::string()}});
  playing_.clear();
  platform->sound_stop_all();
}

// Answered from playing_, not from the platform, so the result follows the frame count and not the
// audio device.
bool World::sound_playing(std::string_view name) const {
  int s = sound_index(name);
  return s >= 0 && std::any_of(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.sound == s; });
}

bool World::sound_playing(int number) const {
  const SoundDef* d = sound_by_number(number);
  return d && sound_playing(d->name);
}

std::vector<std::string> World::sounds_playing() const {
  std::vector<std::string> out;
  for (const Playing& p : playing_)
    if (const SoundDef* d = sound_def(p.sound)) out.push_back(d->name);
  return out;
}

// ---- Input ---------------------------------------------------------------------

void World::set_pointer_scene(double x, double y) {
  // The pointer is kept as a fraction of the view: with view.x 100 and width 640, x = 420 gives
  // 0.5. A view without size gives 0 instead of a division by zero.
  input.ptr_u = view.width != 0 ? (x - view.x) / view.width : 0;
  input.ptr_v = view.height != 0 ? (y - view.y) / view.height : 0;
}

void World::set_pointer_gui(double x, double y) {
  input.ptr_u = x / gui_w();
  input.ptr_v = y / gui_h();
}

void World::add_virtual_key(Key k, double x, double y, double w, double h) {
  virtual_keys.push_back({k, x, y, w, h});
}

namespace {
// Scripted taps and clicks release in the next frame: keys are stored as
// their code, mouse buttons as -1 - button.
constexpr int mouse_code(int b) { return -1 - b; }
}  // namespace

// Due releases run before this frame's events, so a key tapped in two frames running is let go and
// then pressed again, and the second press is not undone.
void World::apply_script_events() {
  // One pass, however many taps fell due together.
  auto due_end = std::stable_partition(releases_due_.begin(), releases_due_.end(),
                                       [&](const auto& r) { return r.first <= frame_count; });
  for (auto it = releases_due_.begin(); it != due_end; ++it) {
    // Codes of 0 and up are keys. Mouse button 0 is stored as -1 and comes back as -1 - (-1) = 0.
    if (it->second >= 0) input.key_up(static_cast<Key>(it->second));
    else input.mouse_up(-1 - it->second);
  }
  releases_due_.erase(releases_due_.begin(), due_end);
  // Events must be sorted by frame. Those of past frames are skipped, not played late, and one
  // with a later frame holds back everything behind it.
  const auto& ev = script_.events;
  while (script_pos_ < ev.size() && ev[script_pos_].frame < frame_count) ++script_pos_;
  while (script_pos_ < ev.size() && ev[script_pos_].frame == frame_count) {
    const ScriptEvent& e = ev[script_pos_++];
    switch (e.type) {
      case ScriptEvent::Press: input.key_down(e.key); break;
      case ScriptEvent::Release: input.key_up(e.key); break;
      case ScriptEvent::Tap:
        input.key_down(e.key);
        // The key is down for this frame and let go at the start of the first call in a later one.
        releases_due_.push_back({frame_count + 1, e.key});
        break;
      case ScriptEvent::Type_: input.typed += e.text; break;
      case ScriptEvent::Pointer: set_pointer_scene(e.x, e.y); break;
      case ScriptEvent::PointerGui: set_pointer_gui(e.x, e.y); break;
      case ScriptEvent::PointerScreen:
        input.ptr_u = e.x;
        input.ptr_v = e.y;
        break;
      case ScriptEvent::Button:
        if (e.down) input.mouse_down(e.button);
        else input.mouse_up(e.button);
        break;
      case ScriptEvent::Click:
        set_pointer_scene(e.x, e.y);
        input.mouse_down(MB_LEFT);
        releases_due_.push_back({frame_count + 1, mouse_code(MB_LEFT)});
        break;
      case ScriptEvent::Pad:
        // Negative buttons are stick directions: -1 is direction 0 and -3 is direction 2, as
        // input_events writes them.
        if (e.button >= 0) {
          if (e.down) input.pad_down(e.button, e.pad);
          else input.pad_up(e.button, e.pad);
        } else {
          input.stick_dir(-1 - e.button, e.down, e.pad);
        }
        break;
    }
  }
}

// On-screen keys: the pointer held down on one holds its key.
void World::apply_virtual_keys() {
  // Entry i belongs to virtual key i. New keys start as up, while earlier ones keep their state.
  vk_down_.resize(virtual_keys.size(), 0);
  double px = pointer_gui_x(), py = pointer_gui_y();
  for (size_t i = 0; i < virtual_keys.size(); ++i) {
    const VirtualKey& k = virtual_keys[i];
    // Right and bottom edges are left out, so two keys side by side never both take one press.
    bool on = px >= k.x && px < k.x + k.w && py >= k.y && py < k.y + k.h;
    // Only a press that starts on the key counts; sliding onto it does nothing, and sliding off
    // keeps it held until the button is up. Since the release is the other branch, it comes one
    // call later at the earliest.
    if (input.mb_pressed[MB_LEFT] && on && !vk_down_[i]) {
      vk_down_[i] = 1;
      input.key_down(k.key);
    } else if (vk_down_[i] && !input.mb_held[MB_LEFT]) {
      vk_down_[i] = 0;
      input.key_up(k.key);
    }
  }
}

// Writes what this frame's input did as script events, so that a recording
// replays live play exactly.
void World::record_input() { input_events(*recording, rec_ptr_u_, rec_ptr_v_); }

void World::input_events(std::vector<ScriptEvent>& out, double& last_u, double& last_v) const {
  std::vector<ScriptEvent>* recording = &out;
  auto add = [&](ScriptEvent e) {
    e.frame = frame_count;
    recording->push_back(std::move(e));
  };
  if (input.ptr_u != last_u || input.ptr_v != last_v) {
    // As an overlay point when that divides back to the very same fractions
    // (the readable form), else as the fractions themselves.
    ScriptEvent e;
    e.type = ScriptEvent::PointerGui;
    e.x = pointer_gui_x();
    e.y = pointer_gui_y();
    if (e.x / gui_w() != input.ptr_u || e.y / gui_h() != input.ptr_v) {
      e.type = ScriptEvent::PointerScreen;
      e.x = input.ptr_u;
      e.y = input.ptr_v;
    }
    add(e);
    last_u = input.ptr_u;
    last_v = input.ptr_v;
  }
  // Each key and button's edges in the order that gives back what this frame
  // held after them (a release then a press in one frame stays held).
  for (int k = 1; k < K_COUNT; ++k) {
    const auto i = static_cast<size_t>(k);
    for (bool down : edge_sequence(input.held_before[i], input.pressed[i], input.released[i], input.held[i])) {
      ScriptEvent e;
      e.type = down ? ScriptEvent::Press : ScriptEvent::Release;
      e.key = static_cast<Key>(k);
      add(e);
    }
  }
  auto edges = [&](ScriptEvent::Type t, int b, bool before, bool pressed, bool released, bool after) {
    for (bool down : edge_sequence(before, pressed, released, after)) {
      ScriptEvent e;
      e.type = t;
      e.button = b;
      e.down = down;
      add(e);
    }
  };
  for (size_t b = 0; b < MB_COUNT; ++b)
    edges(ScriptEvent::Button, static_cast<int>(b), input.mb_held_before[b], input.mb_pressed[b], input.mb_released[b],
          input.mb_held[b]);
  for (size_t b = 0; b < kPadButtons; ++b)
    edges(ScriptEvent::Pad, static_cast<int>(b), input.pad_held_before[b], input.pad_pressed[b], input.pad_released[b],
          input.pad_held[b]);
  // The stick is recorded as its directions are pushed and let go, so a
  // recording keeps a stick held for as long as it was.
  const bool pushed[STICK_DIRS] = {input.stick_left, input.stick_right, input.stick_up, input.stick_down};
  const bool held[STICK_DIRS] = {input.stick_left_held, input.stick_right_held, input.stick_up_held,
                                 input.stick_down_held};
  for (int d = 0; d < STICK_DIRS; ++d) {
    const auto i = static_cast<size_t>(d);
    edges(ScriptEvent::Pad, -1 - d, input.stick_held_before[i], pushed[d], input.stick_let_go[i], held[d]);
  }
  if (!input.typed.empty()) {
    ScriptEvent e;
    e.type = ScriptEvent::Type_;
    e.text = input.typed;
    add(e);
  }
}

}  // namespace zt
