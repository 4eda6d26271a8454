#include "state/subsystems.h"

namespace zt {

void register_player_kinds() {}

}  // namespace zt
