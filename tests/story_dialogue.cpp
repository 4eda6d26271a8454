// Typewriter text, the dialogue controller's Enter protocol, the continue
// marker, the talking flag and summons.
#include <algorithm>
#include <cmath>
#include <string>
#include "frontend/options.h"
#include "state/controls.h"
#include "story/characters.h"
#include "story/dialogue.h"
#include "story/skip.h"
#include "story/text.h"
#include "test_support.h"

namespace zt {
namespace {

const DrawCmd* first_text(const World& w) {
  for (const DrawCmd& c : w.scene_draw_list().cmds)
    if (c.type == DrawCmd::Text) return &c;
  return nullptr;
}

// One Enter in this frame (released in the next), then one frame run.
void enter(test::TestWorld& t) {
  t.tap(K_ENTER);
  t.run(1);
}

TEST(StoryText, TypesAndFadesInAtItsSpeed) {
  struct Case {
    double speed;
    int first_opaque_draw;  // the first draw at full opacity
  };
  for (Case c : {Case{0.8, 14}, Case{0.3, 35}}) {
    SCOPED_TRACE(c.speed);
    test::TestWorld t;
    t.add_empty_scene("story_empty");
    t.start("story_empty");
    const std::string line = "    Help##Some words that are long enough to keep typing.";
    show_text(t.w, line, c.speed, 10, 20);
    auto* box = t.w.first<text_box>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tw.text_length, static_cast<int>(line.size()));
    EXPECT_EQ(box->tw.font_size, font_line.size);
    for (int draw = 1; draw <= c.first_opaque_draw; ++draw) {
      t.run(1);
      const DrawCmd* cmd = first_text(t.w);
      ASSERT_NE(cmd, nullptr);
      EXPECT_EQ(box->tw.print, line.substr(0, static_cast<size_t>(std::floor(draw * c.speed + 1e-9))));
      EXPECT_EQ(cmd->colour, c_red);
      EXPECT_DOUBLE_EQ(cmd->x, 26);
      EXPECT_DOUBLE_EQ(cmd->y, 36);
      EXPECT_DOUBLE_EQ(cmd->sep, font_line.size * 1.5);
      if (draw < c.first_opaque_draw) {
        EXPECT_NEAR(cmd->alpha, (draw - 1) * c.speed / 10, 1e-9);
        EXPECT_LT(cmd->alpha, 1);
      } else {
        EXPECT_GE(cmd->alpha, 1 - 1e-9);
      }
    }
    EXPECT_EQ(t.w.draw.alpha, 1);  // the opacity goes back after the box
  }
}

TEST(StoryText, NeverSplitsACharacterOfAName) {
  // Two-byte letters: a prefix counts characters, not bytes.
  const std::string name = "Zo\xC3\xAB" "byte";
  EXPECT_EQ(utf8_length(name), 7);
  EXPECT_EQ(utf8_prefix(name, 3), "Zo\xC3\xAB");
  EXPECT_EQ(utf8_prefix(name, 2), "Zo");
  EXPECT_EQ(utf8_prefix(name, 99), name);
}

class StoryHelpDialogue : public ::testing::Test {
 protected:
  test::TestWorld t;
  story_text_two* c = nullptr;
  void SetUp() override {
    t.add_fixture("story_help.tmj");
    t.start("story_help");
    c = t.w.first<story_text_two>();
    ASSERT_NE(c, nullptr);
  }
};

TEST_F(StoryHelpDialogue, OneEnterPerLineAndTheMarkerIsGoneForOneFrame) {
  EXPECT_EQ(G().talking, 1);
  // An Enter before the first draw only finishes the controller's own
  // (empty) typewriter.
  enter(t);
  EXPECT_EQ(c->paper_live, 1);
  EXPECT_EQ(t.count("text_box"), 1);
  EXPECT_FALSE(t.w.exists("text_next"));
  t.run(1);
  EXPECT_TRUE(t.w.exists("text_next"));

  for (int line = 2; line <= 8; ++line) {
    SCOPED_TRACE(line);
    enter(t);  // lines are still typing: each Enter starts the next at once
    EXPECT_EQ(c->paper_live, line);
    EXPECT_EQ(t.count("text_box"), line);
    EXPECT_FALSE(t.w.exists("text_next"));
    t.run(1);
    EXPECT_TRUE(t.w.exists("text_next"));
    EXPECT_EQ(G().talking, 1);
  }
  // Only the newest line prints: no text over text.
  t.run(1);
  int printing = 0;
  for (const DrawCmd& cmd : t.w.scene_draw_list().cmds) printing += cmd.type == DrawCmd::Text && !cmd.text.empty();
  EXPECT_EQ(printing, 1);
  // Later lines stand at the view's corner, 32 to the right.
  auto boxes = t.w.all<text_box>();
  EXPECT_DOUBLE_EQ(boxes.back()->x, 32);
  EXPECT_DOUBLE_EQ(boxes.back()->y, 0);

  enter(t);  // the last line's Enter ends the help
  EXPECT_FALSE(t.w.exists("story_text_two"));
  EXPECT_FALSE(t.w.exists("text_next"));
  EXPECT_EQ(G().talking, 0);

  // Every box stays; the covered ones typed on to their end.
  t.run(200);
  boxes = t.w.all<text_box>();
  ASSERT_EQ(boxes.size(), 8u);
  for (text_box* b : boxes) EXPECT_EQ(b->tw.print, b->tw.text);
  int printed = 0;
  for (const DrawCmd& cmd : t.w.scene_draw_list().cmds)
    printed += cmd.type == DrawCmd::Text && !cmd.text.empty();
  EXPECT_EQ(printed, 0);  // the help is over: its lines stay but none prints
}

TEST_F(StoryHelpDialogue, TheControllerHoldsTalkingWhileItLives) {
  t.run(2);
  G().talking = 0;  // somebody else clears it: the controller sets it again
  t.run(1);
  EXPECT_EQ(G().talking, 1);
  c->destroy();
  EXPECT_EQ(G().talking, 0);
  EXPECT_FALSE(t.w.exists("text_next"));
}

TEST(StorySummon, AWalkerStartsItsDialogueOnceAtTheSummon) {
  test::TestWorld t;
  t.add_fixture("story_summon.tmj");
  t.start("story_summon");
  t.w.view.x = 300;  // the view's corner is away from the summon
  Entity* walker = t.first("lory");
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("story_text_two"); }, 100));
  EXPECT_EQ(G().talking, 1);
  EXPECT_DOUBLE_EQ(walker->vel_x, 0);
  EXPECT_FALSE(t.w.exists("text_summon"));
  auto* box = t.w.first<text_box>();
  EXPECT_DOUBLE_EQ(box->x, 160 + 32);
  EXPECT_DOUBLE_EQ(box->y, 64);
  auto* c = t.w.first<story_text_two>();
  EXPECT_DOUBLE_EQ(c->x, 300);  // moved to the view's corner at once
  EXPECT_DOUBLE_EQ(c->y, 0);

  t.run(30);
  EXPECT_EQ(t.count("story_text_two"), 1);
  enter(t);
  EXPECT_DOUBLE_EQ(t.w.all<text_box>().back()->x, 300 + 32);
}

