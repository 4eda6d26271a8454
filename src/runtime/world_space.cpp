// Collision tests, touches, paths and the motion helpers.
#include <algorithm>
#include <array>
#include <cmath>
#include "runtime/det_math.h"
#include "runtime/entity_box.h"
#include "runtime/world_internal.h"

namespace zt {

// Finds which entities overlap, and moves them along paths and around the scene. The grid files
// each indexed entity under every cell its mask box covers, with oversized ones kept in a separate
// list, and it is refreshed lazily: a query that needs it while it is marked dirty runs the update
// first. Queries gather candidates by kind, from the kinds' own lists or from the grid, and then
// apply their own box, point or mask test. Where a single entity is returned, the lowest id wins,
// so the answer doesn't depend on which of the two sources was walked.
std::unique_ptr<World::Grid> make_grid() { return std::make_unique<World::Grid>(); }

// A box that went NaN in play falls in the first cell rather than in no cell.
int World::Grid::col(double x) const {
  // Anything left or right of the scene lands in an edge column. The upper limit is applied while
  // the value is still a double, because casting a huge coordinate to int would be undefined.
  double c = std::floor(x / cell);
  return c >= 0 ? static_cast<int>(std::min(c, static_cast<double>(cols - 1))) : 0;
}

int World::Grid::row(double y) const {
  double r = std::floor(y / cell);
  return r >= 0 ? static_cast<int>(std::min(r, static_cast<double>(rows - 1))) : 0;
}

void World::Grid::place(const Slot& s, uint32_t n, int32_t kind) {
  if (s.c1 < s.c0) {
    big.push_back(s.e);
    return;
  }
  items[n] = Item{s.l, s.t, s.r, s.b, s.e, kind, static_cast<int16_t>(s.c0), static_cast<int16_t>(s.r0)};
  for (int r = s.r0; r <= s.r1; ++r)
    for (int c = s.c0; c <= s.c1; ++c) {
      Cell& cl = at(c, r);
      if (cl.n < Cell::kInPlace) {
        cl.in[cl.n++] = n;
        continue;
      }
      if (cl.spill == UINT32_MAX) {
        if (!free_spills.empty()) {
          cl.spill = free_spills.back();
          free_spills.pop_back();
        } else {
          cl.spill = static_cast<uint32_t>(spills.size());
          spills.emplace_back();
        }
      }
      spills[cl.spill].push_back(n);
      ++cl.n;
    }
}

void World::Grid::unplace(const Slot& s, uint32_t n) {
  if (s.c1 < s.c0) {
    auto it = std::find(big.begin(), big.end(), s.e);
    if (it != big.end()) big.erase(it);  // keeps the others' order
    return;
  }
  for (int r = s.r0; r <= s.r1; ++r)
    for (int c = s.c0; c <= s.c1; ++c) {
      Cell& cl = at(c, r);
      for (uint32_t i = 0; i < cl.n; ++i) {
        if (entry(cl, i) != n) continue;
        entry(cl, i) = entry(cl, cl.n - 1);
        --cl.n;
        if (cl.n >= Cell::kInPlace) spills[cl.spill].pop_back();
        if (cl.n == Cell::kInPlace) {
          free_spills.push_back(cl.spill);
          cl.spill = UINT32_MAX;
        }
        break;
      }
    }
}

void World::Grid::rewrite(const Slot& s, uint32_t n) {
  if (s.c1 < s.c0) return;
  Item& it = items[n];
  it.l = s.l, it.t = s.t, it.r = s.r, it.b = s.b;
}

void World::Grid::remove(Entity* e) {
  if (e->grid_slot_ < 0) return;
  const auto n = static_cast<uint32_t>(e->grid_slot_);
  unplace(slots[n], n);
  slots[n] = Slot{};
  free_slots.push_back(n);
  e->grid_slot_ = -1;
}

void World::Grid::clear_all(const std::vector<Entity*>& order) {
  for (Entity* e : order) e->grid_slot_ = -1;
  for (const Slot& s : slots)
    if (s.e) s.e->grid_slot_ = -1;
  slots.clear();
  items.clear();
  free_slots.clear();
  spills.clear();
  free_spills.clear();
  big.clear();
  extra.clear();
}

void World::Grid::update(const std::vector<Entity*>& order, double w, double h) {
  if (w != scene_w || h != scene_h || sprites_version != sprite_catalogue_version()) {
    // A scene of another size: lay the cells out again and index everything anew.
    clear_all(order);
    scene_w = w;
    scene_h = h;
    sprites_version = sprite_catalogue_version();
    // Cells of 64 pixels; only a scene too large for a million of them gets
    // larger cells (the cell size never changes what a query finds).
    bands_x = static_cast<int>(std::clamp(std::ceil(w / kBand), 1.0, 4096.0));
    bands_y = static_cast<int>(std::clamp(std::ceil(h / kBand), 1.0, 4096.0));
    cell = kCell;
    auto count = [&](double ext) { return std::clamp(std::ceil(ext / cell), 1.0, 4096.0); };
    while (count(w) * count(h) > 1 << 20) cell *= 2;
    cols = static_cast<int>(count(w));
    rows = static_cast<int>(count(h));
    cells.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), Cell{});
  }
  extra.clear();
  for (size_t i = 0; i < order.size(); ++i) {
    Entity* e = order[i];
    if (e->grid_slot_ >= 0 && e->alive && e->active) {
      // Most entities stand still: nothing to do for them.
      const Slot& s = slots[static_cast<size_t>(e->grid_slot_)];
      if (s.x == e->x && s.y == e->y && s.sx == e->scale_x && s.sy == e->scale_y && s.sprite == e->sprite &&
          s.mask == e->mask)
        continue;
    }
    const SpriteDef* d = e->alive && e->active ? sprite_def(e->mask >= 0 ? e->mask : e->sprite) : nullptr;
    if (!d) {
      remove(e);
      continue;
    }
    const Entity::Box b = e->box();
    Slot now{e,
             e->x,
             e->y,
             e->scale_x,
             e->scale_y,
             e->sprite,
             e->mask,
             static_cast<float>(b.l),
             static_cast<float>(b.t),
             static_cast<float>(b.r),
             static_cast<float>(b.b),
             col(b.l),
             row(b.t),
             col(b.r),
             row(b.b)};
    auto band = [](double v, int n) { return std::clamp(std::floor(v / kBand), 0.0, static_cast<double>(n - 1)); };
    if (band(b.r, bands_x) - band(b.l, bands_x) > kBigBands || band(b.b, bands_y) - band(b.t, bands_y) > kBigBands)
      now.c0 = 0, now.c1 = -1, now.r0 = 0, now.r1 = -1;
    if (e->grid_slot_ < 0) {
      uint32_t n;
      if (!free_slots.empty()) {
        n = free_slots.back();
        free_slots.pop_back();
      } else {
        n = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
        items.emplace_back();
      }
      e->grid_slot_ = static_cast<int32_t>(n);
      slots[n] = now;
      place(now, n, e->kind->index);
      continue;
    }
    const auto n = static_cast<uint32_t>(e->grid_slot_);
    Slot& s = slots[n];
    if (s.c0 != now.c0 || s.c1 != now.c1 || s.r0 != now.r0 || s.r1 != now.r1) {
      unplace(s, n);
      s = now;
      place(s, n, e->kind->index);
    } else {
      const bool moved = s.l != now.l || s.t != now.t || s.r != now.r || s.b != now.b;
      s = now;
      if (moved) rewrite(s, n);
    }
  }
}

