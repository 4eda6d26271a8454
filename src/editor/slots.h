// Around the editor: the slot scene's buttons, the level name box and the
// editor's help panel.
#pragma once
#include <string>
#include "runtime/entity.h"
#include "story/text.h"

namespace zt {

// Slot 1's button, captioned "Create": opens the editor.
class LC1_create : public Entity {
 public:
  void on_input() override;
  void on_draw() override;
};

// Slot 1's name button: opens the level name box for the slot.
class LC1_name : public Entity {
 public:
  void on_input() override;
  void on_draw() override;
};

// Slot 1's delete button: forgets the slot for this run and goes.
class LC1_d : public Entity {
 public:
  void on_input() override;
};

// The back arrow to the title, drawn mirrored.
class LC_back : public Entity {
 public:
  void on_create() override;
  void on_input() override;
};

// The level name box: the typed text is the level's name, stored under the
// current slot; then the editor opens.
class namebox_LC1 : public Entity {
 public:
  int name_max = 7;
  int Sspark = -1, spark = -1;        // burst on each key press
  int Sconfetti = -1, confetti = -1;  // rain from the top edge
  double colllor = 0;                 // colour of the typed text
  double caption_angle = 0;
  int spin = 0;                       // 1 while the captions turn

  void on_create() override;
  void on_timer(int n) override;
  void on_input() override;
  void on_frame() override;
  void on_draw() override;
  void on_scene_end() override;
  void visit_fields(FieldVisitor& v) override;

 private:
  void submit();
};

// The editor's help panel, typed out once.
class how_to_LC : public Entity {
 public:
  Typewriter tw;
  double color = 16777215;
  void on_create() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override {
    tw.visit(v);
    v.field("color", color);
  }
};

// The help text: four rows naming the controls.
extern const char* const kEditorHelp;

}  // namespace zt