TEST(StorySummon, ThePlayerTalksThroughTheDialogueAndRunsOnAfterIt) {
  test::TestWorld t;
  t.add_empty_scene("story_empty");
  t.start("story_empty");
  auto* summon = static_cast<text_summon*>(t.w.create("text_summon", 200, 200));
  summon->text = "story_text_two";
  t.w.create("player", 210, 210);
  t.run(1);
  EXPECT_EQ(t.count("story_text_two"), 1);
  t.run(1);  // the player swaps itself for its frozen talking copy
  EXPECT_FALSE(t.w.exists("player"));
  EXPECT_TRUE(t.w.exists("player_talking"));
  for (int line = 1; line <= 8; ++line) {
    enter(t);
    t.run(1);
  }
  EXPECT_FALSE(t.w.exists("story_text_two"));
  EXPECT_EQ(G().talking, 0);
  t.run(1);
  EXPECT_TRUE(t.w.exists("player"));
  EXPECT_FALSE(t.w.exists("player_talking"));
  EXPECT_FALSE(t.w.exists("story_text_two"));  // the summon fired once
}

TEST(StorySummon, TwoSummonsAtOnceMakeTwoDialogues) {
  test::TestWorld t;
  t.add_fixture("story_two_summons.tmj");
  t.start("story_two_summons");
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("story_text_two"); }, 100));
  auto controllers = t.w.all<story_text_two>();
  ASSERT_EQ(controllers.size(), 2u);
  controllers[0]->destroy();
  EXPECT_EQ(G().talking, 0);  // the first to go clears the flag...
  t.run(1);
  EXPECT_EQ(G().talking, 1);  // ...and the other sets it back in its next frame
}

