// Practice mode: from the pause screen, P (or the pad's north button, Y)
// turns it on and resumes. In the level, P or Y places a practice flag where
// the byte is: a snapshot of the whole game at that moment, kept in memory.
// Each death brings the game back to the last flag at once, from that
// snapshot. P or Y on the pause screen again leaves practice, and the level
// comes back as it was when practice began. A practice attempt is never a
// record. The level shows "PRACTICE" and its flag while it is on.
#pragma once
#include <string>

namespace zt {

class World;

void install_practice(World& w);

// For tests: whether practice is on, and whether a flag is placed.
struct PracticeView {
  bool on = false;
  bool flag = false;
  int restores = 0;  // deaths taken back since practice began
};
PracticeView practice_view(World& w);

}  // namespace zt