void World::rebuild_index() const {
  grid_->update(order_, scene_w_, scene_h_);
  index_dirty_ = false;
}

// With a dirty index nothing is needed, as the next rebuild walks all of `order_`. With a clean
// one no rebuild is due, so the newcomer goes on the extra list instead.
void World::index_add(Entity* e) const {
  if (!index_dirty_ && e->alive && e->active && e->has_mask()) grid_->extra.push_back(e);
}

void World::index_remove(Entity* e) const { grid_->remove(e); }

// Strict on every side: boxes that only share an edge do not meet, and a
// scale-0 mask (its origin point) meets only boxes it lies strictly inside.
bool boxes_overlap(const Entity::Box& a, const Entity::Box& b) {
  // A NaN edge fails its comparisons, so such a box meets nothing.
  return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
}

namespace {

// A convex piece of a mask placed in the scene.
struct Piece {
  static constexpr int kMax = 8;
  int n = 0;
  std::array<double, 2> p[kMax];
};
constexpr int kMaxPieces = 8;

// A mask index of 0 or more replaces the entity's own sprite for collisions.
const SpriteDef* mask_def(const Entity& e) { return sprite_def(e.mask >= 0 ? e.mask : e.sprite); }

bool has_shape(const Entity& e) {
  const SpriteDef* d = mask_def(e);
  return d && !d->shape.empty();
}

// Places the entity's exact pieces over its box `b`, stretched, scaled and
// flipped with the box itself; a mask without a shape, or a box shrunk to a
// line or a point (a hidden, scale-0 entity), is the box. Returns the count.
int place_pieces(const Entity& e, const Entity::Box& b, Piece* out) {
  const SpriteDef* d = mask_def(e);
  const double bw = d ? d->bbox_right - d->bbox_left : 0, bh = d ? d->bbox_bottom - d->bbox_top : 0;
  // The negated comparisons also catch NaN. Requiring a positive width and height keeps the
  // divisions below from dividing by zero.
  if (!d || d->shape.empty() || !(b.r > b.l) || !(b.b > b.t) || !(bw > 0) || !(bh > 0)) {
    // Corners go round the box, because pieces_meet takes each consecutive pair as an edge.
    out[0].n = 4;
    out[0].p[0] = {b.l, b.t};
    out[0].p[1] = {b.r, b.t};
    out[0].p[2] = {b.r, b.b};
    out[0].p[3] = {b.l, b.b};
    return 1;
  }
  // Corners on the box's edges land exactly on them, so a piece that reaches
  // the edge of its box meets exactly what the box would there.
  auto place = [](double u, double lo, double hi) { return u <= 0 ? lo : u >= 1 ? hi : lo + u * (hi - lo); };
  const bool fx = e.scale_x < 0, fy = e.scale_y < 0;
  int count = 0;
  for (const MaskPiece& src : d->shape) {
    // Pieces beyond the limit, and corners beyond Piece::kMax, are dropped, which keeps the writes
    // inside the caller's fixed array.
    if (count == kMaxPieces) break;
    Piece& q = out[count++];
    q.n = 0;
    for (const auto& c : src) {
      if (q.n == Piece::kMax) break;
      // Turns a sprite corner into a fraction of the sprite's box, then into the scene. With a
      // sprite box from 4 to 20, a corner at 8 gives 0.25; over a scene box from 100 to 132 that
      // is 108, or 124 when flipped.
      double u = (c[0] - d->bbox_left) / bw, v = (c[1] - d->bbox_top) / bh;
      // Mirroring one axis reverses the order in which corners go round, which is harmless because
      // pieces_meet compares spans and not sides.
      if (fx) u = 1 - u;
      if (fy) v = 1 - v;
      q.p[q.n++] = {place(u, b.l, b.r), place(v, b.t, b.b)};
    }
  }
  return count;
}

// Separating axes between two convex pieces, strict as the box test is: pieces
// that only share an edge or a corner do not meet.
bool pieces_meet(const Piece& a, const Piece& b) {
  constexpr double kEps = 1e-9;
  for (const Piece* s : {&a, &b})
    for (int i = 0; i < s->n; ++i) {
      const auto& p0 = s->p[i];
      const auto& p1 = s->p[(i + 1) % s->n];
      double nx = p1[1] - p0[1], ny = p0[0] - p1[0];
      const double len = det::hypot(nx, ny);
      if (!(len > 1e-12)) continue;
      nx /= len;
      ny /= len;
      double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
      for (int k = 0; k < a.n; ++k) {
        const double d = a.p[k][0] * nx + a.p[k][1] * ny;
        amin = std::min(amin, d), amax = std::max(amax, d);
      }
      for (int k = 0; k < b.n; ++k) {
        const double d = b.p[k][0] * nx + b.p[k][1] * ny;
        bmin = std::min(bmin, d), bmax = std::max(bmax, d);
      }
      if (amax <= bmin + kEps || bmax <= amin + kEps) return false;
    }
  return true;
}

}  // namespace

