#include "state/subsystems.h"

namespace zt {

void register_progression_kinds() {}

}  // namespace zt
