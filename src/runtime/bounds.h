// Ranges for what the game reads from files (snapshots, scene layouts): each
// value is held to the range its use needs where it enters the world, so no
// file, however it is encoded, can make a later cast, loop or allocation
// misbehave. Named fields of kinds and GameState carry their own ranges in
// their field lists (runtime/fields.h); these cover the runtime's own data.
#pragma once
#include <cstddef>
#include <cstdint>
#include "runtime/fields.h"
#include "runtime/input.h"
#include "runtime/particles.h"
#include "runtime/scene.h"

namespace zt {

// How much one scene may hold. The heaviest level has about 2,100 entities
// and a busy frame some 6,000 particles; these leave room for generous
// user levels while keeping a hostile file from eating the machine.
inline constexpr size_t kMaxEntities = 250000;
inline constexpr size_t kMaxParticles = 1000000;
inline constexpr size_t kMaxParticleTypes = 100000;
inline constexpr size_t kMaxParticleSystems = 100000;
inline constexpr size_t kMaxPathPoints = 100000;

inline constexpr Range kSceneSize{1, 1e7};
inline constexpr Range kViewSize{1, 1e5};        // views are about 640 x 480
inline constexpr Range kFrameRate{1, 1000};
inline constexpr Range kParticleSize{-1e3, 1e3};  // sizes and scales
inline constexpr Range kParticleSpeed{-1e6, 1e6};  // speeds and gravity
inline constexpr int64_t kMaxLife = int64_t{1} << 30;  // frames
inline constexpr int64_t kMaxCounter = int64_t{1} << 53;  // frame and id counters: exact as doubles

// An int64 from a file as an int in [lo, hi].
inline int bounded_int(int64_t v, int lo, int hi) {
  return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}

void bound(View& v);
void bound(Path& p);
void bound(ParticleType& t);
// `types` is how many particle types there are; false when the particle's
// type is none of them (the file is then refused).
bool bound(Particle& p, size_t types);
void bound(VirtualKey& k);
// The particle-system index of an effect: -1 (none) when it names no system.
int bound_system_index(int64_t id, size_t systems);

}  // namespace zt