// Boxes are compared first because that is cheap, and for two masks without shapes it is the whole
// answer. If just one has a shape, the other takes part as a rectangle.
bool masks_meet(const Entity& a, const Entity::Box& ab, const Entity& b, const Entity::Box& bb) {
  if (!boxes_overlap(ab, bb)) return false;
  if (!has_shape(a) && !has_shape(b)) return true;
  Piece pa[kMaxPieces], pb[kMaxPieces];
  const int na = place_pieces(a, ab, pa), nb = place_pieces(b, bb, pb);
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j)
      if (pieces_meet(pa[i], pb[j])) return true;
  return false;
}

namespace {

// Calls fn for each active entity of the matching kinds whose box may meet
// `b`: a plain walk of the kinds' lists when they are short, else the grid.
template <class Fn>
void candidates(const World& w, const Entity::Box& b, const std::vector<int>& kinds, Fn fn) {
  size_t total = 0;
  for (int k : kinds)
    if (static_cast<size_t>(k) < w.by_kind_.size()) total += w.by_kind_[static_cast<size_t>(k)].size();
  // The short walk passes on active entities wherever they stand, so `fn` must do its own overlap
  // test. It must not add or remove entities either, as the lists are being iterated.
  if (total <= 48) {
    for (int k : kinds) {
      if (static_cast<size_t>(k) >= w.by_kind_.size()) continue;
      for (Entity* e : w.by_kind_[static_cast<size_t>(k)])
        if (e->alive && e->active) fn(e);
    }
    return;
  }
  // The rebuild waits until a query really uses the grid; short lists never trigger it.
  if (w.index_dirty_) w.rebuild_index();
  w.grid_->query(b, kinds, [&](Entity* e) {
    // An entity may have died or been switched off since it was indexed.
    if (e->alive && e->active) fn(e);
  });
}

const std::vector<int>& solid_kinds() {
  // One a thread: worlds on other threads (a proof being checked) ask too.
  thread_local std::vector<int> list;
  thread_local size_t known = 0;
  if (known != Kinds::get().size()) {
    list.clear();
    for (size_t i = 0; i < Kinds::get().size(); ++i)
      if (Kinds::get().at(static_cast<int>(i)).solid) list.push_back(static_cast<int>(i));
    known = Kinds::get().size();
  }
  return list;
}

}  // namespace

