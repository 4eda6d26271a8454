// The ghost option: a row of its own above the options panel of the title
// scene, beside the panel's own four. Pressing it turns racing the ghost of
// each level's best run on or off (kept in records/options.ini).
#pragma once
#include "runtime/entity.h"

namespace zt {

class ghost_choose : public Entity {
 public:
  int play = 1;  // 1 while the hover sound may play
  int on = 0;    // the option as stored
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_input() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override {
    v.field("play", play);
    v.field("on", on);
  }
};

// Where the row stands in the title scene: above the full-screen row.
inline constexpr double kGhostRowX = 2176, kGhostRowY = 640;

}  // namespace zt
