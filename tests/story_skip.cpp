// A story scene seen before is skipped by holding Enter or the pad's south
// button, never by a tap; a scene seen for the first time offers no skip.
#include <gtest/gtest.h>
#include "story/skip.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

TEST(StorySkip, OnlyASceneSeenBeforeIsSkippedAndOnlyByAHold) {
  struct Case {
    const char* scene;
    const char* next;
    const char* hold;     // script line that starts the hold
    int taps;             // taps first
  } cases[] = {
      // The intro's one line ends at the first press anyway; the first
      // story scene has many, each press advancing one.
      {"room_story_one", "level_one", "0 press enter", 2},
      {"room_story_one", "level_one", "0 pad a down", 1},
  };
  for (const Case& c : cases) {
    TestWorld t;
    t.start(c.scene);
    t.run(2);
    EXPECT_FALSE(t.w.exists("story_skip")) << c.scene << ": first visit";
    EXPECT_NE(t.save.read(kStoryFile).find(std::string(c.scene) + "=1"), std::string::npos);

    t.start(c.scene);  // seen now
    t.run(2);
    auto* skip = static_cast<story_skip*>(t.first("story_skip"));
    ASSERT_TRUE(skip) << c.scene;
    // A tap only advances the dialogue.
    for (int i = 0; i < c.taps; ++i) {
      t.tap(K_ENTER);
      t.run(3);
    }
    EXPECT_EQ(t.w.scene_name(), c.scene);
    // A hold one frame short of the time does not skip either; the full
    // hold does.
    const int need = skip->hold_frames();
    t.script(c.hold);
    t.run(need - 1);
    EXPECT_EQ(t.w.scene_name(), c.scene);
    t.run(2);
    EXPECT_EQ(t.w.scene_name(), c.next) << c.scene;
  }
}

}  // namespace
}  // namespace zt
