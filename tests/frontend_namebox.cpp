// The name box: the stored name seeds the buffer, the 7-character cut, and
// every submit path with its stored name, profile name and next scene.
#include "frontend/namebox.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

// Replaces the whole of Save.ini, so any other section stored before is lost.
void store_name(TestWorld& t, const std::string& name) { t.save.write("Save.ini", "[Player]\nName=" + name + "\n"); }

// The fallback text tells a name that was never stored from one stored as spaces.
std::string stored_name(TestWorld& t) {
  return IniFile::parse(t.save.read("Save.ini")).read_text("Player", "Name", "<none>");
}

TEST(FrontendNamebox, SubmitPaths) {
  struct Row {
    const char* stored;   // seeds the buffer ("" : no file)
    const char* how;      // enter, click, pad
    const char* scene;    // where the game goes
    const char* saved;    // Save.ini Player/Name afterwards ("<none>": nothing)
    const char* profile;  // player_name afterwards
  };
  const Row rows[] = {
      {"", "enter", "rm_choose_color", "VezUrar", "VezUrar"},
      {"   ", "enter", "rm_choose_color", "VezUrar", "VezUrar"},
      {"", "click", "rm_choose_color", "PL1", "PL1"},
      {"Zq", "enter", "rm_choose_color", "Zq", "Zqbyte"},
      {"Zq", "click", "rm_choose_color", "Zq", "Zqbyte"},
      {"Zq", "pad", "rm_choose_color", "Zq", "Zq"},
      {"   ", "pad", "rm_choose_color", "   ", "   "},
      {"vude", "enter", "room_scary", "vude", "before"},
      {"Vude", "click", "room_scary", "Vude", "before"},
      {"VUDE", "enter", "room_scary", "VUDE", "before"},
      {"vUDE", "enter", "rm_choose_color", "vUDE", "vUDEbyte"},
      {"vude", "pad", "rm_choose_color", "vude", "vude"},
  };
  for (const Row& r : rows) {
    TestWorld t;
    if (*r.stored) store_name(t, r.stored);
    // A marker value, so that a path which must not touch the profile name can be told from one
    // that sets it.
    G().player_name = "before";
    t.start("room_namebox");
    // Checked before any frame has run: the buffer is filled as the scene starts, so the file has
    // to be written before that.
    EXPECT_EQ(t.w.typed_text, r.stored);
    const std::string how = r.how;
    if (how == "enter") t.tap(K_ENTER);
    else if (how == "click") t.script("0 click 10 10");
    else t.script("0 pad button 3 down\n+1 pad button 3 up");
    t.run(2);
    const std::string label = std::string("'") + r.stored + "' by " + how;
    EXPECT_EQ(t.w.scene_name(), r.scene) << label;
    EXPECT_EQ(stored_name(t), r.saved) << label;
    EXPECT_EQ(G().player_name, r.profile) << label;
  }
}

// A name typed in the very frame of its submit is cut to 7 characters too,
// on every path of both name boxes.
TEST(FrontendNamebox, ANameTypedAndSubmittedInOneFrameIsCutToSeven) {
  struct Row { const char* scene; const char* submit; const char* section; const char* key; const char* profile; };
  const Row rows[] = {
      {"room_namebox", "0 tap enter", "Player", "Name", "Abcdefgbyte"},
      {"room_namebox", "0 click 10 10", "Player", "Name", "Abcdefgbyte"},
      {"room_namebox", "0 pad button 3 down\n+1 pad button 3 up", "Player", "Name", "Abcdefg"},
      {"room_level_name", "0 tap enter", "LC1", "name", ""},
      {"room_level_name", "0 pad button 3 down\n+1 pad button 3 up", "LC1", "name", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.scene) + " by " + r.submit);
    TestWorld t;
    // Selects the LC1 section that the room_level_name rows read back.
    G().LC = 1;
    G().player_name = "";
    t.start(r.scene);
    // Empties whatever the scene put in the buffer, so the stored name can come only from the ten
    // letters typed below.
    t.w.typed_text.clear();
    t.run(2);
    // The typing and the submit share frame 0, so no earlier frame can have shortened the name. Of
    // Abcdefghij the first seven letters, Abcdefg, must be stored.
    t.script(std::string("0 type \"Abcdefghij\"\n") + r.submit);
    t.run(2);
    EXPECT_EQ(IniFile::parse(t.save.read("Save.ini")).read_text(r.section, r.key, "<none>"), "Abcdefg");
    EXPECT_EQ(G().player_name, r.profile);
  }
}

