// Pieces of the world shared between its own source files.
#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "runtime/world.h"

namespace zt {

// A uniform grid of cells holding the active entities that have masks. It is
// rebuilt lazily once per phase; queries widen their box by a margin so that
// entities moved within the phase are still found, then test exact boxes.
struct World::Grid {
  // Cells cover the scene; entities beyond its edges sit in the edge cells,
  // so clamped queries still find them.
  static constexpr double kCell = 64;
  // Entities moved by handlers after the index was built are still found if
  // they moved less than this within the phase.
  static constexpr double kMargin = 32;
  static constexpr int kBigCells = 32;  // wider entities go in a list of their own
  int cols = 1, rows = 1;
  // What a query needs to reject most entries without touching the entity.
  struct Item {
    Entity* e;
    float l, t, r, b;  // box when indexed
    int32_t kind;
    int32_t c0, r0;    // first cell, so an entity spanning cells is reported once
  };
  std::vector<uint32_t> start;  // cell i holds items[start[i] .. start[i+1])
  std::vector<Item> items;
  std::vector<Entity*> big;    // too wide for cells: always candidates
  std::vector<Entity*> extra;  // created since the last rebuild: always candidates
  void build(const std::vector<Entity*>& order, double scene_w, double scene_h);
  // Calls fn for each indexed entity of the given kinds whose indexed box
  // meets the (widened) box, once each; `big` and `extra` entries by kind only.
  template <class Fn>
  void query(const Entity::Box& b, const std::vector<int>& kinds, Fn fn) const;
  int col(double x) const;
  int row(double y) const;
};

template <class Fn>
void World::Grid::query(const Entity::Box& b, const std::vector<int>& kinds, Fn fn) const {
  const double l = b.l - kMargin, r = b.r + kMargin, t = b.t - kMargin, bo = b.b + kMargin;
  const int c0 = col(l), c1 = col(r), r0 = row(t), r1 = row(bo);
  for (int rr = r0; rr <= r1; ++rr)
    for (int c = c0; c <= c1; ++c) {
      size_t i = static_cast<size_t>(rr) * static_cast<size_t>(cols) + static_cast<size_t>(c);
      for (uint32_t k = start[i]; k < start[i + 1]; ++k) {
        const Item& it = items[k];
        if (std::max(it.c0, c0) != c || std::max(it.r0, r0) != rr) continue;
        if (it.l > r || it.r < l || it.t > bo || it.b < t) continue;
        if (std::find(kinds.begin(), kinds.end(), it.kind) == kinds.end()) continue;
        fn(it.e);
      }
    }
  for (const auto* list : {&big, &extra})
    for (Entity* e : *list)
      if (std::find(kinds.begin(), kinds.end(), e->kind->index) != kinds.end()) fn(e);
}

std::unique_ptr<World::Grid> make_grid();
void follow_path(World& w, Entity& e);
void touch_phase(World& w, Entity& e);
bool boxes_overlap(const Entity::Box& a, const Entity::Box& b);
// Whether two entities' masks meet with their boxes at `ab` and `bb`: the boxes
// overlap and so do their exact shapes, for sprites that have one.
bool masks_meet(const Entity& a, const Entity::Box& ab, const Entity& b, const Entity::Box& bb);

}  // namespace zt
