// The level select: a caption and one button per level. Level one is always
// open; levels two to nine open when Save.ini holds their unlock marker.
#pragma once
#include <string>
#include "frontend/title.h"
#include "runtime/entity.h"

namespace zt {

// "Please Choose a level", centred near the top of the view.
class level_please : public Entity {
 public:
  void on_draw() override;
};

class level_one_button : public Entity {
 public:
  int play = 1;  // 1 while the hover sound may play
  void on_create() override;
  void on_frame() override;
  void on_input() override;
  void visit_fields(FieldVisitor& v) override { v.field("play", play); }
};

// The buttons of levels two to nine. Each reads its level's key of Save.ini
// once, when it is created, and recomputes its look from it every frame.
class locked_level_button : public Entity {
 public:
  int play = 1;      // 1 while the hover sound may play
  int unlocked = 0;  // 1 while the level may be entered
  void on_create() override;
  void on_frame() override;
  void on_input() override;
  void visit_fields(FieldVisitor& v) override {
    v.field("play", play);
    v.field("unlocked", unlocked);
  }

 protected:
  // `scene` empty: an open button that enters nothing.
  locked_level_button(int level, const char* scene) : level_(level), scene_(scene) {}

 private:
  int level_;
  const char* scene_;
};

class level_two_button : public locked_level_button {
 public:
  level_two_button() : locked_level_button(2, "level_two") {}
};
class level_three_button : public locked_level_button {
 public:
  level_three_button() : locked_level_button(3, "level_three") {}
};
class level_four_button : public locked_level_button {
 public:
  level_four_button() : locked_level_button(4, "level_four") {}
};
class level_five_button : public locked_level_button {
 public:
  level_five_button() : locked_level_button(5, "level_five") {}
};
class level_six_button : public locked_level_button {
 public:
  level_six_button() : locked_level_button(6, "level_six") {}
};
class level_seven_button : public locked_level_button {
 public:
  level_seven_button() : locked_level_button(7, "level_seven") {}
};
class level_eight_button : public locked_level_button {
 public:
  level_eight_button() : locked_level_button(8, "level_eight") {}
};
// There is no ninth level scene yet: the button opens with its marker but a
// press enters nothing.
class level_nine_button : public locked_level_button {
 public:
  level_nine_button() : locked_level_button(9, "") {}
};

// The way back from the level select to the title.
class level_select_back : public HoverButton {
 public:
  level_select_back() : HoverButton({.fade_delay = 1}) {}
  void on_press() override;
};

// "Continue" on the title's start panel, for a save that holds any unlocked
// level: zooms in as the other start buttons do, then opens the level select.
class title_continue : public zoom_button {
 protected:
  void leave() override;
};

// Whether Save.ini holds the unlock marker of any level from two to nine.
bool any_level_unlocked(World& w);

}  // namespace zt