// Tests `e` as if it stood at the given place, against the others where they are now. An entity
// without a mask is free everywhere.
bool World::is_free(const Entity& e, double x, double y) const {
  if (!e.has_mask()) return true;
  Entity::Box b = e.box_at(x, y);
  bool free = true;
  candidates(*this, b, solid_kinds(), [&](Entity* o) {
    // The walk can't be stopped early, so once a blocker is found the flag skips the costly test
    // for the rest.
    if (free && o != &e && o->has_mask() && masks_meet(e, b, *o, o->box())) free = false;
  });
  return free;
}

Entity* World::meets(const Entity& e, double x, double y, std::string_view kind) const {
  if (!e.has_mask()) return nullptr;
  Entity::Box b = e.box_at(x, y);
  Entity* best = nullptr;
  candidates(*this, b, Kinds::get().matching(kind), [&](Entity* o) {
    if (o != &e && o->has_mask() && masks_meet(e, b, *o, o->box()) && (!best || o->id < best->id)) best = o;
  });
  return best;
}

// Uses the body box and plain box overlap, so it needs no mask on `e` and ignores exact shapes;
// the solid ones still count by their mask boxes.
bool World::body_free(const Entity& e, double x, double y) const {
  Entity::Box b = e.body_at(x, y);
  bool free = true;
  candidates(*this, b, solid_kinds(), [&](Entity* o) {
    if (free && o != &e && o->has_mask() && boxes_overlap(b, o->box())) free = false;
  });
  return free;
}

Entity* World::body_meets(const Entity& e, double x, double y, std::string_view kind) const {
  Entity::Box b = e.body_at(x, y);
  // The index holds mask boxes, which may be far smaller than bodies (a
  // point at scale 0): widen the query by the largest picture of the kinds.
  const std::vector<int>& kinds = Kinds::get().matching(kind);
  double reach = 0;
  for (int k : kinds)
    if (const SpriteDef* d = sprite_def(sprite_index(Kinds::get().at(k).sprite)))
      reach = std::max({reach, static_cast<double>(d->width), static_cast<double>(d->height)});
  // Only the search area is widened; the overlap test below still uses the real body. With a
  // largest picture side of 32, a span from 100 to 120 is searched from 68 to 152.
  Entity::Box q{b.l - reach, b.t - reach, b.r + reach, b.b + reach};
  Entity* best = nullptr;
  candidates(*this, q, kinds, [&](Entity* o) {
    if (o != &e && boxes_overlap(b, o->body_at(o->x, o->y)) && (!best || o->id < best->id)) best = o;
  });
  return best;
}

