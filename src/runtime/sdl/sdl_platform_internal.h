// The SDL2 platform's own class, shared by the files that implement it, one
// job each: set-up and system (sdl_platform.cpp), events and pads
// (sdl_input.cpp), texture caches (sdl_textures.cpp), the accelerated path
// and the draw commands (sdl_draw.cpp), the software path (sdl_draw_soft.cpp)
// and particles (sdl_particles.cpp). Nothing outside these files includes it.
#pragma once
#include "runtime/sdl/pad_mappings.h"
#include "runtime/sdl/sdl_platform.h"
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include "runtime/assets.h"
#include "runtime/contrast.h"
#include "runtime/files.h"
#include "runtime/input.h"
#include "runtime/sdl/sdl_audio.h"
#include "runtime/sdl/sdl_text.h"
#include "runtime/sdl/soft_raster.h"
#include "runtime/sdl/sprite_sheets.h"
#include "runtime/world.h"

namespace zt::sdl_impl {

constexpr int kShapeTex = 64;  // particle shapes are painted at 64 x 64 (size 1)

inline SDL_Color sdl_colour(Colour c, double alpha) {
  double a = std::clamp(alpha, 0.0, 1.0);
  return SDL_Color{static_cast<Uint8>(colour_r(c)), static_cast<Uint8>(colour_g(c)),
                   static_cast<Uint8>(colour_b(c)), static_cast<Uint8>(a * 255 + 0.5)};
}

// A point transform: scene or overlay coordinates to render-target pixels.
struct Xf {
  double ox = 0, oy = 0, sx = 1, sy = 1;
  SDL_FPoint map(double x, double y) const {
    return SDL_FPoint{static_cast<float>(ox + x * sx), static_cast<float>(oy + y * sy)};
  }
};

inline soft::Tint tint_of(SDL_Color c) { return soft::Tint{c.r, c.g, c.b, c.a}; }

// Any surface as our rasteriser's image (empty when SDL cannot convert it).
soft::Image soft_image(SDL_Surface* s);

// White particle shapes with soft alpha, one texture per shape code.
void paint_shape(int shape, std::vector<uint32_t>& px, int n = kShapeTex);

// A particle shape `n` pixels across as an image (tiny ones are solid).
soft::Image painted_shape(int shape, int n);

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(SdlOptions o) : opt_(std::move(o)), fonts_(opt_.font_path) {}
  ~SdlPlatform() override;
  bool init(std::string& error);

  bool poll(InputState& in, const View& view, double gui_w, double gui_h) override;
  // Headless runs keep the frame and draw it only when a screenshot asks:
  // the same drawing, without paying for pixels nobody sees.
  void render(const FrameInfo& f) override {
    if (opt_.headless && !opt_.headless_draws_every_frame) {
      held_frame_ = f;
      have_held_frame_ = true;
      return;
    }
    render_now(f);
  }
  void render_now(const FrameInfo& f);
  void render_soft(const FrameInfo& f, int out_w, int out_h);
  void pace(double fps) override;
  void sound_play(int sound, bool loop) override { if (mixer_) mixer_->play(sound, loop); }
  void sound_play_from(int sound, bool loop, double seconds) override {
    if (mixer_) mixer_->play(sound, loop, seconds);
  }
  void sound_stop(int sound) override { if (mixer_) mixer_->stop(sound); }
  void sound_stop_all() override { if (mixer_) mixer_->stop_all(); }
  void set_volume(double music, double effects) override {
    if (mixer_) mixer_->set_volume(music, effects);
  }
  bool frame_pixels(std::vector<uint32_t>& px, int& w, int& h) override;
  void set_fullscreen(bool on) override;
  bool fullscreen() const override { return fullscreen_; }
  bool open_url(const std::string& url) override;
  bool screenshot(const std::string& png_path) override;
  double text_width(const std::string& font, const std::string& text) override;
  double text_height(const std::string& font) override { return fonts_.line_height(font); }
  bool headless() const override { return opt_.headless; }
  std::vector<std::string> take_dropped_files() override { return std::exchange(dropped_, {}); }
  std::string describe_drivers() const;

 private:
  struct SpriteTex {
    SDL_Texture* tex = nullptr;
    soft::Image img;  // drawing in software: the frames in our own rasteriser's form
    std::vector<soft::Cell> tight;  // per frame: the box around its visible pixels
    int fw = 0, fh = 0, frames = 1;
    int cols = 1, rows = 1;  // frames in rows of `cols`, so long strips fit the largest texture
    bool tried = false;
    SpriteSheets::Sheet* sheet = nullptr;  // in software: the painted frames (img and tight unused)
  };
  struct TextTex {
    SDL_Texture* tex = nullptr;
    soft::Image img, half;  // in software: the rendered line (made when first drawn large), its 1:1 copy
    int w = 0, h = 0;
    int64_t used = 0;
  };

