// The level creator as a player meets it: its markers read on every
// background colour the options offer (measured on the pixels the game
// draws), a drag places (with Shift) or removes along its path, and
// the keyboard and a pad place and remove without the mouse.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "editor/editor.h"
#include "runtime/contrast.h"
#include "runtime/files.h"
#include "runtime/input.h"
#include "runtime/sdl/sdl_platform.h"
#include "state/game_state.h"
#include "test_support.h"

namespace zt {
namespace {

// The editor reached from the title as the editor's replay does (slot 1,
// Create), then `more` input from frame 730.
void open_editor(test::TestWorld& t, const std::string& more) {
  std::string text = read_file(test::test_dir() + "/replays/editor_build_and_play.txt").value_or("");
  text = text.substr(0, text.find("\n740 ")) + "\n" + more;
  std::string err;
  auto script = parse_input_script(text, err);
  ASSERT_TRUE(script) << err;
  t.w.rng.reseed(7);
  t.w.set_script(std::move(*script));
  t.boot();
}

std::vector<std::string> markers(World& w) {
  std::vector<std::string> out;
  for (Entity* e : w.entities())
    if (e->alive && dynamic_cast<editor_marker*>(e))
      out.push_back(e->kind_name() + "@" + std::to_string(static_cast<int>(e->x)) + "," +
                    std::to_string(static_cast<int>(e->y)));
  return out;
}

TEST(EditorUsability, EveryMarkerReadsOnEveryBackgroundColour) {
  test::TestWorld t;
  SdlOptions o;
  o.headless = true;
  std::string err;
  auto platform = make_sdl_platform(o, err);
  ASSERT_TRUE(platform) << err;
  t.w.platform = platform.get();
  // One marker of each tool in a row: start, wall, spike, goal (A steps the tool).
  open_editor(t, "740 pointer 100 200\n742 button left down\n743 button left up\n"
                 "746 tap a\n750 pointer 164 200\n751 button left down\n752 button left up\n"
                 "754 tap a\n758 pointer 228 200\n759 button left down\n760 button left up\n"
                 "762 tap a\n766 pointer 292 200\n767 button left down\n768 button left up\n"
                 "772 pointer 500 400\n");
  t.run(800);
  ASSERT_EQ(t.w.scene_name(), "rm_level_creator_one");
  const std::vector<std::string> placed = markers(t.w);
  ASSERT_EQ(placed.size(), 4u);
  const std::string shot = (std::filesystem::temp_directory_path() /
                            ("zt_editor_contrast_" + std::to_string(::getpid()) + ".png")).string();
  // Black, aqua, fuchsia, gray and the editor's own maroon.
  for (const Colour bg : {0, 16776960, 16711935, 4210752, 128}) {
    t.w.background = bg;
    t.w.render_frame();
    ASSERT_TRUE(platform->screenshot(shot));
    SDL_Surface* img = IMG_Load(shot.c_str());
    ASSERT_TRUE(img);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(img);
    const double sx = rgb->w / t.w.view.width, sy = rgb->h / t.w.view.height;
    for (Entity* e : t.w.entities()) {
      if (!e->alive || !dynamic_cast<editor_marker*>(e)) continue;
      // The pixel of the marker's cell that stands out most from the background.
      const Entity::Box b = e->box();
      double best = 1;
      for (int y = static_cast<int>((b.t - t.w.view.y) * sy); y < static_cast<int>((b.b - t.w.view.y) * sy); ++y)
        for (int x = static_cast<int>((b.l - t.w.view.x) * sx); x < static_cast<int>((b.r - t.w.view.x) * sx); ++x) {
          if (x < 0 || y < 0 || x >= rgb->w || y >= rgb->h) continue;
          const auto* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
          best = std::max(best, contrast_ratio(static_cast<Colour>(p[2] << 16 | p[1] << 8 | p[0]), bg));
        }
      EXPECT_GE(best, 3.0) << e->kind_name() << " on background " << bg;
    }
    SDL_FreeSurface(rgb);
  }
  std::filesystem::remove(shot);
  t.w.platform = nullptr;
}

TEST(EditorUsability, DraggingWithShiftPlacesAndTheRightButtonRemovesAlongThePath) {
  test::TestWorld t;
  // Tool 1 (walls). A click; a plain drag, which places once, at the release;
  // a drag with Shift from x 164 to 356 in two jumps of three cells (the
  // cells jumped over are placed too); a right drag back over part of it.
  open_editor(t, "740 tap a\n"
                 "744 pointer 100 100\n745 button left down\n746 button left up\n"
                 "748 pointer 100 400\n749 button left down\n750 pointer 196 400\n751 button left up\n"
                 "755 press shift\n"
                 "756 pointer 164 200\n757 button left down\n758 pointer 260 200\n759 pointer 356 200\n"
                 "760 button left up\n761 release shift\n"
                 "764 pointer 196 200\n765 button right down\n766 pointer 292 200\n767 button right up\n"
                 "770 pointer 500 400\n");
  t.run(775);
  EXPECT_EQ(markers(t.w), (std::vector<std::string>{"put_wall@96,96", "put_wall@192,416", "put_wall@160,192",
                                                     "put_wall@320,192", "put_wall@352,192"}));
}

TEST(EditorUsability, TheKeyboardAndAPadPlaceAndRemoveWithoutTheMouse) {
  test::TestWorld t;
  // Space shows the cursor at the view's middle; right twice, Space places
  // the start; A, right, Space a wall; Backspace removes it again; the pad:
  // Y (north) for the spike, d-pad down, A (south) places, X (west) removes
  // nothing on an empty cell.
  open_editor(t, "740 tap space\n742 tap right\n744 tap right\n746 tap space\n"
                 "748 tap a\n750 tap right\n752 tap space\n754 tap backspace\n756 tap space\n"
                 "758 pad y down\n759 pad y up\n760 pad dpad_down down\n761 pad dpad_down up\n"
                 "762 pad a down\n763 pad a up\n");
  t.run(770);
  const std::vector<std::string> placed = markers(t.w);
  ASSERT_EQ(placed.size(), 3u) << ::testing::PrintToString(placed);
  EXPECT_EQ(placed[0].rfind("put_player@", 0), 0u) << placed[0];
  EXPECT_EQ(placed[1].rfind("put_wall@", 0), 0u) << placed[1];
  EXPECT_EQ(placed[2].rfind("put_spike@", 0), 0u) << placed[2];
  // The start two cells right of the view's middle, the wall one further,
  // the spike below the wall.
  auto at = [](const std::string& m) { return m.substr(m.find('@') + 1); };
  const int sx = std::stoi(at(placed[0])), sy = std::stoi(at(placed[0]).substr(at(placed[0]).find(',') + 1));
  EXPECT_EQ(at(placed[1]), std::to_string(sx + 32) + "," + std::to_string(sy));
  EXPECT_EQ(at(placed[2]), std::to_string(sx + 32) + "," + std::to_string(sy + 32));
}

}  // namespace
}  // namespace zt
