// The start-up entity: gives GameState its first values from the save files.
#pragma once
#include "runtime/entity.h"

namespace zt {

class init : public Entity {
 public:
  void on_create() override;
};

// The runtime's text drawing state as the game starts: centred, middle,
// the title font, white.
void text_defaults(World& w);

}  // namespace zt
