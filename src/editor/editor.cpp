#include "editor/editor.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "editor/level_kinds.h"
#include "player/player.h"
#include "runtime/assets.h"
#include "runtime/files.h"
#include "runtime/world.h"
#include "state/game_state.h"

namespace zt {

namespace editor {

double snap(double v) { return std::round(v / kGrid) * kGrid; }

namespace {

const MarkerRole* role_of(const Entity& e) {
  for (const MarkerRole& r : kMarkerRoles)
    if (e.kind_name() == r.marker) return &r;
  return nullptr;
}

}  // namespace

std::pair<double, double> level_position(const Entity& marker, std::string_view kind) {
  const KindInfo* k = Kinds::get().find(kind);
  const SpriteDef* d = k ? sprite_def(sprite_index(k->sprite)) : nullptr;
  if (!d) return {marker.x, marker.y};
  const Entity::Box b = marker.body_at(marker.x, marker.y);
  return {(b.l + b.r) / 2 - d->width / 2.0 + d->origin_x, b.b - d->height + d->origin_y};
}

void start_level(World& w, bool stored) {
  w.destroy_all("level_creator");
  w.destroy_all("level_creator_camera");
  w.destroy_all("place");
  // Each marker runs its destroy handler, then its level kind is made where
  // it stood. Walk a copy: the new kinds join the list as they are made.
  const std::vector<Entity*> list = w.entities();
  for (Entity* e : list) {
    if (!e->alive || !e->active) continue;
    const MarkerRole* r = role_of(*e);
    if (!r) continue;
    const char* kind = stored ? r->stored : r->test;
    const auto [x, y] = level_position(*e, kind);
    e->destroy();
    w.create(kind, x, y);
  }
}

void reopen_saved_level(World& w) {
  if (!w.save_file_exists(kSnapshotFile)) return;
  const auto saved = w.peek_snapshot(kSnapshotFile);
  bool editing = false;
  if (saved && saved->scene == w.scene_name())
    for (const World::SnapshotEntity& e : saved->entities)
      if (e.kind == "level_creator_main" && e.numbers.count("can") && e.numbers.at("can") == 1) editing = true;
  if (!editing) {
    // Not an editor's save (damaged, or another scene's): the editor opens
    // empty, and the file is kept beside it before the first autosave
    // writes over it.
    const SaveArea area = w.save_area();
    if (auto bytes = area.read(kSnapshotFile, kMaxSavedLevel)) area.keep_damaged_copy(kSnapshotFile, *bytes);
    return;
  }
  for (const World::SnapshotEntity& e : saved->entities) {
    if (std::any_of(kMarkerRoles.begin(), kMarkerRoles.end(), [&](const MarkerRole& r) { return e.kind == r.marker; }))
      w.create(e.kind, e.x, e.y);
    if (e.kind == "level_creator_camera")
      for (Entity* c : w.all("level_creator_camera")) {
        c->x = e.x;
        c->y = e.y;
      }
  }
}

bool return_to_editor(World& w) {
  // A snapshot that cannot be read leaves the level playing: switching the
  // autosave on over a running level would overwrite the editor's last save.
  if (!w.load_snapshot(kSnapshotFile)) return false;
  w.background = kEditBackground;
  return true;
}

}  // namespace editor

using namespace editor;

// ---- The tool panel ------------------------------------------------------------

void level_creator::on_create() {
  G().wtp = 0;
  frame = 0;
  anim_speed = 0;
}

void level_creator::on_input() {
  if (!world->key_pressed(K_A) && !world->pad_pressed(PB_NORTH)) return;
  // The panel shows its frames in cycle order, so the picture follows the
  // tool while the frame count keeps rising.
  frame += 1;
  G().wtp = next_tool(G().wtp);
}

void level_creator::on_end_frame() {
  x = world->view.x;
  y = world->view.y;
}

void level_creator::on_draw() {
  draw_self();
  // The tool's own picture, twice its size, in the middle of the panel: the
  // frame shown names the tool, in cycle order.
  static constexpr int cycle[kPanelFrames] = {0, 1, 2, 4};
  const int n = static_cast<int>(std::floor(frame)) % kPanelFrames;
  const Tool* t = tool_for(cycle[n < 0 ? n + kPanelFrames : n]);
  const SpriteDef* d = t ? sprite_def(sprite_index(t->cursor_sprite)) : nullptr;
  if (!d) return;
  constexpr double scale = 2;
  const double px = x + kPanelWidth / 2.0 - (d->width / 2.0 - d->origin_x) * scale;
  const double py = y + kPanelHeight / 2.0 - (d->height / 2.0 - d->origin_y) * scale;
  world->draw_sprite(sprite_index(t->cursor_sprite), 0, px, py, scale, scale, 0, c_white, alpha);
}

// ---- The camera carrier ----------------------------------------------------------

void level_creator_camera::on_create() { friction = 0.4; }

void level_creator_camera::on_input() {
  // In this order, so that with several arrows held the last one wins.
  struct Arrow { Key key; double dir; };
  static constexpr Arrow arrows[] = {{K_DOWN, 270}, {K_RIGHT, 0}, {K_UP, 90}, {K_LEFT, 180}};
  // While the keyboard cursor shows, the arrows step it instead.
  for (const Entity* p : world->all("place"))
    if (static_cast<const place*>(p)->keyed == 1) return;
  for (const Arrow& a : arrows)
    if (world->key_held(a.key)) motion_set(a.dir, 4);
}

void level_creator_camera::on_frame() { Cameras(*this); }

// ---- The placement cursor ----------------------------------------------------------

void place::on_create() {
  can = 1;
  visible = false;
}

namespace {

// The markers at a cell: markers stand on the grid, snapped when made.
std::vector<Entity*> markers_at(World& w, double cx, double cy) {
  std::vector<Entity*> out;
  for (Entity* e : w.entities())
    if (e->alive && e->active && e->x == cx && e->y == cy && dynamic_cast<editor_marker*>(e)) out.push_back(e);
  return out;
}

// The current tool's marker at a cell, unless one of its kind is there.
void place_at(World& w, double cx, double cy) {
  const Tool* t = tool_for(G().wtp);
  if (!t) return;
  for (Entity* e : markers_at(w, cx, cy))
    if (e->kind_name() == t->marker) return;
  w.create(t->marker, cx, cy);
}

void remove_at(World& w, double cx, double cy) {
  for (Entity* e : markers_at(w, cx, cy)) e->destroy();
}

// Every cell on the line from one cell to another, the first left out.
template <class Fn>
void cells_between(double x0, double y0, double x1, double y1, Fn fn) {
  const double steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / kGrid;
  for (int i = 1; i <= static_cast<int>(steps); ++i)
    fn(snap(x0 + (x1 - x0) * i / steps), snap(y0 + (y1 - y0) * i / steps));
}

}  // namespace

void place::drag_step(World& w) {
  const double cx = snap(w.pointer_x()), cy = snap(w.pointer_y());
  // A plain left drag keeps the one placement at the release (the picture
  // shows where it will go); with Shift held it places along the way.
  const int held = w.mouse_held(MB_LEFT) && w.key_held(K_SHIFT) ? 1 : w.mouse_held(MB_RIGHT) ? 2 : 0;
  if (held == 0 || (held == 1 && can == 1)) {
    drag = 0;
    return;
  }
  if (drag != held) {
    drag = held;
    drag_x = cx;
    drag_y = cy;
    return;
  }
  if (cx == drag_x && cy == drag_y) return;
  // Left: the cells left behind get their markers (the release places the
  // last, as a click does); right: every cell passed over loses its own.
  if (drag == 1) {
    place_at(w, drag_x, drag_y);
    cells_between(drag_x, drag_y, cx, cy, [&](double x, double y) {
      if (x != cx || y != cy) place_at(w, x, y);
    });
  } else {
    cells_between(drag_x, drag_y, cx, cy, [&](double x, double y) { remove_at(w, x, y); });
  }
  drag_x = cx;
  drag_y = cy;
}

void place::keyboard_step(World& w) {
  const InputState& in = w.input;
  // The mouse moved the pointer: the keyboard cursor goes, the arrows move
  // the camera again.
  if (keyed == 1 && (in.ptr_u != key_u || in.ptr_v != key_v)) keyed = 0;
  const int dx = (in.pad_pressed[PB_DPAD_RIGHT] || (keyed && in.pressed[K_RIGHT]) ? 1 : 0) -
                 (in.pad_pressed[PB_DPAD_LEFT] || (keyed && in.pressed[K_LEFT]) ? 1 : 0);
  const int dy = (in.pad_pressed[PB_DPAD_DOWN] || (keyed && in.pressed[K_DOWN]) ? 1 : 0) -
                 (in.pad_pressed[PB_DPAD_UP] || (keyed && in.pressed[K_UP]) ? 1 : 0);
  const bool put = in.pressed[K_SPACE] || in.pad_pressed[PB_SOUTH];
  const bool take = in.pressed[K_BACKSPACE] || in.pad_pressed[PB_WEST];
  if (keyed == 0) {
    if (!(dx || dy || put || take)) return;
    // The first press shows the cursor, at the middle of the view.
    keyed = 1;
    key_x = snap(w.view.x + w.view.width / 2);
    key_y = snap(w.view.y + w.view.height / 2);
  } else {
    key_x = std::clamp(key_x + dx * kGrid, 0.0, snap(w.scene_width() - kGrid));
    key_y = std::clamp(key_y + dy * kGrid, 0.0, snap(w.scene_height() - kGrid));
    if (put) place_at(w, key_x, key_y);
    if (take) remove_at(w, key_x, key_y);
  }
  // The pointer stands on the cursor's cell wherever the view is.
  w.set_pointer_scene(key_x, key_y);
  key_u = w.input.ptr_u;
  key_v = w.input.ptr_v;
  // The view follows the cursor.
  for (Entity* c : w.all("level_creator_camera")) {
    c->x = key_x;
    c->y = key_y;
  }
}

void place::on_input() {
  World& w = *world;
  keyboard_step(w);
  drag_step(w);
  if (!w.pointer_on(*this)) return;
  if (w.mouse_held(MB_LEFT) && can == 0) visible = true;
  if (w.mouse_released(MB_LEFT)) {
    // Placed wherever the cursor is, over the panel too: the panel only
    // decides whether the picture shows while the button is held.
    if (const Tool* t = tool_for(G().wtp)) w.create(t->marker, x, y);
    visible = false;
  }
}

void place::on_frame() {
  x = snap(x);
  y = snap(y);
  can = meets(x, y, "level_creator") ? 1 : 0;
  if (const Tool* t = tool_for(G().wtp)) set_sprite(t->cursor_sprite);
}

void place::on_end_frame() {
  x = world->pointer_x();
  y = world->pointer_y();
}

// ---- The markers ---------------------------------------------------------------------

void editor_marker::on_create() {
  x = snap(x);
  y = snap(y);
  frame = 0;
  anim_speed = 0;
}

void editor_marker::on_input() {
  if (world->mouse_held(MB_RIGHT) && world->pointer_on(*this)) destroy();
}

void editor_marker::on_leave_scene() { destroy(); }

void editor_marker::on_draw() {
  // A dark plate with a white rim behind the picture: the marker stands out
  // from light backgrounds by the plate and from dark ones by the rim.
  World& w = *world;
  const Entity::Box b = box();
  const DrawState before = w.draw;
  w.set_colour(0);
  w.set_alpha(0.6 * alpha);
  w.draw_rect(b.l, b.t, b.r, b.b);
  w.set_colour(16777215);
  w.set_alpha(0.85 * alpha);
  w.draw_rect(b.l, b.t, b.r, b.t + 1);
  w.draw_rect(b.l, b.b - 1, b.r, b.b);
  w.draw_rect(b.l, b.t, b.l + 1, b.b);
  w.draw_rect(b.r - 1, b.t, b.r, b.b);
  w.draw = before;
  draw_self();
}

void put_player::on_frame() {
  // Frame handlers run in creation order, so the older start goes and the
  // one placed last stays.
  if (world->count("put_player") > 1) destroy();
}

// ---- The controller --------------------------------------------------------------------

void level_creator_main::on_create() {
  timer[0] = kAutosaveFrames;
  world->background = kEditBackground;
  can = 1;
}

void level_creator_main::on_timer(int n) {
  if (n != 0) return;
  timer[0] = kAutosaveFrames;
  // Written on the world's save thread: the frame does not wait for the disk.
  if (can == 1) world->save_snapshot_in_background(kSnapshotFile);
}

// Entering the editor brings back the level left in it.
void level_creator_main::on_scene_start() { reopen_saved_level(*world); }

void level_creator_main::on_input() {
  World& w = *world;
  // Leaving or starting play saves the editor as it stands, so nothing
  // placed since the last autosave is lost.
  if (can == 1 && (w.key_pressed(K_X) || (w.key_pressed(K_ENTER) && w.count("put_player") == 1)))
    w.save_snapshot(kSnapshotFile);
  if (w.key_pressed(K_ENTER)) {
    if (w.count("put_player") == 1) {
      can = 0;
      w.background = kPlayBackground;
      start_level(w, false);
    } else if (w.count("player") == 1 || w.count("player_start") == 1) {
      if (return_to_editor(w)) can = 1;
    }
  }
  if (w.key_pressed(K_X)) w.goto_scene("room_title_screen");
}

void level_creator_main::on_frame() {
  // A slot whose stored flag is set plays its level without the editor.
  if (G().can_LC1 != 1) return;
  can = 0;
  world->background = kPlayBackground;
  start_level(*world, true);
  destroy();
}

void level_creator_main::on_draw() {
  if (can != 1) return;
  // A faint grid over the view while editing, behind the blocks.
  World& w = *world;
  const View& v = w.view;
  const DrawState before = w.draw;
  w.set_colour(16777215);
  w.set_alpha(0.1);
  // One-pixel rectangles rather than lines: filled rectangles blend the
  // same on every renderer.
  for (double gx = std::floor(v.x / kGrid) * kGrid; gx <= v.x + v.width; gx += kGrid)
    w.draw_rect(gx, v.y, gx + 1, v.y + v.height);
  for (double gy = std::floor(v.y / kGrid) * kGrid; gy <= v.y + v.height; gy += kGrid)
    w.draw_rect(v.x, gy, v.x + v.width, gy + 1);
  w.draw = before;
  // A faint picture of the current tool where a click would place it.
  const Tool* t = tool_for(G().wtp);
  for (const Entity* e : w.all("place")) {
    const place* p = static_cast<const place*>(e);
    if (!t || p->visible || p->can == 1) continue;
    w.draw_sprite(sprite_index(t->cursor_sprite), 0, snap(w.pointer_x()), snap(w.pointer_y()), 1, 1, 0, c_white,
                  p->keyed ? 0.7 : 0.4);
  }
}

// ---- The play-test goal -------------------------------------------------------------------

void win_LC::on_touch(Entity&) { return_to_editor(*world); }

}  // namespace zt