// How many texts this frame draws that are dialogue lines (a text_box's).
int lines_drawn(test::TestWorld& t) {
  t.w.draw_frame();
  int n = 0;
  for (const DrawCmd& c : t.w.scene_draw_list().cmds) {
    if (c.type != DrawCmd::Text || c.text.empty()) continue;
    const auto boxes = t.w.all<text_box>();
    n += std::any_of(boxes.begin(), boxes.end(), [&](text_box* b) { return c.text == b->tw.print; });
  }
  return n;
}

// Once a dialogue is over its lines stay in the scene but are no longer
// drawn: after level_one's help dialogue and a respawn at the level's start
// no line hangs in the air. A dialogue still running keeps its line.
TEST(StoryDialogueEnd, FinishedDialogueLinesAreNoLongerDrawn) {
  test::TestWorld t;
  t.w.goto_scene("level_one");
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("story_text_two"); }, 1500));
  t.run(20);
  EXPECT_EQ(lines_drawn(t), 1) << "the line being read";
  for (int i = 0; i < 40 && t.w.exists("story_text_two"); ++i) {
    enter(t);
    t.run(2);
  }
  ASSERT_FALSE(t.w.exists("story_text_two"));
  ASSERT_FALSE(t.w.all<text_box>().empty()) << "the boxes stay in the scene";
  EXPECT_EQ(lines_drawn(t), 0);
  // The byte dies and comes back at the start, where the help was read.
  ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 100));
  t.first("player")->destroy();
  ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 600));
  t.run(5);
  EXPECT_EQ(lines_drawn(t), 0);

  // Two dialogues at once: the one still running keeps its line.
  test::TestWorld u;
  u.add_fixture("story_two_summons.tmj");
  u.start("story_two_summons");
  ASSERT_TRUE(u.run_until([&] { return u.w.all<story_text_two>().size() == 2; }, 100));
  u.run(20);
  u.w.all<story_text_two>()[0]->destroy();
  u.run(1);
  EXPECT_EQ(lines_drawn(u), 1);
}

