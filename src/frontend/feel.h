// The extra effects: a jump and a landing sound, dust where the byte lands, a
// short squash and stretch of a glowing core drawn at the byte's head, a
// tint and a ticking while time rewinds, a short fade into and out of the
// pause screen. They watch the world after each frame's simulation and draw
// or sound only: the world never learns of them (nothing enters its sound
// model, particles, random generator or entities), so a run is the same
// frame for frame with them on or off. The "Extra effects" option turns
// them all off.
#pragma once

namespace zt {

class World;

void install_feel(World& w);

}  // namespace zt
