#include "state/subsystems.h"

namespace zt {

void register_art() {}

}  // namespace zt