// The texts that name a control name the bound key and pad button: the
// in-level help and the how-to panel keep their own words while the
// defaults are bound, and name K and the Y button once jump is rebound.
TEST(StoryHelpTexts, NameTheControlsAsBound) {
  struct Texts {
    std::string help, how_to;
  };
  // The world's set-up reads the controls: the bindings are set after it.
  auto read_texts = [](std::array<Binding, kActions> bind) {
    test::TestWorld t;
    C().bind = bind;
    t.add_fixture("story_help.tmj");
    t.start("story_help");
    for (int line = 0; line < 9; ++line) enter(t);
    t.run(300);
    Texts out;
    for (text_box* b : t.w.all<text_box>()) out.help += b->tw.text + "\n";
    Entity* panel = t.w.create("titlle_how_play", 0, 0);
    out.how_to = dynamic_cast<titlle_how_play*>(panel)->tw.text;
    return out;
  };
  const Texts defaults = read_texts(Controls::defaults());
  for (const char* words : {"Hold the right arrow#or D to run faster, the left arrow or A to wait,#"
                            "and jump with the up arrow or W...",
                            "Its first button#pauses the game.", "Hold SHIFT to travel back in time,",
                            "Press ESC to pause."})
    EXPECT_NE(defaults.help.find(words), std::string::npos) << words;
  EXPECT_EQ(defaults.how_to, kHowToText);

  auto rebound = Controls::defaults();
  rebound[static_cast<size_t>(Action::Jump)] = {K_K, PB_NORTH};
  rebound[static_cast<size_t>(Action::Pause)] = {K_P, PB_WEST};
  const Texts bound = read_texts(rebound);
  C().bind = Controls::defaults();
  for (const char* words : {"and jump with K or W (Y button)", "Hold the right arrow or D (D-pad right)",
                            "Its X button#pauses the game.", "Press P to pause.", "Hold SHIFT to travel back in time,"})
    EXPECT_NE(bound.help.find(words), std::string::npos) << words << "\n" << bound.help;
  EXPECT_EQ(bound.help.find("up arrow"), std::string::npos);
  EXPECT_EQ(bound.help.find("ESC"), std::string::npos);
  for (const char* words : {"Left arrow, Right arrow, K: move", "pad D-pad left, D-pad right, Y button",
                            "P or X button: pause", "Shift or Right shoulder: go back in time"})
    EXPECT_NE(bound.how_to.find(words), std::string::npos) << words << "\n" << bound.how_to;
  EXPECT_EQ(bound.how_to.find("Arrow keys"), std::string::npos);
}

// Level one's help, once finished, can be skipped in one go by holding
// Enter or the pad's south button when a restart brings it back; held on a
// first reading it only turns one page, and a new visit of the level (from
// the title) reads it afresh.
TEST(StoryHelpSkip, AHelpFinishedInThisVisitIsSkippedByHoldingEnter) {
  auto help_shows = [](test::TestWorld& t) {
    return t.run_until([&] { return t.w.exists("story_text_two"); }, 200);
  };
  auto hold = [](test::TestWorld& t, const char* down, const char* up, int frames) {
    t.script(std::string("0 ") + down + "\n" + std::to_string(frames) + " " + up);
    t.run(frames + 1);
  };
  for (const auto& [down, up] : {std::pair{"press enter", "release enter"}, {"pad a down", "pad a up"}}) {
    SCOPED_TRACE(down);
    test::TestWorld t;
    t.start("level_one");
    ASSERT_TRUE(help_shows(t));
    hold(t, down, up, 100);
    ASSERT_TRUE(t.w.exists("story_text_two")) << "a first reading is not skipped";
    EXPECT_EQ(t.w.first<story_text_two>()->paper_live, 2);
    for (int page = 0; page < 8; ++page) {
      t.run(3);
      enter(t);
    }
    ASSERT_FALSE(t.w.exists("story_text_two"));

    t.tap(K_R);
    t.run(2);
    ASSERT_TRUE(help_shows(t));
    const int64_t from = t.w.frame_count;
    t.script(std::string("0 ") + down);
    ASSERT_TRUE(t.run_until([&] { return !t.w.exists("story_text_two"); }, 200));
    EXPECT_EQ(t.w.frame_count - from, skip_hold_frames(t.w)) << "a second and a half";
    EXPECT_EQ(G().talking, 0);
    t.script(std::string("0 ") + up);
    t.run(1);

    // Pausing keeps the visit; the title ends it.
    t.tap(K_R);
    t.run(2);
    ASSERT_TRUE(help_shows(t));
    t.tap(K_ESCAPE);
    ASSERT_TRUE(t.run_until([&] { return t.w.scene_name() == "rm_paused"; }, 5));
    t.run(3);
    t.tap(K_Z);
    ASSERT_TRUE(t.run_until([&] { return t.w.scene_name() == "level_one"; }, 5));
    EXPECT_TRUE(t.w.first<story_text_two>()->skippable());
    t.w.goto_scene("room_title_screen");
    t.run(2);
    t.w.goto_scene("level_one");
    t.run(1);
    ASSERT_TRUE(help_shows(t));
    EXPECT_FALSE(t.w.first<story_text_two>()->skippable());
  }
}

}  // namespace
}  // namespace zt
