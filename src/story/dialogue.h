// Dialogues: one controller entity per dialogue counts its lines, draws the
// panel in the view's top-left corner, hands each line to a new text_box,
// shows the continue marker, advances on Enter and runs the dialogue's
// ending. While a controller lives the game-wide `talking` is 1 (the player
// freezes, the level straightens its tilt, the hidden scene holds its shake).
#pragma once
#include <string>
#include <vector>
#include "runtime/entity.h"
#include "story/text.h"

namespace zt {

// One line of a dialogue: who speaks (as the controller's colour), the text
// and how fast it types.
struct DialogueLine {
  Colour color;
  std::string text;
  double speed;
};

// The shared behaviour of the four dialogue controllers. Each kind gives its
// line script and its ending; text_title also opts out of the panel, the
// marker and following the view.
class dialogue_controller : public Entity {
 public:
  int paper_live = 1;     // line counter: 1 while the first line shows
  int can_next_text = 0;  // 1 when Enter may advance
  double color = c_white; // the current speaker's colour
  Typewriter tw;          // the controller's own (empty) typewriter

  void on_create() override;
  void on_input() override;
  void on_frame() override;
  void on_end_frame() override;
  void on_draw() override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_overlay() override;
  void visit_fields(FieldVisitor& v) override;
  // Finished before in this visit of the level: holding Enter or the pad's
  // south button skips it, as a story scene seen before is skipped.
  bool skippable() const;

 protected:
  // The whole script; built when needed, so a line may show live game state.
  virtual std::vector<DialogueLine> script() const = 0;
  // Runs on Enter at the last line.
  virtual void ending() = 0;
  // Panel, marker, keeping talking at 1 and following the view.
  virtual bool follows_view() const { return true; }
  // Hands a line to a new text_box of this dialogue.
  void say(const DialogueLine& line);

 private:
  // The dialogue's end, by its last Enter or by the skip: remembered as finished.
  void finish();
  // Frames the skip input has been held. Not kept in snapshots: a pause
  // lets go of the keys anyway.
  int skip_held_ = 0;
};

// Keeps which dialogues were finished in the current visit of a level (a
// restart or a pause is the same visit; any other scene ends it).
void install_dialogue_memory(World& w);

// The intro narration: no panel, no marker, stays put; ends on the first
// Enter after its first draw and then moves on to the next scene.
class text_title : public dialogue_controller {
 public:
  void on_destroy() override;

 protected:
  std::vector<DialogueLine> script() const override;
  void ending() override;
  bool follows_view() const override { return false; }
};

// The king sends his subject after the neutral byte; the ending sends every
// lory running off to the left and the controller stays.
class story_text_one : public dialogue_controller {
 protected:
  std::vector<DialogueLine> script() const override;
  void ending() override;
};

// The help dialogue: it teaches the controls.
class story_text_two : public dialogue_controller {
 protected:
  std::vector<DialogueLine> script() const override;
  void ending() override;
};

// The player meets malrus, who leaps away when the talk ends.
class text_eight : public dialogue_controller {
 public:
  void on_create() override;

 protected:
  std::vector<DialogueLine> script() const override;
  void ending() override;
};

// The continue marker: it sits on the panel while Enter may advance.
class text_next : public Entity {
 public:
  int chase = 1;
  void on_create() override;
  void on_end_frame() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override { v.field("chase", chase); }
  // Where the marker shows, from the view's top-left corner.
  static constexpr double kPanelX = 604, kPanelY = 96;
};

// Starts the dialogue kind named in `text` when the player, or a story
// walker (which it stops first), touches it. Fires once.
class text_summon : public Entity {
 public:
  std::string text;
  void on_create() override;
  void on_touch(Entity& other) override;
  void visit_fields(FieldVisitor& v) override { v.field("text", text); }
};

// The walker kind that a summon stops where its dialogue begins.
inline constexpr const char* story_walker = "lory";

}  // namespace zt
