// Pieces of the world shared between its own source files.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "runtime/world.h"

namespace zt {

// A uniform grid of cells holding the active entities that have masks. It is
// rebuilt lazily once per phase; queries widen their box by a margin so that
// entities moved within the phase are still found, then test exact boxes.
struct World::Grid {
  static constexpr double kCell = 128;
  static constexpr double kMargin = 128;
  static constexpr int kBigCells = 64;  // wider entities go in a list of their own
  std::unordered_map<int64_t, std::vector<Entity*>> cells;
  std::vector<Entity*> big;
  size_t members = 0;
  void clear();
  void insert(Entity* e);
  // Candidates whose indexed cells meet the box (widened); unordered, unique.
  void query(const Entity::Box& b, std::vector<Entity*>& out) const;
};

std::unique_ptr<World::Grid> make_grid();
void follow_path(World& w, Entity& e);
void touch_phase(World& w, Entity& e);
bool boxes_overlap(const Entity::Box& a, const Entity::Box& b);

}  // namespace zt
