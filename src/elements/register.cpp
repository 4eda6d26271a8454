#include "state/subsystems.h"

namespace zt {

void register_elements_kinds() {}

}  // namespace zt
