// Pieces of the world shared between its own source files.
#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "runtime/world.h"

namespace zt {

// A hint to bring the cache line at `p` in. (GCC 12 drops __builtin_prefetch
// from some loops, so on x86 it is said in the processor's own words.)
inline void fetch_line(const void* p) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// Walks over many entities fetch the memory of the entity a few places on:
// the cache lines of it (bit n: line n) that the walk reads.
inline constexpr size_t kWalkAhead = 24;
inline void prefetch_entity(const Entity* e, unsigned lines) {
  const char* p = reinterpret_cast<const char*>(e);
  for (unsigned n = 0; n < 5; ++n)
    if (lines & (1u << n)) fetch_line(p + 64 * n);
}

// A uniform grid of cells holding the active entities that have masks. It is
// kept, not rebuilt: before the first query of each phase every entity's box
// is brought up to date, and only entities whose box changed are written
// again (moved between cells when they crossed a border). Queries widen their
// box by a margin so that entities moved later within the phase are still
// found, then test exact boxes. A cell holds slot numbers only, so that a
// whole cell is one cache line and the cells of a large scene stay in the
// cache; what a query tests of each entry is in the slot's item, one per
// entity, which a move within its cells rewrites in place.
struct World::Grid {
  // Cells cover the scene; entities beyond its edges sit in the edge cells,
  // so clamped queries still find them.
  static constexpr double kCell = 128;
  // Entities moved by handlers after the index was brought up to date are
  // still found if they moved less than this within the phase.
  static constexpr double kMargin = 32;
  // Entities spanning more than 32 bands of 64 pixels go in a list of their own.
  static constexpr double kBand = 64;
  static constexpr int kBigBands = 32;
  int bands_x = 1, bands_y = 1;
  // What a query needs to reject most entries without touching the entity.
  struct Item {
    float l, t, r, b;  // box when last brought up to date
    Entity* e;
    int32_t kind;
    int16_t c0, r0;  // first cell, so an entity spanning cells is reported once
  };
  // A cell keeps its first slot numbers in place (the whole cell in one cache
  // line in a level's usual density); more spill into a list of their own.
  struct alignas(64) Cell {
    static constexpr uint32_t kInPlace = 14;
    uint32_t n = 0;
    uint32_t spill = UINT32_MAX;  // index into `spills`
    uint32_t in[kInPlace];
  };
  struct Slot {
    Entity* e = nullptr;
    // What the box was made from: while these stay, so does the box.
    double x = 0, y = 0, sx = 0, sy = 0;
    int32_t sprite = -1, mask = -1;
    float l = 0, t = 0, r = 0, b = 0;
    int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;  // cells spanned; c1 < c0: in `big`
  };
  int cols = 0, rows = 0;
  double cell = kCell;
  double scene_w = -1, scene_h = -1;  // the scene the cells were laid out for
  uint64_t sprites_version = ~uint64_t{0};  // the sprite catalogue the boxes were made from
  std::vector<Cell> cells;  // row by row
  std::vector<std::vector<uint32_t>> spills;
  std::vector<uint32_t> free_spills;
  std::vector<Slot> slots;  // by slot number (Entity::grid_slot_); free ones are reused
  std::vector<Item> items;  // by slot number: what the cells' entries stand for
  std::vector<uint32_t> free_slots;
  std::vector<Entity*> big;    // too wide for cells: always candidates
  std::vector<Entity*> extra;  // created since the last update: always candidates
  // Brings every entity of `order` up to date (and lays the cells out again
  // when the scene's size changed).
  void update(const std::vector<Entity*>& order, double w, double h);
  void remove(Entity* e);
  // Calls fn for each indexed entity of the given kinds whose indexed box
  // meets the (widened) box, once each; `big` and `extra` entries by kind only.
  template <class Fn>
  void query(const Entity::Box& b, const std::vector<int>& kinds, Fn fn) const;
  int col(double x) const;
  int row(double y) const;

 private:
  Cell& at(int c, int r) { return cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)]; }
  uint32_t& entry(Cell& c, uint32_t i) { return i < Cell::kInPlace ? c.in[i] : spills[c.spill][i - Cell::kInPlace]; }
  void place(const Slot& s, uint32_t n, int32_t kind);  // slot n into the cells (or `big`) its span names
  void unplace(const Slot& s, uint32_t n);              // out of them
  void rewrite(const Slot& s, uint32_t n);              // its item's box
  void clear_all(const std::vector<Entity*>& order);
};

template <class Fn>
void World::Grid::query(const Entity::Box& b, const std::vector<int>& kinds, Fn fn) const {
  const double l = b.l - kMargin, r = b.r + kMargin, t = b.t - kMargin, bo = b.b + kMargin;
  const int c0 = col(l), c1 = col(r), r0 = row(t), r1 = row(bo);
  // The kinds asked for as bits; kinds of higher indices are looked up.
  constexpr int32_t kBits = 512;
  uint64_t want[kBits / 64] = {};
  bool beyond = false;
  for (int k : kinds) {
    if (k >= 0 && k < kBits) want[k >> 6] |= uint64_t{1} << (k & 63);
    else beyond = true;
  }
  auto wanted = [&](int32_t k) {
    if (static_cast<uint32_t>(k) < static_cast<uint32_t>(kBits)) return ((want[k >> 6] >> (k & 63)) & 1) != 0;
    return beyond && std::find(kinds.begin(), kinds.end(), k) != kinds.end();
  };
  // Candidates are gathered first, without branches on what the items hold
  // (which way each goes cannot be foretold), then their entities fetched
  // together, so that the memory waits overlap instead of following one
  // another.
  Entity* found[64];
  size_t nfound = 0;
  auto flush = [&] {
    for (size_t i = 0; i < nfound; ++i) {
      fetch_line(found[i]);  // what the collision test reads of an entity is in its first line
    }
    for (size_t i = 0; i < nfound; ++i) fn(found[i]);
    nfound = 0;
  };
  auto consider = [&](const Item& it, int c, int rr) {
    const bool first_cell = (std::max<int>(it.c0, c0) == c) & (std::max<int>(it.r0, r0) == rr);
    const bool near = !(it.l > r) & !(it.r < l) & !(it.t > bo) & !(it.b < t);
    found[nfound] = it.e;
    nfound += static_cast<size_t>(first_cell & near & wanted(it.kind));
    if (nfound == std::size(found)) flush();
  };
  for (int rr = r0; rr <= r1; ++rr)
    for (int c = c0; c <= c1; ++c) {
      const Cell& cl = cells[static_cast<size_t>(rr) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
      const uint32_t in = std::min(cl.n, Cell::kInPlace);
      for (uint32_t k = 0; k < in; ++k) consider(items[cl.in[k]], c, rr);
      if (cl.n > Cell::kInPlace)
        for (uint32_t n : spills[cl.spill]) consider(items[n], c, rr);
    }
  flush();
  for (const auto* list : {&big, &extra})
    for (Entity* e : *list)
      if (wanted(e->kind->index)) fn(e);
}

std::unique_ptr<World::Grid> make_grid();
void follow_path(World& w, Entity& e);
void touch_phase(World& w, Entity& e);
bool boxes_overlap(const Entity::Box& a, const Entity::Box& b);
// Whether two entities' masks meet with their boxes at `ab` and `bb`: the boxes
// overlap and so do their exact shapes, for sprites that have one.
bool masks_meet(const Entity& a, const Entity::Box& ab, const Entity& b, const Entity::Box& bb);

}  // namespace zt
