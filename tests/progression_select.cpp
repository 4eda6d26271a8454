// The level select scene with different save files.
#include <gtest/gtest.h>
#include <cctype>
#include <set>
#include <string>
#include "progression/level_select.h"
#include "progression/unlock.h"
#include "progression_support.h"
#include "runtime/world.h"
#include "state/game_state.h"

namespace zt {
namespace {

using test::TestWorld;

// Indexed by level number, so slots 0 and 1 are only padding: `button()` names level one's button
// itself, and valid lookups here are 2 to 9.
const char* const kButton[10] = {"", "", "level_two_button", "level_three_button", "level_four_button",
                                 "level_five_button", "level_six_button", "level_seven_button",
                                 "level_eight_button", "level_nine_button"};

// One key=value line for the [Unlocked] section. An empty value still writes the key, so a key
// with nothing after it can be tested too.
std::string stored(int level, std::string_view value) {
  return std::string(unlock_key_of(level)) + "=" + std::string(value) + "\n";
}
std::string lower(std::string_view s) {
  std::string out(s);
  // `tolower` is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Opens the level select over a given Save.ini ("" : no file at all).
struct Select : TestWorld {
  explicit Select(const std::string& unlocked) {
    test::ensure_progression_sounds();
    if (!unlocked.empty()) save.write("Save.ini", "[Unlocked]\n" + unlocked);
    // Placed before the scene starts, so no button begins under the pointer and the hover sound
    // counts start from zero.
    w.set_pointer_scene(5, 470);  // off every button
    start("room_level_choose");
    run(1);
  }
  Entity& button(int level) {
    Entity* e = first(level == 1 ? "level_one_button" : kButton[level]);
    EXPECT_NE(e, nullptr) << "no button for level " << level;
    return *e;
  }
};

TEST(ProgressionSelect, OpensExactlyTheLevelsWhoseMarkerIsStored) {
  struct Case {
    const char* name;
    std::string save;
    // Levels from 2 up expected to be open; level one needs no marker and is checked separately.
    std::set<int> open;
  } cases[] = {
      {"no save file", "", {}},
      {"mixed save",
       stored(3, marker_of(3)) + stored(5, lower(marker_of(5))) +  // case changed
           stored(6, marker_of(7)) +                                 // another level's marker
           stored(7, "") + stored(9, marker_of(9)),
       {3, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select s(c.save);
    EXPECT_EQ(s.button(1).sprite_name(), "spr_level_one");
    for (int level = 2; level <= 9; ++level) {
      SCOPED_TRACE(level);
      // The cast is unchecked: it relies on the buttons of levels 2 to 9 all being this type.
      auto& b = static_cast<locked_level_button&>(s.button(level));
      const bool open = c.open.count(level) > 0;
      EXPECT_EQ(b.unlocked, open ? 1 : 0);
      EXPECT_EQ(b.sprite_name(), open ? "spr_level" : "spr_level_locked");
      // An open button's picture is its level less one, so level 3 shows frame 2 and level 9 frame
      // 8.
      EXPECT_EQ(b.frame, open ? level - 1 : 0);
    }
    // The lowercased marker is loaded unchanged, yet level five stays locked, so the match is
    // case-sensitive. An empty `open` set here means the case without a save.
    EXPECT_EQ(G().L5, c.open.empty() ? "" : lower(marker_of(5)));  // the value as stored
  }
}

TEST(ProgressionSelect, PressEntersOpenLevelsAndRefusesLockedOnes) {
  struct Case {
    int level;
    const char* scene;  // where the press leads
    int refusals;       // snd_no_level plays
  } cases[] = {
      {1, "level_one", 0},
      {2, "room_level_choose", 1},  // locked
      {3, "level_three", 0},
      {9, "room_level_choose", 0},  // open, but there is no ninth level to enter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // A fresh world for each case, since a press may leave the scene and the sound count covers
    // the whole trace.
    Select s(stored(3, marker_of(3)) + stored(9, marker_of(9)));
    test::click_on(s, s.button(c.level));
    // `click_on` only queues the click; this frame carries it out.
    s.run(1);
    EXPECT_EQ(s.w.scene_name(), c.scene);
    // Level 9 and a locked level both stay in the scene, so only the sound count tells them apart.
    EXPECT_EQ(test::plays_of(s, "snd_no_level"), c.refusals);
  }
}

TEST(ProgressionSelect, HoverSoundPlaysOncePerEntry) {
  Select s("");
  // With no save level three is locked, so this also shows that locked buttons make the hover
  // sound.
  const Entity& b = s.button(3);
  const std::string on = "0 pointer " + std::to_string(b.x) + " " + std::to_string(b.y);
  s.script(on);
  s.run(10);  // resting on it stays silent after the first frame
  EXPECT_EQ(test::plays_of(s, "snd_title_choose"), 1);
  // Leaving the button is what makes the next arrival a new entry.
  s.script("0 pointer 5 470");
  s.run(3);
  s.script(on);
  s.run(3);
  // The count is cumulative: one from the first entry, one from the second.
  EXPECT_EQ(test::plays_of(s, "snd_title_choose"), 2);
}

}  // namespace
}  // namespace zt