  SpriteTex& sprite_tex(int index);
  void prepare_scene(const World& w);
  std::unique_ptr<SpriteSheets> sheets_;
  bool queued_scenes_ = false;  // the scene list's sprites are in the painters' queue
  std::vector<std::pair<bool, std::vector<int>>> scene_sprites_;  // per scene: its layout's sprites, once found
  std::string painted_scene_;
  TextTex* text_tex(const std::string& font, const std::string& line);
  SDL_Texture* ensure_target(SDL_Texture*& t, int& tw, int& th, int w, int h);
  void draw_list(const DrawList& list, const Xf& xf, const World* world);
  void draw_sprite(const DrawCmd& c, const Xf& xf);
  void draw_text(const DrawCmd& c, const Xf& xf);
  void draw_rect(const DrawCmd& c, const Xf& xf);
  void draw_line(double x1, double y1, double x2, double y2, double w, SDL_Color col, const Xf& xf);
  void draw_particles(const ParticleSystem& s, const Particles& types, const Xf& xf);
  void draw_virtual_keys(const World* w, const Xf& xf);
  void flush_geometry(SDL_Texture* tex, SDL_BlendMode mode);
  void trim_text_cache();
  Rect4 window_viewport(double view_w, double view_h) const;

  SdlOptions opt_;
  FontBank fonts_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* ren_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // headless target
  FrameInfo held_frame_;
  bool have_held_frame_ = false;
  SDL_Texture* scene_tex_ = nullptr;
  int scene_w_ = 0, scene_h_ = 0;
  SDL_Texture* frame_tex_ = nullptr;  // windowed: the whole picture, kept for screenshots
  int frame_w_ = 0, frame_h_ = 0;
  SDL_Texture* shape_tex_[PS_COUNT] = {};
  SDL_Texture* white_tex_ = nullptr;  // plain white, for lines
  std::unordered_map<int, SDL_Texture*> sized_shapes_;  // shape * 1024 + diameter
  SDL_Texture* sized_shape(int shape, int diameter);
  // Without a graphics card (headless, or a machine with none) everything is
  // drawn by our own rasteriser into `cur_`: SDL's software renderer turns
  // and blends too slowly for a busy frame.
  bool soft_ = false;
  std::string gpu_name_;  // the OpenGL renderer string of an accelerated renderer
  std::string why_soft_;  // why a window draws with our own rasteriser
  soft::Target cur_;
  soft::Image scene_img_;                 // the view, drawn before it is turned onto the frame
  std::vector<std::string> dropped_;  // files dropped on the window, not yet taken
  std::vector<uint32_t> frame_px_;        // windowed without a GPU: the frame, streamed to the window
  SDL_Texture* stream_tex_ = nullptr;
  int stream_w_ = 0, stream_h_ = 0;
  std::vector<soft::Image> shape_img_[PS_COUNT];  // particle shapes by diameter
  const soft::Image& shape_image(int shape, int n);
  std::vector<soft::Mask> shape_mask_[PS_COUNT];  // the same as masks, drawn on whole pixels
  const soft::Mask& shape_mask(int shape, int n);
  // Small turned shapes, ready-turned in steps of 6 degrees: drawn upright,
  // they cost a fraction of a turned draw, and a particle this small shows
  // no step.
  static constexpr int kTurnSteps = 60, kTurnedMax = 32;
  std::vector<soft::Mask> turned_mask_[PS_COUNT];  // diameter * kTurnSteps + step
  const soft::Mask& turned_shape(int shape, int n, int step);
  void draw_particles_soft(const ParticleSystem& s, const Particles& types, const Xf& xf);
  std::vector<SpriteTex> sprites_;
  SpriteTex no_sprite_;  // what an index of no sprite draws: nothing
  std::unordered_map<std::string, TextTex> text_cache_;
  size_t text_bytes_ = 0;  // pixels the software path keeps for cached lines
  std::vector<SDL_Vertex> verts_;
  std::vector<int> idx_;
  std::unique_ptr<Mixer> mixer_;
  // Each open controller, in the pad slot (0 to kMaxPads - 1) the game sees
  // it as; each keeps its own stick and trigger state so two pads never
  // fight over a direction.
  struct Pad {
    SDL_GameController* ctl = nullptr;
    SDL_JoystickID id = -1;
    int slot = 0;
    bool stick[STICK_DIRS] = {};  // the left stick's directions
    bool dpad[STICK_DIRS] = {};   // the d-pad, which counts as the stick too
    bool trigger[2] = {};
  };
  std::vector<Pad> pads_;
  PadMappings pad_mappings_;
  void open_pad(int device_index, InputState* in);
  void close_pad(SDL_JoystickID id, InputState& in);
  void pad_axis(Pad& p, int axis, double v, InputState& in);
  Pacer pacer_;
  bool fullscreen_ = false;
  bool touch_seen_ = false;
  int64_t frame_no_ = 0;
  double last_view_w_ = 640, last_view_h_ = 480;
  // Additive light washes to white over a bright background: this frame's
  // trails are then laid over it instead, so they keep their colours.
  bool trails_over_ = false;
};

}  // namespace zt::sdl_impl
