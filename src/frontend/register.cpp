#include "state/subsystems.h"

namespace zt {

void register_frontend_kinds() {}

}  // namespace zt
