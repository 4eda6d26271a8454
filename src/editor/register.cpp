#include "state/subsystems.h"

namespace zt {

void register_editor_kinds() {}

}  // namespace zt
