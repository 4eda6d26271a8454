// The game-wide variables, alive for the whole run and never reset as a whole.
#pragma once
#include <string>
#include "runtime/fields.h"
#include "runtime/particles.h"

namespace zt {

// What the trail settings may hold, in the save file and in snapshots: a
// particle shape code, and a size far beyond what the size buttons reach.
inline constexpr Range kShapeRange{0, PS_COUNT - 1};
inline constexpr Range kSizeRange{-1000, 1000};

struct GameState : FieldHost {
  double verso = 0;    // run direction: 0 right, 1 left
  double talking = 0;  // 1 while a dialogue runs
  double Which = 0;    // the level whose unlock marker the win button writes
  double c1 = 255, c2 = 32768, c3 = 16711680;  // trail birth, middle, death colours
  double shape = 8;    // trail particle shape code
  double size = 0.7;   // trail particle size
  double BG = 0;       // background colour of the level scenes
  std::string L2, L3, L4, L5, L6, L7, L8, L9;  // stored unlock markers
  double LC = 0;       // chosen level-creator slot (1 to 3; 0 until chosen)
  std::string LC1 = "Empty", LC2 = "Empty", LC3 = "Empty";
  double can_LC1 = 0, can_LC2 = 0, can_LC3 = 0;
  double wtp = 0;      // level editor tool: 0, 1, 2 or 4
  double Music = 23;   // sound number of the background track
  double voto = 0;     // 1 once the user has rated the game
  std::string player_name;
  double deaths = 0;   // deaths in the current level
  double time_mech = 0;
  double time_mech_wait = 1;

  // L(2) .. L(9).
  std::string& L(int level);
  void visit_fields(FieldVisitor& v) override;
};

// The one GameState of the run.
GameState& G();

}  // namespace zt