Entity* World::entity_at(double px, double py, std::string_view kind) const {
  Entity::Box b{px, py, px, py};
  Entity* best = nullptr;
  candidates(*this, b, Kinds::get().matching(kind), [&](Entity* o) {
    if (!o->has_mask()) return;
    Entity::Box ob = o->box();
    // Left and top edges belong to the box, right and bottom don't. For boxes 0 to 10 and 10 to
    // 20, a point at 10 hits only the second.
    if (px >= ob.l && px < ob.r && py >= ob.t && py < ob.b && (!best || o->id < best->id)) best = o;
  });
  return best;
}

double World::distance_to(const Entity& e, std::string_view kind) const {
  Entity::Box a = e.box();
  double best = kFar;
  for (int k : Kinds::get().matching(kind)) {
    if (static_cast<size_t>(k) >= by_kind_.size()) continue;
    for (Entity* o : by_kind_[static_cast<size_t>(k)]) {
      if (!o->alive || !o->active || o == &e) continue;
      Entity::Box b = o->box();
      double dx = std::max({0.0, b.l - a.r, a.l - b.r});
      double dy = std::max({0.0, b.t - a.b, a.t - b.b});
      best = std::min(best, det::hypot(dx, dy));
    }
  }
  return best;
}

bool World::pointer_on(const Entity& e) const {
  if (!e.has_mask()) return false;
  Entity::Box b = e.box();
  double px = pointer_x(), py = pointer_y();
  return px >= b.l && px < b.r && py >= b.t && py < b.b;
}

// Touches of one entity with the partner kinds it has handlers for, in the
// partners' creation order. A solid partner first puts the mover back where
// it stood at the start of the frame.
void touch_phase(World& w, Entity& e) {
  const auto& tk = e.kind->touch_kinds;
  if (tk.empty() || !e.has_mask()) return;
  // The list's storage is the world's, kept from call to call (a call made
  // from within a handler would find it taken and use a list of its own).
  std::vector<Entity*> hits = std::move(w.touch_hits_);
  hits.clear();
  Entity::Box b = e.box();
  // The candidates' boxes straight from the picture list: no call per candidate.
  const std::vector<SpriteDef>& defs = all_sprites();
  candidates(w, b, tk, [&](Entity* o) {
    if (o == &e) return;
    const SpriteDef* d = mask_sprite(*o, defs);
    if (!d) return;
    const Entity::Box ob = mask_box(*d, *o, o->x, o->y);
    if (boxes_overlap(b, ob) && masks_meet(e, b, *o, ob)) hits.push_back(o);
  });
  if (hits.size() > 1)
    std::sort(hits.begin(), hits.end(), [](const Entity* a, const Entity* c) { return a->id < c->id; });
  for (Entity* o : hits) {
    if (!e.alive) break;
    if (!o->alive || !o->active) continue;
    // Earlier handlers may have moved either side.
    if (!masks_meet(e, e.box(), *o, o->box())) continue;
    if (o->kind->solid) {
      e.x = e.prev_x;
      e.y = e.prev_y;
    }
    e.on_touch(*o);
  }
  w.touch_hits_ = std::move(hits);
}

// ---- Paths ----------------------------------------------------------------

const Path* World::find_path(std::string_view name) const {
  auto it = paths_.find(std::string(name));
  return it == paths_.end() ? nullptr : &it->second;
}

void World::path_start(Entity& e, const std::string& name, double speed, PathEnd end, bool absolute) {
  const Path* p = find_path(name);
  // An unknown or empty path leaves the entity untouched, including a path it is already
  // following.
  if (!p || p->points.empty()) return;
  e.path = name;
  e.path_speed = speed;
  // A negative speed runs the path backwards, so it begins at the far end.
  e.path_pos = speed < 0 ? 1 : 0;
  e.path_end = static_cast<int>(end);
  auto [sx, sy] = p->at(e.path_pos);
  if (absolute) {
    e.path_origin_x = 0;
    e.path_origin_y = 0;
    e.x = sx;
    e.y = sy;
  } else {
    // Chosen so that origin plus path point equals the present position and the entity doesn't
    // jump. At x 200 with a first point of 50 the origin is 150, and a later point of 80 puts it
    // at 230.
    e.path_origin_x = e.x - sx;
    e.path_origin_y = e.y - sy;
  }
}

