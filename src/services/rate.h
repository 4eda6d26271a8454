// The rate-us scene `rate`: `votami` shows the rating picture with a blinking
// caption; Y (keyboard or the on-screen keys over the picture) opens the store
// page and records that the user has rated. `rate_back` takes the user back
// into the level they left, from the snapshot saved on the way here.
#pragma once
#include <string>
#include "frontend/hover_button.h"
#include "runtime/entity.h"

namespace zt {

class votami : public Entity {
 public:
  int draw = 1;          // 1 while the caption shows
  int second_key = 0;    // 1 once the first overlay draw added the upper Y key

  void on_create() override;
  void on_timer(int n) override;
  void on_input() override;
  void on_draw() override;
  void on_overlay() override;
  void visit_fields(FieldVisitor& v) override {
    v.field("draw", draw);
    v.field("second_key", second_key);
  }
};

// Records the rating: the store page opens, `voto` becomes 1 and score.ini
// holds "score" / "highscore" = 1.
void rate_game(World& w);

// Back into the level: loads the pause snapshot. Without a readable snapshot
// the user leaves as from the pause scene's quit (music and level controller
// removed, title scene), so nobody is stranded here.
void leave_rate(World& w);

class rate_back : public HoverButton {
 public:
  rate_back() : HoverButton({.fade_delay = -1}) {}
  void on_input() override;  // the press, and Escape
  void on_press() override;
};

void register_rate_kinds();

}  // namespace zt
