/*
 * Taps A three times in the editor scene and prints the tool and panel frame after each, reading
 * the panel by fresh lookup and by the first pointer.
 */
#include "test_support.h"
#include "editor/editor.h"
#include "runtime/assets.h"
namespace zt {
class EditorZZ : public ::testing::Test {
 protected:
  test::TestWorld t;
  void SetUp() override { t.start("rm_level_creator_one"); }
};
TEST_F(EditorZZ, Dump) {
  Entity* panel = t.first("level_creator");
  for (int i = 0; i < 3; ++i) {
    t.tap(K_A);
    t.run(2);
      std::cout << "wtp " << G().wtp << " frame " << t.first("level_creator")->frame << " " << panel->frame << " " << panel->id << " " << panel->kind_name() << "\n";
  }
}
}
