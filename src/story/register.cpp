#include "state/subsystems.h"

namespace zt {

void register_story_kinds() {}

}  // namespace zt
