// A story scene seen before is skipped by holding Enter or the pad's south
// button, never by a tap; a scene seen for the first time offers no skip.
#include <gtest/gtest.h>
#include "runtime/assets.h"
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

TEST(StorySkip, TheHintStandsClearOfTheContinueCue) {
  // Both skippable scenes, once the first line waits for Enter: the hint
  // (overlay) and the continue cue (the intro's in the lower right corner,
  // the story's on its panel) must not cover each other.
  for (const char* scene : {"room_intro", "room_story_one"}) {
    SCOPED_TRACE(scene);
    TestWorld t;
    t.start(scene);
    t.run(2);
    t.start(scene);  // seen now: the hint shows
    t.run(40);
    t.w.draw_frame();
    const View& v = t.w.view;
    struct Box {
      double l, t, r, b;
    };
    std::vector<Box> cues;
    const int cue = sprite_index("spr_text_next");
    const SpriteDef* def = sprite_def(cue);
    ASSERT_TRUE(def);
    for (const DrawCmd& c : t.w.scene_draw_list().cmds)
      if (c.type == DrawCmd::Sprite && c.sprite == cue)
        cues.push_back({c.x - def->origin_x, c.y - def->origin_y, c.x - def->origin_x + def->width,
                        c.y - def->origin_y + def->height});
    ASSERT_FALSE(cues.empty()) << "no continue cue drawn";
    std::vector<Box> hints;
    const double sx = v.width / t.w.gui_w(), sy = v.height / t.w.gui_h();
    for (const DrawCmd& c : t.w.overlay_draw_list().cmds) {
      if (c.type != DrawCmd::Text || c.text.find("skip") == std::string::npos) continue;
      const double w = t.w.platform->text_width(c.font, c.text), h = t.w.platform->text_height(c.font);
      const double l = c.halign == HAlign::Left ? c.x : c.halign == HAlign::Right ? c.x - w : c.x - w / 2;
      const double top = c.valign == VAlign::Top ? c.y : c.valign == VAlign::Bottom ? c.y - h : c.y - h / 2;
      hints.push_back({v.x + l * sx, v.y + top * sy, v.x + (l + w) * sx, v.y + (top + h) * sy});
    }
    ASSERT_EQ(hints.size(), 1u);
    const Box& h = hints[0];
    EXPECT_GE(h.l, v.x);
    EXPECT_LE(h.r, v.x + v.width);
    EXPECT_LE(h.b, v.y + v.height);
    for (const Box& c : cues)
      EXPECT_TRUE(h.r <= c.l || c.r <= h.l || h.b <= c.t || c.b <= h.t)
          << "hint " << h.l << "," << h.t << " - " << h.r << "," << h.b << " covers the cue " << c.l << "," << c.t
          << " - " << c.r << "," << c.b;
  }
}

}  // namespace
}  // namespace zt