void World::path_stop(Entity& e) { e.path.clear(); }

void follow_path(World& w, Entity& e) {
  const Path* p = w.find_path(e.path);
  if (!p || p->points.empty()) {
    e.path.clear();
    return;
  }
  double len = p->length();
  // A path without length can't be divided by; the entity stays put and keeps the path.
  if (len <= 0) return;
  // Position is a fraction of the whole path, so speed is a distance per call: 4 on a path of
  // length 200 adds 0.02.
  e.path_pos += e.path_speed / len;
  bool ended = false;
  if (e.path_pos >= 1 || e.path_pos < 0) {
    bool over = e.path_pos >= 1;
    auto [ax, ay] = p->at(0);
    auto [bx, by] = p->at(1);
    switch (static_cast<PathEnd>(e.path_end)) {
      case PathEnd::Stop:
        e.path_pos = over ? 1 : 0;
        ended = true;
        break;
      case PathEnd::Restart:
        e.path_pos = over ? e.path_pos - 1 : e.path_pos + 1;
        break;
      case PathEnd::Continue:
        // Moves the origin by the offset between the two ends, so the next lap begins where this
        // one finished. A path from 0 to 100 shifts it by 100 when going forward.
        e.path_origin_x += over ? bx - ax : ax - bx;
        e.path_origin_y += over ? by - ay : ay - by;
        e.path_pos = over ? e.path_pos - 1 : e.path_pos + 1;
        break;
      case PathEnd::Reverse:
        e.path_speed = -e.path_speed;
        // The overshoot is reflected back from the end: 1.03 becomes 0.97, and -0.03 becomes 0.03.
        e.path_pos = over ? 2 - e.path_pos : -e.path_pos;
        break;
    }
    // A step longer than the path can still be out of range after one correction: 2.3 restarts as
    // 1.3 and is held at 1.
    e.path_pos = std::clamp(e.path_pos, 0.0, 1.0);
  }
  auto [px, py] = p->at(e.path_pos);
  e.x = e.path_origin_x + px;
  e.y = e.path_origin_y + py;
  // Cleared only after the position is written, so a stopped entity rests on the end point.
  if (ended) e.path.clear();
}

// ---- Motion helpers -------------------------------------------------------------

void World::move_wrap(Entity& e, bool hor, bool vert, double margin) {
  if (hor) {
    // The shift spans the scene and both margins, so the entity reappears just inside the opposite
    // limit. In a scene 640 wide with margin 16, -17 becomes 655, short of the 656 that would send
    // it back.
    if (e.x < -margin) e.x += scene_w_ + 2 * margin;
    else if (e.x > scene_w_ + margin) e.x -= scene_w_ + 2 * margin;
  }
  if (vert) {
    if (e.y < -margin) e.y += scene_h_ + 2 * margin;
    else if (e.y > scene_h_ + margin) e.y -= scene_h_ + 2 * margin;
  }
}

void World::move_bounce_solid(Entity& e) {
  // Each axis is tried alone from the present position, so sliding along a wall reverses only the
  // blocked direction. Only the velocity changes here; the entity isn't moved.
  if (!is_free(e, e.x + e.vel_x, e.y)) e.vel_x = -e.vel_x;
  if (!is_free(e, e.x, e.y + e.vel_y)) e.vel_y = -e.vel_y;
}

void World::move_random(Entity& e, double hsnap, double vsnap) {
  // Gives up after 100 occupied spots and leaves the entity where it was.
  for (int tries = 0; tries < 100; ++tries) {
    double x = rng.real(scene_w_), y = rng.real(scene_h_);
    // Snaps down to a multiple before the free test, so the spot tested is the spot used: 75 with
    // a step of 32 becomes 64. A step of zero or less leaves the value unsnapped.
    if (hsnap > 0) x = std::floor(x / hsnap) * hsnap;
    if (vsnap > 0) y = std::floor(y / vsnap) * vsnap;
    if (is_free(e, x, y)) {
      e.x = x;
      e.y = y;
      return;
    }
  }
}

}  // namespace zt
