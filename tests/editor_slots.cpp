// The level slots and the level name box.
#include <string>
#include "editor/slots.h"
#include "frontend/namebox.h"
#include "runtime/ini.h"
#include "test_support.h"

namespace zt {
namespace {

std::string ini_text(test::TestWorld& t, const char* section, const char* key) {
  return IniFile::parse(t.save.read("Save.ini")).read_text(section, key, "<none>");
}

TEST(EditorNameBox, BlankNamesRestartAndStoreNothing) {
  // The lengths cover no text, some spaces and a field filled to its limit of 7. Each gets a world
  // of its own, so no case sees another's state.
  for (const std::string& blank : {std::string(), std::string(3, ' '), std::string(7, ' ')}) {
    SCOPED_TRACE("'" + blank + "'");
    test::TestWorld t;
    G().LC = 1;
    t.start("room_level_name");
    t.w.typed_text = blank;
    t.run(2);
    t.tap(K_ENTER);
    t.run(2);
    EXPECT_EQ(t.w.scene_name(), "room_level_name");
    EXPECT_EQ(t.scene_changes().back(), "room_level_name");
    EXPECT_EQ(ini_text(t, "LC1", "name"), "<none>");
    EXPECT_EQ(G().LC1, "Empty");
    EXPECT_EQ(t.w.typed_text, blank) << "the field still holds the blank text";
  }
  // The field holds at most 7 characters, but the test itself stops at 11
  // spaces; a tab is never blank.
  EXPECT_TRUE(typed_name_is_blank(std::string(11, ' ')));
  EXPECT_FALSE(typed_name_is_blank(std::string(12, ' ')));
  EXPECT_FALSE(typed_name_is_blank(" \t"));
}

TEST(EditorNameBox, ANameIsStoredUnderTheSlotAndTheEditorOpens) {
  test::TestWorld t;
  G().LC = 1;
  t.w.typed_text = "Zq3 v7xLONGER";  // typed elsewhere before: cut to 7
  // The text is set before the scene starts, and one frame is run before Enter to show that the
  // cut happens without a key press. The space counts as one of the 7 characters kept.
  t.start("room_level_name");
  t.run(1);
  EXPECT_EQ(t.w.typed_text, "Zq3 v7x");
  t.tap(K_ENTER);
  t.run(2);
  EXPECT_EQ(ini_text(t, "LC1", "name"), "Zq3 v7x");
  EXPECT_EQ(G().LC1, "Zq3 v7x");
  EXPECT_EQ(G().player_name, "") << "the profile name is left alone";
  EXPECT_EQ(t.w.scene_name(), "rm_level_creator_one");
}

TEST(EditorNameBox, NoSlotChosenDoesNothing) {
  test::TestWorld t;
  G().LC = 0;
  t.start("room_level_name");
  // The name is not blank, so the blank-name rule can't be what keeps the scene from changing.
  t.w.typed_text = "Zq";
  t.tap(K_ENTER);
  t.run(3);
  EXPECT_EQ(t.w.scene_name(), "room_level_name");
  EXPECT_EQ(ini_text(t, "LC1", "name"), "<none>");
}

// The slot scene's buttons, pressed with the mouse.
class EditorSlots : public ::testing::Test {
 protected:
  test::TestWorld t;
  // Aims at the entity's origin, which must lie inside its touch area. The pointer moves first,
  // and the press and release follow one frame apart, so three frames play the whole click.
  void press_on(const char* kind) {
    Entity* e = t.first(kind);
    ASSERT_NE(e, nullptr) << kind;
    t.script("0 pointer " + std::to_string(e->x) + " " + std::to_string(e->y) +
             "\n+1 button left down\n+1 button left up\n");
    t.run(3);
  }
};

// The same button is pressed twice: with the flag at 1 the scene stays, and once the delete button
// has set it to 0 the editor opens.
TEST_F(EditorSlots, CreateOpensTheEditorUnlessTheSlotIsStored) {
  G().can_LC1 = 1;
  t.start("rm_level_creator_choose");
  press_on("LC1_create");
  EXPECT_EQ(G().LC, 1);
  EXPECT_EQ(t.w.scene_name(), "rm_level_creator_choose");
  // Deleting the slot clears the flag and the name for this run only.
  G().LC1 = "Mine";
  press_on("LC1_d");
  EXPECT_EQ(t.count("LC1_d"), 0);
  EXPECT_EQ(G().can_LC1, 0);
  EXPECT_EQ(G().LC1, "Empty");
  EXPECT_EQ(ini_text(t, "can_LC1", "color"), "<none>");
  press_on("LC1_create");
  EXPECT_EQ(t.w.scene_name(), "rm_level_creator_one");
}

TEST_F(EditorSlots, BackAndNameButtons) {
  t.start("rm_level_creator_choose");
  press_on("LC1_name");
  EXPECT_EQ(t.w.scene_name(), "room_level_name");
  EXPECT_EQ(G().LC, 1);
  // The scene is started again because the first press left it for the name box.
  t.start("rm_level_creator_choose");
  // A horizontal scale of -1 mirrors the button about its origin, and the press below must still
  // hit it.
  EXPECT_EQ(t.first("LC_back")->scale_x, -1);
  press_on("LC_back");
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");
}

}  // namespace
}  // namespace zt
