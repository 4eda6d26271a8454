#include "state/subsystems.h"

namespace zt {

void register_services_kinds() {}

}  // namespace zt
