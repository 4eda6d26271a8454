/*
 * Simulates particles held in two tables, types and systems, where an index into a table is the id
 * given out. emit() and effect() add particles that draw their starting values once from the
 * shared rng but keep only the id of their type, so step() looks the type up each frame for
 * increments and gravity. Slots are blanked and reused instead of erased, because erasing one
 * would shift the ids after it. A replay needs the same calls in the same order, since each spawn
 * advances rng.
 */
#include "runtime/particles.h"
#include <algorithm>
#include <cmath>

namespace zt {

ParticleType ParticleType::trail(int shape, double size, Colour c1, Colour c2, Colour c3) {
  ParticleType t;
  t.shape = shape;
  // With equal bounds spawn() takes the size as it is and draws no random number for it.
  t.size_min = t.size_max = size;
  t.size_wiggle = 1;
  t.scale_x = t.scale_y = 0.5;
  t.colour[0] = c1;
  t.colour[1] = c2;
  t.colour[2] = c3;
  t.speed_min = 0.1;
  t.speed_max = 0.2;
  t.dir_min = 0;
  t.dir_max = 359;
  t.orient_relative = true;
  // While gravity is 0, step() skips the pull and gravity_dir has no effect; if a caller raises
  // it, 90 pulls upward.
  t.gravity = 0;
  t.gravity_dir = 90;
  t.additive = true;
  t.life_min = 15;
  t.life_max = 30;
  return t;
}

// Takes the lowest freed slot, else appends. Appending can move the table, so a reference from
// type() must not be held across this call.
int Particles::type_create() {
  for (size_t i = 0; i < types_.size(); ++i)
    if (types_[i].free_) {
      types_[i] = ParticleType{};
      return static_cast<int>(i);
    }
  types_.emplace_back();
  return static_cast<int>(types_.size()) - 1;
}

// Marks what is still wanted, then blanks the rest. The numbers do not say which table they mean,
// so 3 keeps both type 3 and system 3, while 2.5 and -1 keep nothing. The range is tested as a
// double, before the cast, so a huge number cannot overflow it.
void Particles::collect(const std::vector<double>& referenced) {
  std::vector<char> type_kept(types_.size(), 0), system_kept(systems_.size(), 0);
  for (double d : referenced) {
    if (d != std::floor(d) || d < 0) continue;
    if (d < static_cast<double>(types_.size())) type_kept[static_cast<size_t>(d)] = 1;
    if (d < static_cast<double>(systems_.size())) system_kept[static_cast<size_t>(d)] = 1;
  }
  // The effect systems' ids are held here and not by an entity, so they are marked by hand.
  for (int fx : {effect_above, effect_below})
    if (fx >= 0 && fx < static_cast<int>(systems_.size())) system_kept[static_cast<size_t>(fx)] = 1;
  // Systems go before types: a dropped system's particles no longer hold their types, while those
  // still living must, as step() reads their type by index.
  for (size_t i = 0; i < systems_.size(); ++i) {
    if (!systems_[i].in_use) continue;
    // A released system lives until its particles are gone.
    if (!system_kept[i] && !systems_[i].released) {
      systems_[i] = ParticleSystem{};
      continue;
    }
    for (const Particle& p : systems_[i].particles)
      if (p.type >= 0 && p.type < static_cast<int>(types_.size())) type_kept[static_cast<size_t>(p.type)] = 1;
  }
  for (size_t i = 0; i < types_.size(); ++i)
    if (!type_kept[i] && !types_[i].free_) {
      types_[i] = ParticleType{};
      types_[i].free_ = true;
    }
}

// An unknown id gets a blank scratch type, one for each thread, so writes to it are lost instead
// of reaching a real type.
ParticleType& Particles::type(int id) {
  thread_local ParticleType scratch;
  if (!type_exists(id)) return scratch = ParticleType{};
  return types_[static_cast<size_t>(id)];
}

int Particles::system_create(double depth) {
  for (size_t i = 0; i < systems_.size(); ++i)
    if (!systems_[i].in_use) {
      systems_[i] = ParticleSystem{};
      systems_[i].in_use = true;
      systems_[i].depth = depth;
      return static_cast<int>(i);
    }
  ParticleSystem s;
  s.in_use = true;
  s.depth = depth;
  systems_.push_back(std::move(s));
  return static_cast<int>(systems_.size()) - 1;
}

void Particles::system_destroy(int id) {
  if (!system_exists(id)) return;
  systems_[static_cast<size_t>(id)] = ParticleSystem{};
  // Forgetting the id makes effect() create a new system; otherwise its bursts would land in
  // whichever system took this slot next.
  if (id == effect_above) effect_above = -1;
  if (id == effect_below) effect_below = -1;
}

// Until step() finds it empty, a released system still exists under its id and emit() can still
// add to it.
void Particles::system_release(int id) {
  if (ParticleSystem* s = system(id)) {
    if (s->particles.empty()) system_destroy(id);
    else s->released = true;
  }
}

bool Particles::system_exists(int id) const {
  return id >= 0 && id < static_cast<int>(systems_.size()) && systems_[static_cast<size_t>(id)].in_use;
}

// The pointer leads into the table, so it holds only until system_create() has to grow it.
ParticleSystem* Particles::system(int id) { return system_exists(id) ? &systems_[static_cast<size_t>(id)] : nullptr; }
const ParticleSystem* Particles::system(int id) const {
  return system_exists(id) ? &systems_[static_cast<size_t>(id)] : nullptr;
}

// The caller must have checked type_id. The order of the draws matters to a replay, and equal
// bounds skip a draw for direction, size, orientation and life, so changing a type's ranges also
// shifts the numbers later particles get.
void Particles::spawn(ParticleSystem& s, int type_id, double x, double y) {
  const ParticleType& t = types_[static_cast<size_t>(type_id)];
  Particle p{};
  p.x = x;
  p.y = y;
  p.type = type_id;
  p.speed = rng.range(t.speed_min, t.speed_max);
  p.dir = t.dir_min == t.dir_max ? t.dir_min : rng.range(t.dir_min, t.dir_max);
  p.size = t.size_min == t.size_max ? t.size_min : rng.range(t.size_min, t.size_max);
  p.orient = t.orient_min == t.orient_max ? t.orient_min : rng.range(t.orient_min, t.orient_max);
  // Life is a whole number with both ends included: 15 to 30 can give 30. Reversed bounds fall
  // back to life_min.
  p.life = t.life_min >= t.life_max ? t.life_min : static_cast<int>(rng.integer_range(t.life_min, t.life_max));
  p.age = 0;
  p.wiggle_phase = rng.real(1);
  s.particles.push_back(p);
}

void Particles::emit(int system_id, int type_id, double x, double y, int count) {
  ParticleSystem* s = system(system_id);
  if (!s || !type_exists(type_id) || count <= 0) return;
  // A bound on live particles per system keeps a runaway emitter from eating memory.
  constexpr size_t kMaxPerSystem = 20000;
  // Past the bound the rest of the burst is dropped: with 19990 live and a count of 50, ten are
  // added.
  for (int i = 0; i < count && s->particles.size() < kMaxPerSystem; ++i) spawn(*s, type_id, x, y);
}

void Particles::clear(int system_id) {
  if (ParticleSystem* s = system(system_id)) s->particles.clear();
}

void Particles::effect(Effect e, double x, double y, EffectSize size, Colour colour, bool below) {
  // A reference, so the id of a system created below is stored in the member for the next burst.
  int& sys = below ? effect_below : effect_above;
  if (!system_exists(sys)) {
    sys = system_create(below ? 1e6 : -1e6);
    systems_[static_cast<size_t>(sys)].draw_below = below;
  }
  ParticleType pt;
  // Small, Medium and Large give 1, 2 and 3. Only the starting size is scaled, so a large puff is
  // 0.6 to 0.9 across its range but still four particles.
  double sz = 1.0 + static_cast<int>(size);
  int count = 1;
  switch (e) {
    case Effect::Puff:
      pt.shape = PS_CLOUD; pt.size_min = 0.2 * sz; pt.size_max = 0.3 * sz; pt.speed_min = 0.5; pt.speed_max = 1.5;
      pt.dir_min = 60; pt.dir_max = 120; pt.life_min = 20; pt.life_max = 30; count = 4; break;
    case Effect::Smoke:
      pt.shape = PS_SMOKE; pt.size_min = 0.3 * sz; pt.size_max = 0.5 * sz; pt.speed_min = 0.3; pt.speed_max = 1;
      pt.dir_min = 0; pt.dir_max = 359; pt.life_min = 25; pt.life_max = 40; count = 6; break;
    case Effect::Flare:
      // A life of 12 gives 11 shrinking steps, 0.22 in all, so even the smallest flare ends at
      // 0.08, above zero.
      pt.shape = PS_FLARE; pt.size_min = 0.3 * sz; pt.size_max = 0.4 * sz; pt.size_incr = -0.02;
      pt.life_min = 12; pt.life_max = 12; count = 1; break;
    case Effect::Explosion:
      pt.shape = PS_EXPLOSION; pt.size_min = 0.4 * sz; pt.size_max = 0.6 * sz; pt.speed_min = 1; pt.speed_max = 3;
      pt.dir_min = 0; pt.dir_max = 359; pt.life_min = 15; pt.life_max = 25; count = 10; break;
    case Effect::Ring:
      pt.shape = PS_RING; pt.size_min = pt.size_max = 0.2 * sz; pt.size_incr = 0.05; pt.life_min = pt.life_max = 15; break;
    case Effect::Spark:
      pt.shape = PS_SPARK; pt.size_min = 0.1 * sz; pt.size_max = 0.2 * sz; pt.speed_min = 1; pt.speed_max = 3;
      pt.dir_min = 0; pt.dir_max = 359; pt.life_min = 10; pt.life_max = 20; count = 6; break;
  }
  pt.colour[0] = pt.colour[1] = pt.colour[2] = colour;
  pt.alpha[0] = 1; pt.alpha[1] = 0.7; pt.alpha[2] = 0;
  pt.additive = true;
  // Reuse an identical effect type if one exists, so bursts every frame do
  // not grow the type table.
  int found = -1;
  // Looks at the newest 64 types only: of 100, indices 99 down to 36. Exact comparison works
  // because the same effect and size compute the same doubles. A slot blanked by collect() is not
  // additive, so it does not match.
  for (int i = static_cast<int>(types_.size()) - 1, n = 0; i >= 0 && n < 64; --i, ++n) {
    const ParticleType& o = types_[static_cast<size_t>(i)];
    if (o.shape == pt.shape && o.size_min == pt.size_min && o.size_max == pt.size_max && o.colour[0] == colour &&
        o.life_min == pt.life_min && o.speed_max == pt.speed_max && o.size_incr == pt.size_incr && o.additive) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    // Appended where the search starts; a reused low slot could lie beyond its reach.
    types_.push_back(pt);
    found = static_cast<int>(types_.size()) - 1;
  }
  emit(sys, found, x, y, count);
}

void Particles::step() {
  // Each type's pull, once a frame rather than once a particle.
  pull_.resize(types_.size());
  // Entries for types without gravity are left as they were, since they are read only under the
  // same test. Gravity 0.5 at 270 degrees gives (0, 0.5), straight down.
  for (size_t i = 0; i < types_.size(); ++i)
    if (types_[i].gravity != 0)
      pull_[i] = {lengthdir_x(types_[i].gravity, types_[i].gravity_dir), lengthdir_y(types_[i].gravity, types_[i].gravity_dir)};
  for (auto& s : systems_) {
    if (!s.in_use) continue;
    auto& ps = s.particles;
    // Survivors are packed to the front in their order: if the second of five dies, the last three
    // each move down one and the list shrinks to four.
    size_t out = 0;
    const size_t n = ps.size();
    for (size_t i = 0; i < n; ++i) {
      Particle& p = ps[i];
      // Age is counted before moving, so a particle with life 1 dies on its first step without
      // moving.
      if (++p.age >= p.life) continue;
      const ParticleType& t = types_[static_cast<size_t>(p.type)];
      // A particle whose speed and direction stay (the usual: no increments)
      // keeps last frame's move; its first step always takes the full path.
      if (!p.step_ready || t.speed_incr != 0 || t.dir_incr != 0) {
        p.speed += t.speed_incr;
        p.dir += t.dir_incr;
        if (!p.step_ready || p.step_speed != p.speed || p.step_dir != p.dir) {
          p.step_x = lengthdir_x(p.speed, p.dir);
          p.step_y = lengthdir_y(p.speed, p.dir);
          p.step_speed = p.speed, p.step_dir = p.dir, p.step_ready = true;
        }
      }
      p.size = std::max(0.0, p.size + t.size_incr);
      p.x += p.step_x;
      p.y += p.step_y;
      if (t.gravity != 0) {
        // The fall speed builds up apart from speed and dir, which keeps the stored move valid. A
        // pull of 0.5 adds 0.5, then 1, then 1.5 to the position.
        p.gravity_speed_x += pull_[static_cast<size_t>(p.type)].first;
        p.gravity_speed_y += pull_[static_cast<size_t>(p.type)].second;
        p.x += p.gravity_speed_x;
        p.y += p.gravity_speed_y;
      }
      // The phase goes round every four steps and stays below 1: 0.9 becomes 0.15.
      p.wiggle_phase += 0.25;
      if (p.wiggle_phase >= 1) p.wiggle_phase -= 1;
      if (out != i) ps[out] = p;  // only once one has died: the rest move down
      ++out;
    }
    ps.resize(out);
    if (s.released && ps.empty()) s = ParticleSystem{};
  }
}

// rng keeps its state, so a run that must repeat its numbers has to reseed it as well.
void Particles::reset() {
  types_.clear();
  systems_.clear();
  effect_above = effect_below = -1;
}

size_t Particles::total_particles() const {
  size_t n = 0;
  for (const auto& s : systems_) n += s.particles.size();
  return n;
}

}  // namespace zt
