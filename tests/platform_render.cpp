// The SDL platform drawn headless: what a screenshot shows, the letterbox,
// line breaking and frame pacing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include "runtime/sdl/sdl_platform.h"
#include "runtime/world.h"
#include "test_support.h"

namespace zt {
namespace {

struct Rgb8 {
  int r, g, b;
};

// A headless platform and a solid sprite of a known colour; renders a frame
// and reads the screenshot back.
class HeadlessFrame : public ::testing::Test {
 protected:
  std::unique_ptr<Platform> p;
  // One file per process and test: ctest runs these side by side.
  std::string shot = (std::filesystem::temp_directory_path() /
                      ("zt_platform_" + std::to_string(getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                         .string();
  SDL_Surface* img = nullptr;

  void open(int w, int h) {
    SdlOptions o;
    o.headless = true;
    o.window_width = w;
    o.window_height = h;
    std::string err;
    p = make_sdl_platform(o, err);
    ASSERT_TRUE(p) << err;
  }
  void TearDown() override {
    if (img) SDL_FreeSurface(img);
    p.reset();
    std::filesystem::remove(shot);
  }
  static int green_square() {
    return add_sprite({.name = "test_green_square", .width = 20, .height = 10, .origin_x = 10, .origin_y = 5,
                       .frames = 2, .bbox_left = 0, .bbox_top = 0, .bbox_right = 20, .bbox_bottom = 10,
                       .painter = [](Canvas& c, int frame) {
                         for (int y = 0; y < c.h; ++y)
                           for (int x = 0; x < c.w; ++x) c.set(x, y, frame == 0 ? 0xFF00FF00u : 0xFF0000FFu);
                       }});
  }
  void frame(FrameInfo f) {
    p->render(f);
    ASSERT_TRUE(p->screenshot(shot));
    img = IMG_Load(shot.c_str());
    ASSERT_TRUE(img);
    SDL_Surface* c = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(img);
    img = c;
  }
  Rgb8 at(int x, int y) const {
    const uint8_t* px = static_cast<const uint8_t*>(img->pixels) + y * img->pitch + x * 3;
    return {px[0], px[1], px[2]};
  }
};

#define EXPECT_RGB(px, R, G, B)   \
  do {                            \
    Rgb8 v_ = (px);               \
    EXPECT_NEAR(v_.r, R, 2);      \
    EXPECT_NEAR(v_.g, G, 2);      \
    EXPECT_NEAR(v_.b, B, 2);      \
  } while (0)

TEST_F(HeadlessFrame, BackgroundInGameColourOrderAndSpriteAtItsOrigin) {
  open(640, 480);
  DrawList scene;
  DrawCmd s;
  s.sprite = green_square();
  s.x = 100;
  s.y = 50;
  scene.cmds.push_back(s);
  s.frame = 1;  // second frame, scaled 2x, at another spot
  s.x = 300;
  s.scale_x = s.scale_y = 2;
  scene.cmds.push_back(s);
  FrameInfo f;
  f.background = 16711680;  // blue in the game's encoding
  f.view = View{0, 0, 640, 480, 0};
  f.scene = &scene;
  ASSERT_NO_FATAL_FAILURE(frame(f));
  EXPECT_RGB(at(5, 5), 0, 0, 255);
  // Origin (10, 5) sits on the position: the box spans x 90..109, y 45..54.
  EXPECT_RGB(at(91, 46), 0, 255, 0);
  EXPECT_RGB(at(108, 53), 0, 255, 0);
  EXPECT_RGB(at(88, 50), 0, 0, 255);
  EXPECT_RGB(at(100, 56), 0, 0, 255);
  // Frame 1 (red) at twice the size: x 280..319, y 40..59.
  EXPECT_RGB(at(281, 41), 255, 0, 0);
  EXPECT_RGB(at(318, 58), 255, 0, 0);
  EXPECT_RGB(at(322, 50), 0, 0, 255);
  EXPECT_RGB(at(300, 61), 0, 0, 255);
  EXPECT_EQ(img->w, 640);
}

// A layout may set an entity's sprite to any number: one that names no
// sprite draws nothing, and the picture table does not grow to reach it.
TEST_F(HeadlessFrame, ASpriteIndexThatNamesNoSpriteDrawsNothing) {
  open(640, 480);
  test::TestWorld tw;
  std::string objects;
  int id = 1;
  for (const char* sprite : {"1000000000", "2147483647", "1e15", "-7"}) {
    if (id > 1) objects += ",";
    objects += R"({"id":)" + std::to_string(id++) +
               R"(,"type":"spike","x":100,"y":100,"properties":[{"name":"sprite","type":"int","value":)" + sprite +
               "}]}";
  }
  tw.add_scene_json(R"({"width":20,"height":15,"layers":[{"type":"objectgroup","objects":[)" + objects + "]}]}",
                    "t_no_sprite");
  tw.start("t_no_sprite");
  ASSERT_EQ(tw.w.all("spike").size(), 4u);
  tw.w.platform = p.get();
  tw.w.build_draw_lists = true;
  tw.w.step();
  tw.w.render_frame();
  ASSERT_TRUE(p->screenshot(shot));
  tw.w.platform = nullptr;
}

TEST_F(HeadlessFrame, ViewScrollsTurnsAndOverlayKeepsItsOwnSize) {
  open(640, 480);
  DrawList scene, overlay;
  DrawCmd s;
  s.sprite = green_square();
  s.x = 1000 + 100;  // scene point; the view starts at x 1000
  s.y = 100;
  scene.cmds.push_back(s);
  DrawCmd r;
  r.type = DrawCmd::Rect;
  r.x = 10, r.y = 10, r.x2 = 19, r.y2 = 19;
  r.colour = 255;  // red
  overlay.cmds.push_back(r);
  FrameInfo f;
  f.background = 0;
  f.view = View{1000, 0, 640, 480, 180};
  f.gui_width = 320;
  f.gui_height = 240;
  f.scene = &scene;
  f.overlay = &overlay;
  ASSERT_NO_FATAL_FAILURE(frame(f));
  // Turned half round: view point (100, 100) lands at (540, 380).
  EXPECT_RGB(at(540, 380), 0, 255, 0);
  EXPECT_RGB(at(100, 100), 0, 0, 0);
  // Overlay of 320 x 240 on a 640 x 480 picture: doubled, not turned.
  EXPECT_RGB(at(21, 21), 255, 0, 0);
  EXPECT_RGB(at(38, 38), 255, 0, 0);
  EXPECT_RGB(at(42, 21), 0, 0, 0);
}

TEST_F(HeadlessFrame, WideWindowGetsBarsAtTheSides) {
  open(800, 480);
  FrameInfo f;
  f.background = c_white;
  f.view = View{0, 0, 640, 480, 0};
  DrawList empty;
  f.scene = &empty;
  ASSERT_NO_FATAL_FAILURE(frame(f));
  EXPECT_RGB(at(40, 240), 0, 0, 0);
  EXPECT_RGB(at(400, 240), 255, 255, 255);
  EXPECT_RGB(at(760, 240), 0, 0, 0);
}

TEST_F(HeadlessFrame, TextParticlesAndLinesLightTheirPlaces) {
  open(640, 480);
  World w;
  int sys = w.particles.system_create(0);
  int type = w.particles.type_create();
  w.particles.type(type) = ParticleType::trail(PS_FLARE, 1, c_red, c_red, c_red);
  w.particles.emit(sys, type, 500, 400, 20);
  DrawList scene;
  DrawCmd t;
  t.type = DrawCmd::Text;
  t.text = "HELLO#WORLD";
  t.font = "fnt_title";
  t.x = 100;
  t.y = 100;
  t.width = -1;
  scene.cmds.push_back(t);
  DrawCmd ps;
  ps.type = DrawCmd::Particles;
  ps.system = sys;
  scene.cmds.push_back(ps);
  DrawCmd l;
  l.type = DrawCmd::Line;
  l.x = 50, l.y = 300, l.x2 = 250, l.y2 = 300, l.width = 6, l.colour = 65280;
  scene.cmds.push_back(l);
  FrameInfo f;
  f.view = View{0, 0, 640, 480, 0};
  f.scene = &scene;
  f.world = &w;
  ASSERT_NO_FATAL_FAILURE(frame(f));
  auto lit = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb8 v = at(x, y);
        n += v.r + v.g + v.b > 200;
      }
    return n;
  };
  double lh = p->text_height("fnt_title");
  double tw = p->text_width("fnt_title", "HELLO#WORLD");
  EXPECT_GT(lit(100, 100, 100 + static_cast<int>(tw), 100 + static_cast<int>(lh)), 30);  // first line
  EXPECT_GT(lit(100, 100 + static_cast<int>(lh), 100 + static_cast<int>(tw), 100 + static_cast<int>(2 * lh)), 30);
  EXPECT_EQ(lit(100, 100 + static_cast<int>(2 * lh) + 4, 300, 200 + static_cast<int>(2 * lh)), 0);
  EXPECT_GT(at(500, 400).r, 100);  // the particles' additive glow
  EXPECT_RGB(at(150, 302), 0, 255, 0);
  EXPECT_RGB(at(150, 306), 0, 0, 0);  // six wide: 297..303
  // Real measurement: wide letters measure wider, the widest line counts.
  EXPECT_GT(p->text_width("fnt_text", "WWWW"), p->text_width("fnt_text", "iiii"));
  EXPECT_DOUBLE_EQ(p->text_width("fnt_text", "ab#abcdef"), p->text_width("fnt_text", "abcdef"));
}

// Translucent lines blend the same way whichever way they run and however
// thin they are (the editor's faint grid and the death rays rely on it).
TEST_F(HeadlessFrame, TranslucentLinesBlendInEveryDirection) {
  open(640, 480);
  struct Case {
    double x1, y1, x2, y2, width;
    int px, py;  // a pixel on the line's middle
  } cases[] = {
      {20, 40.5, 300, 40.5, 1, 160, 40},     // horizontal, 1 px
      {20.5, 60, 20.5, 300, 1, 20, 180},     // vertical, 1 px
      {100, 100, 300, 300, 1, 200, 200},     // diagonal, 1 px
      {40, 400, 400, 400, 5, 220, 400},      // horizontal, thick
      {500, 40, 500, 300, 5, 500, 170},      // vertical, thick
      {350, 100, 600, 350, 6, 475, 225},     // diagonal, thick
  };
  DrawList scene;
  for (const Case& c : cases) {
    DrawCmd l;
    l.type = DrawCmd::Line;
    l.x = c.x1, l.y = c.y1, l.x2 = c.x2, l.y2 = c.y2, l.width = c.width;
    l.colour = c_white;
    l.alpha = 0.25;
    scene.cmds.push_back(l);
  }
  FrameInfo f;
  f.background = 0;
  f.view = View{0, 0, 640, 480, 0};
  f.scene = &scene;
  ASSERT_NO_FATAL_FAILURE(frame(f));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    // White at a quarter over black: about 64 (anti-aliased edges may be
    // fainter, never brighter).
    Rgb8 v = at(c.px, c.py);
    EXPECT_GE(v.g, 40);
    EXPECT_LE(v.g, 70);
  }
}

// A sprite with far more frames than fit in one texture row (a long timer
// animation) still shows the right frame, straight and turned.
TEST_F(HeadlessFrame, SpriteOfManyFramesShowsEachFrame) {
  open(640, 480);
  const int frames = 600;  // 16 px each: a 9600 px strip
  int spr = add_sprite({.name = "test_many_frames", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8,
                        .frames = frames, .bbox_left = 0, .bbox_top = 0, .bbox_right = 16, .bbox_bottom = 16,
                        .painter = [](Canvas& c, int f) {
                          uint32_t px = f == 300 ? 0xFF0000FFu : f == 599 ? 0xFF00FF00u : 0xFFFF0000u;
                          std::fill(c.px.begin(), c.px.end(), px);  // ABGR: red, green, else blue
                        }});
  DrawList scene;
  DrawCmd a;
  a.sprite = spr;
  a.frame = 300;
  a.x = 100, a.y = 100;
  scene.cmds.push_back(a);
  DrawCmd b = a;
  b.frame = 599;
  b.x = 200;
  b.angle = 90;
  scene.cmds.push_back(b);
  FrameInfo f;
  f.background = 0;
  f.view = View{0, 0, 640, 480, 0};
  f.scene = &scene;
  ASSERT_NO_FATAL_FAILURE(frame(f));
  EXPECT_RGB(at(100, 100), 255, 0, 0);
  EXPECT_RGB(at(200, 100), 0, 255, 0);
}

// Additive particles add up where they overlap, whatever their shape and
// turn, and one half off the picture is simply cut.
TEST_F(HeadlessFrame, AdditiveParticlesSumWhereTheyOverlap) {
  open(640, 480);
  World w;
  int sys = w.particles.system_create(0);
  for (auto [shape, colour] : {std::pair{PS_SQUARE, c_red}, {PS_DISK, 65280}}) {
    int type = w.particles.type_create();
    ParticleType t = ParticleType::trail(shape, 1, colour, colour, colour);
    t.size_wiggle = 0;
    t.orient_relative = false;
    t.orient_min = t.orient_max = 30;
    w.particles.type(type) = t;
    w.particles.emit(sys, type, 300, 200, 1);
    w.particles.emit(sys, type, 2, 400, 1);
  }
  DrawList scene;
  DrawCmd ps;
  ps.type = DrawCmd::Particles;
  ps.system = sys;
  scene.cmds.push_back(ps);
  FrameInfo f;
  f.background = 0;
  f.view = View{0, 0, 640, 480, 0};
  f.scene = &scene;
  f.world = &w;
  ASSERT_NO_FATAL_FAILURE(frame(f));
  // Red plus green at the common centre.
  Rgb8 mid = at(300, 200);
  EXPECT_GT(mid.r, 200);
  EXPECT_GT(mid.g, 200);
  EXPECT_LT(mid.b, 30);
  EXPECT_GT(at(2, 400).g, 200);
  EXPECT_RGB(at(300, 300), 0, 0, 0);  // nothing far from them
}

// Over each background colour the options offer, a red trail particle
// stays red: additive light would wash it out on aqua and fuchsia.
TEST_F(HeadlessFrame, TrailKeepsItsColourOnEveryBackgroundOfTheOptions) {
  open(640, 480);
  for (Colour bg : {Colour{0}, Colour{16776960}, Colour{16711935}, Colour{4210752}, Colour{128}}) {
    SCOPED_TRACE(bg);
    World w;
    int sys = w.particles.system_create(0);
    int type = w.particles.type_create();
    ParticleType t = ParticleType::trail(PS_SQUARE, 1, c_red, c_red, c_red);
    t.size_wiggle = 0;
    t.orient_relative = false;
    w.particles.type(type) = t;
    w.particles.emit(sys, type, 300, 200, 1);
    DrawList scene;
    DrawCmd ps;
    ps.type = DrawCmd::Particles;
    ps.system = sys;
    scene.cmds.push_back(ps);
    FrameInfo f;
    f.background = bg;
    f.view = View{0, 0, 640, 480, 0};
    f.scene = &scene;
    f.world = &w;
    ASSERT_NO_FATAL_FAILURE(frame(f));
    Rgb8 mid = at(300, 200);
    EXPECT_GT(mid.r, 200);
    EXPECT_LT(mid.g, 80) << "not washed toward the background";
    EXPECT_LT(mid.b, 80) << "not washed toward the background";
    SDL_FreeSurface(img);
    img = nullptr;
  }
}

// Each font the game names is its own size, not the running-text fallback:
// a DejaVu line is about 1.16 times its point size.
TEST_F(HeadlessFrame, NamedFontsHaveTheirPointSizes) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu fonts";
  open(64, 64);
  struct Case {
    const char* font;
    double pt;
  } cases[] = {{"fnt_text", 15}, {"fnt_title", 22}, {"font4", 28},
               {"fnt_panel", 12}, {"fnt_dialogue", 14}, {"fnt_line", 14}};
  for (const Case& c : cases) {
    double ratio = p->text_height(c.font) / c.pt;
    EXPECT_GT(ratio, 1.1) << c.font;
    EXPECT_LT(ratio, 1.22) << c.font;
  }
}

TEST(Letterbox, KeepsTheViewAspect) {
  struct Case {
    double ow, oh, vw, vh, x, y, w, h;
  } cases[] = {
      {640, 480, 640, 480, 0, 0, 640, 480},
      {960, 720, 640, 480, 0, 0, 960, 720},
      {1000, 480, 640, 480, 180, 0, 640, 480},   // wide: bars left and right
      {640, 800, 640, 480, 0, 160, 640, 480},    // tall: bars above and below
      {480, 640, 480, 640, 0, 0, 480, 640},      // portrait view
      {0, 0, 640, 480, 0, 0, 0, 0},              // minimised window
  };
  for (const Case& c : cases) {
    Rect4 r = letterbox(c.ow, c.oh, c.vw, c.vh);
    EXPECT_DOUBLE_EQ(r.x, c.x) << c.ow << "x" << c.oh;
    EXPECT_DOUBLE_EQ(r.y, c.y) << c.ow << "x" << c.oh;
    EXPECT_DOUBLE_EQ(r.w, c.w) << c.ow << "x" << c.oh;
    EXPECT_DOUBLE_EQ(r.h, c.h) << c.ow << "x" << c.oh;
  }
}

TEST(BreakLines, HashesBreakAndWordsWrapAtTheWidth) {
  auto chars = [](const std::string& s) { return static_cast<double>(s.size()); };  // 1 per character
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    double width;
    V lines;
  } cases[] = {
      {"one line", -1, {"one line"}},
      {"Level#Two", -1, {"Level", "Two"}},
      {"a##b", -1, {"a", "", "b"}},
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"the quick brown fox", 9, {"the quick", "brown fox"}},
      {"the quick brown fox", 8, {"the", "quick", "brown", "fox"}},
      {"incomprehensibly long", 5, {"incomprehensibly", "long"}},  // a long word stands alone
      {"wrap me#and me too", 7, {"wrap me", "and me", "too"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(break_lines(c.text, c.width, chars), c.lines) << c.text << " @" << c.width;
}

TEST(Pacer, HoldsAFixedGridWithoutDriftOrCatchUpBursts) {
  Pacer p;
  const double fps = 50, period = 1.0 / fps;
  double now = 10.0;
  // Frames that take 5 ms: every wait lands on the grid, so after 1000
  // frames the clock is exactly 1000 periods on (no accumulated error).
  for (int i = 0; i < 1000; ++i) {
    now += 0.005;
    double w = p.wait(now, fps);
    EXPECT_GE(w, 0);
    now += w;
  }
  EXPECT_NEAR(now, 10.0 + 0.005 + 1000 * period, 1e-6);
  // One 1-second stall: the next frames are paced normally again rather
  // than run back to back to make up 50 frames.
  now += 1.0;
  EXPECT_EQ(p.wait(now, fps), 0);
  int zero_waits = 0;
  for (int i = 0; i < 10; ++i) {
    double w = p.wait(now, fps);
    zero_waits += w == 0;
    now += w;
  }
  EXPECT_LE(zero_waits, 1);
}

TEST(WavBytes, HeaderMatchesTheSamples) {
  std::vector<float> s(441, 0.5f);
  std::vector<uint8_t> b = wav_bytes(s);
  ASSERT_EQ(b.size(), 44u + 882u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(b[40] | (b[41] << 8), 882);
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  ASSERT_TRUE(SDL_LoadWAV_RW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1, &spec, &buf, &len));
  EXPECT_EQ(spec.freq, 44100);
  EXPECT_EQ(len, 882u);
  SDL_FreeWAV(buf);
}

}  // namespace
}  // namespace zt
