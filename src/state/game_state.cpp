#include "state/game_state.h"

namespace zt {

// One a thread: a shared level's proof checked on a thread of its own plays
// a game of its own beside the one on the screen.
GameState& G() {
  thread_local GameState g;
  return g;
}

std::string& GameState::L(int level) {
  thread_local std::string none;
  switch (level) {
    case 2: return L2;
    case 3: return L3;
    case 4: return L4;
    case 5: return L5;
    case 6: return L6;
    case 7: return L7;
    case 8: return L8;
    case 9: return L9;
    default: none.clear(); return none;
  }
}

// A visitor that loads replaces `voto` too, which is why KeepRating sets a rating again
// afterwards.
void GameState::visit_fields(FieldVisitor& v) {
  v.field("verso", verso);
  v.field("talking", talking);
  v.field("Which", Which);
  v.field("c1", c1, kColourRange);
  v.field("c2", c2, kColourRange);
  v.field("c3", c3, kColourRange);
  v.field("shape", shape, kShapeRange);
  v.field("size", size, kSizeRange);
  v.field("BG", BG, kColourRange);
  v.field("L2", L2);
  v.field("L3", L3);
  v.field("L4", L4);
  v.field("L5", L5);
  v.field("L6", L6);
  v.field("L7", L7);
  v.field("L8", L8);
  v.field("L9", L9);
  v.field("LC", LC, Range{0, 3});
  v.field("LC1", LC1);
  v.field("LC2", LC2);
  v.field("LC3", LC3);
  v.field("can_LC1", can_LC1);
  v.field("can_LC2", can_LC2);
  v.field("can_LC3", can_LC3);
  v.field("wtp", wtp);
  v.field("Music", Music);
  v.field("voto", voto);
  v.field("player_name", player_name);
  v.field("deaths", deaths);
  v.field("time_mech", time_mech);
  v.field("time_mech_wait", time_mech_wait);
}

}  // namespace zt
