/*
 * Forces the numbers of views, paths, particles and virtual keys into fixed ranges, in place.
 * Out-of-range quantities are pulled in, while references to a particle type or system are checked
 * and reported through the return value.
 */
#include "runtime/bounds.h"

namespace zt {

void bound(View& v) {
  v.x = kAnyNumber.clamp(v.x);
  v.y = kAnyNumber.clamp(v.y);
  v.width = kViewSize.clamp(v.width);
  v.height = kViewSize.clamp(v.height);
  v.angle = kAnyNumber.clamp(v.angle);
}

void bound(Path& p) {
  // Cuts surplus points off the end first, so the loop visits only those kept.
  if (p.points.size() > kMaxPathPoints) p.points.resize(kMaxPathPoints);
  for (auto& [x, y] : p.points) {
    x = kAnyNumber.clamp(x);
    y = kAnyNumber.clamp(y);
  }
}

void bound(ParticleType& t) {
  t.shape = t.shape < 0 ? 0 : t.shape >= PS_COUNT ? PS_COUNT - 1 : t.shape;
  for (double* d : {&t.size_min, &t.size_max, &t.size_incr, &t.size_wiggle, &t.scale_x, &t.scale_y})
    *d = kParticleSize.clamp(*d);
  for (Colour& c : t.colour) c = c < 0 ? 0 : c > 16777215 ? 16777215 : c;
  for (double& a : t.alpha) a = kParticleSize.clamp(a);
  for (double* d : {&t.speed_min, &t.speed_max, &t.speed_incr, &t.gravity}) *d = kParticleSpeed.clamp(*d);
  for (double* d : {&t.dir_min, &t.dir_max, &t.dir_incr, &t.orient_min, &t.orient_max, &t.gravity_dir})
    *d = kAnyNumber.clamp(*d);
  t.life_min = bounded_int(t.life_min, 0, static_cast<int>(kMaxLife));
  // Uses the life_min just bounded as its lower limit, so the order of these two lines matters.
  t.life_max = bounded_int(t.life_max, t.life_min, static_cast<int>(kMaxLife));
}

// False means p.type names none of the `types` types; the type itself is left unchanged.
bool bound(Particle& p, size_t types) {
  for (double* d : {&p.x, &p.y, &p.dir, &p.orient, &p.wiggle_phase}) *d = kAnyNumber.clamp(*d);
  for (double* d : {&p.speed, &p.gravity_speed_x, &p.gravity_speed_y}) *d = kParticleSpeed.clamp(*d);
  p.size = kParticleSize.clamp(p.size);
  p.life = bounded_int(p.life, 0, static_cast<int>(kMaxLife));
  p.age = bounded_int(p.age, 0, p.life);
  p.step_ready = false;
  return p.type >= 0 && static_cast<size_t>(p.type) < types;
}

void bound(VirtualKey& k) {
  // A bad key becomes K_NONE, not the nearest key.
  if (k.key <= K_NONE || k.key >= K_COUNT) k.key = K_NONE;
  for (double* d : {&k.x, &k.y, &k.w, &k.h}) *d = kAnyNumber.clamp(*d);
}

// Compares before narrowing: 4294967296 cast to int first could pass as 0. With 3 systems, 2 stays
// 2 and 3 gives -1.
int bound_system_index(int64_t id, size_t systems) {
  return id >= 0 && static_cast<size_t>(id) < systems ? static_cast<int>(id) : -1;
}

}  // namespace zt
