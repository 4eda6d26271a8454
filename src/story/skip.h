// Skipping a story scene already seen: holding Enter or the pad's south
// button for a second and a half moves on as the scene's end would. A tap
// still only advances the dialogue, so nobody skips by accident. Which
// scenes were seen is kept in story.ini in the save area.
#pragma once
#include "state/save_files.h"
#include "runtime/entity.h"

namespace zt {

inline constexpr const char* kStoryFile = save_files::kStory;

class story_skip : public Entity {
 public:
  int held = 0;  // frames the skip input has been held
  void on_frame() override;
  void on_overlay() override;
  void visit_fields(FieldVisitor& v) override { v.field("held", held); }
  // Frames to hold at the scene's frame rate.
  int hold_frames() const;
};

// Frames the skip input is held for, at the world's frame rate (a second and a half).
int skip_hold_frames(const World& w);
// The lower-left cue "Hold Enter (pad: A) to skip", with a bar that fills
// as the hold goes on.
void draw_skip_cue(World& w, int held, int hold);

// Scene code for a story scene: offers the skip when the scene was seen
// before, and notes it as seen.
void offer_story_skip(World& w);

}  // namespace zt