TEST(FrontendNamebox, PadSubmitOnEmptyBufferRestartsFromTheStoredName) {
  TestWorld t;
  store_name(t, "Kip");
  t.start("room_namebox");
  // The stored name was loaded at the start, so the buffer has to be emptied by hand to reach the
  // case under test.
  t.w.typed_text.clear();
  t.script("0 pad button 3 down\n+1 pad button 3 up");
  t.run(2);
  EXPECT_EQ(t.w.scene_name(), "room_namebox");
  bool restarted = false;
  // The scene's name is the same before and after, so only the log can show that it was started
  // again.
  for (const auto& e : t.events("scene")) restarted |= e["how"] == "restart";
  EXPECT_TRUE(restarted);
  EXPECT_EQ(t.w.typed_text, "Kip");
  EXPECT_EQ(stored_name(t), "Kip");
}

TEST(FrontendNamebox, NameIsCutToSevenAndTypingShowsSparks) {
  TestWorld t;
  store_name(t, "Abcdefghi");
  t.start("room_namebox");
  t.run(1);
  // One frame is enough to cut the nine stored letters down to seven.
  EXPECT_EQ(t.w.typed_text, "Abcdefg");
  t.script("0 type \"xyz\"");
  t.run(1);
  EXPECT_EQ(t.w.typed_text, "Abcdefg") << "the limit holds while typing";
  t.script("0 tap backspace\n+2 tap b");
  t.run(4);
  // Backspace takes off the g and b is typed in its place, so the first six letters must come
  // through untouched.
  EXPECT_EQ(t.w.typed_text.substr(0, 6), "Abcdef");
  bool click = false;
  for (const auto& e : t.events("sound")) click |= e["name"] == "snd_click";
  EXPECT_TRUE(click);
}

TEST(FrontendNamebox, TheBoxTakesTheNameByItselfWhenItsAnimationEnds) {
  TestWorld t;
  store_name(t, "Rue");
  t.start("room_namebox");
  Entity* box = t.first("namebox");
  const SpriteDef* d = sprite_def(box->sprite);
  ASSERT_NE(d, nullptr);
  // The wait is taken from the sprite's own frame count, so the test follows a change in the
  // length of the animation. One frame short of the end the box must still be waiting.
  t.run(d->frames - 1);
  EXPECT_EQ(t.w.scene_name(), "room_namebox");
  t.run(2);
  EXPECT_EQ(t.w.scene_name(), "rm_choose_color");
  // The suffix shows that the box submits by itself as Enter or a click would, not as the pad
  // does.
  EXPECT_EQ(G().player_name, "Ruebyte");
}

TEST(FrontendNamebox, BlankAndHiddenRules) {
  for (const char* s : {"", " ", "   ", "           "}) EXPECT_TRUE(typed_name_is_blank(s)) << "'" << s << "'";
  // Only spaces count as blank, and only up to a certain length: the run here is longer than the
  // one accepted above. A tab is not blank either.
  for (const char* s : {"            ", "\t", " a ", "a"}) EXPECT_FALSE(typed_name_is_blank(s)) << "'" << s << "'";
  // The é takes two bytes but counts as one character, so the seven characters kept here fill
  // eight bytes.
  EXPECT_EQ(cut_typed_name("h\xC3\xA9llo world", 7), "h\xC3\xA9llo w") << "a character is never split";
}

}  // namespace
}  // namespace zt
