// The SDL2 platform. Drawing goes one of two ways from the same draw lists
// and the same placement rules: through a window's accelerated renderer, or,
// headless and on machines without a graphics card, through our own software
// rasteriser (soft_raster.h), so a headless screenshot shows what a player
// would see.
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
#include "runtime/world.h"

namespace zt {

namespace {

constexpr int kShapeTex = 64;  // particle shapes are painted at 64 x 64 (size 1)

std::string no_display_message(const std::string& why) {
  return "no display to open a window on (" + why +
         "); to run without one, use --headless (for example: zantrel --headless --frames 300)";
}

// The OpenGL renderer string (GL_RENDERER) behind an SDL renderer, empty when
// it does not draw through OpenGL.
std::string gl_renderer_name(SDL_Renderer* ren) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(ren, &info) != 0 || !info.name) return "";
  if (std::string_view(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return "";
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* s = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
  return s ? reinterpret_cast<const char*>(s) : "";
}

SDL_Color sdl_colour(Colour c, double alpha) {
  double a = std::clamp(alpha, 0.0, 1.0);
  return SDL_Color{static_cast<Uint8>(colour_r(c)), static_cast<Uint8>(colour_g(c)),
                   static_cast<Uint8>(colour_b(c)), static_cast<Uint8>(a * 255 + 0.5)};
}

Key key_of(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>('a' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>('0' + (k - SDLK_0));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<Key>('1' + (k - SDLK_KP_1));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(K_F1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_KP_0: return K_0;
    case SDLK_LEFT: return K_LEFT;
    case SDLK_RIGHT: return K_RIGHT;
    case SDLK_UP: return K_UP;
    case SDLK_DOWN: return K_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return K_ENTER;
    case SDLK_ESCAPE: return K_ESCAPE;
    case SDLK_SPACE: return K_SPACE;
    case SDLK_BACKSPACE: return K_BACKSPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return K_SHIFT;
    default: return K_NONE;
  }
}

// A point transform: scene or overlay coordinates to render-target pixels.
struct Xf {
  double ox = 0, oy = 0, sx = 1, sy = 1;
  SDL_FPoint map(double x, double y) const {
    return SDL_FPoint{static_cast<float>(ox + x * sx), static_cast<float>(oy + y * sy)};
  }
};

soft::Tint tint_of(SDL_Color c) { return soft::Tint{c.r, c.g, c.b, c.a}; }

// Any surface as our rasteriser's image (empty when SDL cannot convert it).
soft::Image soft_image(SDL_Surface* s) {
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!c) return {};
  SDL_LockSurface(c);
  soft::Image img = soft::from_argb(static_cast<const uint32_t*>(c->pixels), c->w, c->h, c->pitch / 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return img;
}

// White particle shapes with soft alpha, one texture per shape code.
void paint_shape(int shape, std::vector<uint32_t>& px, int n = kShapeTex) {
  const double c = (n - 1) / 2.0;
  auto put = [&](int x, int y, double a) {
    a = std::clamp(a, 0.0, 1.0);
    uint32_t& d = px[static_cast<size_t>(y) * n + x];
    uint32_t old = d >> 24;
    uint32_t na = static_cast<uint32_t>(std::lround(a * 255));
    d = (std::max(old, na) << 24) | 0xFFFFFF;
  };
  auto hash = [](int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double dx = (x - c) / c, dy = (y - c) / c;
      double r = std::sqrt(dx * dx + dy * dy);
      double ang = std::atan2(dy, dx);
      double a = 0;
      switch (shape) {
        case PS_PIXEL: a = (std::fabs(dx) < 0.08 && std::fabs(dy) < 0.08) ? 1 : 0; break;
        case PS_DISK: a = r < 0.9 ? 1 : std::max(0.0, (1 - r) * 10); break;
        case PS_SQUARE: a = (std::fabs(dx) < 0.8 && std::fabs(dy) < 0.8) ? 1 : 0; break;
        case PS_LINE: a = (std::fabs(dy) < 0.08 ? 1 : std::max(0.0, 1 - (std::fabs(dy) - 0.08) * 12)) *
                          std::max(0.0, 1 - std::pow(std::fabs(dx), 6)); break;
        case PS_STAR: {
          double k = 0.35 + 0.6 * std::pow(std::fabs(std::cos(2.5 * ang)), 3);
          a = r < k ? 1 : std::max(0.0, 1 - (r - k) * 8);
          break;
        }
        case PS_CIRCLE: a = std::max(0.0, 1 - std::fabs(r - 0.8) * 10); break;
        case PS_RING: a = std::max(0.0, 1 - std::fabs(r - 0.7) * 5) * 0.9; break;
        case PS_SPHERE: a = r < 1 ? std::pow(1 - r * r, 0.35) : 0; break;
        case PS_FLARE: a = std::pow(std::max(0.0, 1 - r), 2.2) +
                           0.5 * std::max(0.0, 1 - std::fabs(dx) * 14) * std::max(0.0, 1 - std::fabs(dy)) +
                           0.5 * std::max(0.0, 1 - std::fabs(dy) * 14) * std::max(0.0, 1 - std::fabs(dx)); break;
        case PS_SPARK: a = std::max(0.0, 1 - std::fabs(dy) * 6 / std::max(0.15, 1 - std::fabs(dx))) *
                           std::max(0.0, 1 - std::fabs(dx)); break;
        case PS_EXPLOSION: a = std::max(0.0, 1 - r) * (0.6 + 0.4 * hash(x / 6, y / 6)); break;
        case PS_CLOUD: a = std::max(0.0, 1 - r) * (0.55 + 0.45 * hash(x / 10, y / 10)) * 0.8; break;
        case PS_SMOKE: a = std::pow(std::max(0.0, 1 - r), 1.5) * (0.5 + 0.5 * hash(x / 8, y / 8)) * 0.6; break;
        case PS_SNOW: {
          double arm = std::fabs(std::sin(3 * ang));
          a = (r < 0.9 && arm * r < 0.09) ? 1 - r * 0.5 : 0;
          if (r < 0.2) a = 1;
          break;
        }
        default: a = std::max(0.0, 1 - r); break;
      }
      if (a > 0) put(x, y, a);
    }
}

// A particle shape `n` pixels across as an image (tiny ones are solid).
soft::Image painted_shape(int shape, int n) {
  std::vector<uint32_t> px(static_cast<size_t>(n) * n, n > 2 ? 0x00FFFFFFu : 0xFFFFFFFFu);
  if (n > 2) paint_shape(shape, px, n);
  return soft::from_argb(px.data(), n, n, n);
}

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
  };
  struct TextTex {
    SDL_Texture* tex = nullptr;
    soft::Image img, half;  // in software: the rendered line (made when first drawn large), its 1:1 copy
    int w = 0, h = 0;
    int64_t used = 0;
  };

  SpriteTex& sprite_tex(int index);
  void prepare_scene(const World& w);
  std::string painted_scene_;
  bool catalogue_painted_ = false;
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

SdlPlatform::~SdlPlatform() {
  mixer_.reset();
  for (auto& [k, t] : text_cache_)
    if (t.tex) SDL_DestroyTexture(t.tex);
  for (auto& s : sprites_)
    if (s.tex) SDL_DestroyTexture(s.tex);
  for (auto* t : shape_tex_)
    if (t) SDL_DestroyTexture(t);
  if (white_tex_) SDL_DestroyTexture(white_tex_);
  if (stream_tex_) SDL_DestroyTexture(stream_tex_);
  for (auto& [k, t] : sized_shapes_) SDL_DestroyTexture(t);
  if (scene_tex_) SDL_DestroyTexture(scene_tex_);
  if (frame_tex_) SDL_DestroyTexture(frame_tex_);
  for (auto& p : pads_) SDL_GameControllerClose(p.ctl);
  if (ren_) SDL_DestroyRenderer(ren_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  IMG_Quit();
  SDL_Quit();
}

bool SdlPlatform::init(std::string& error) {
  if (opt_.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  std::string why_no_display;
#ifdef __EMSCRIPTEN__
  const bool pick_display = false;  // the page's canvas is the display
#else
  const bool pick_display = true;
#endif
  if (pick_display && !opt_.headless && !SDL_getenv("SDL_VIDEODRIVER")) {
    // Try only the display the session names: an X display without Wayland
    // (a dead DISPLAY then fails at once, with no Wayland probe printing its
    // own complaint), or a bare console's KMS when no display is named.
    const char* x = SDL_getenv("DISPLAY");
    const char* wl = SDL_getenv("WAYLAND_DISPLAY");
    if (!(wl && *wl)) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, x && *x ? "x11" : "kmsdrm");
      // SDL itself only says "x11 not available": name what was tried.
      why_no_display = x && *x ? std::string("cannot connect to the X display ") + x
                               : std::string("DISPLAY and WAYLAND_DISPLAY are not set, and the console has none");
    }
  }
  Uint32 sub = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (opt_.headless ? 0 : SDL_INIT_GAMECONTROLLER);
  if (SDL_Init(sub) != 0) {
    error = opt_.headless ? std::string("cannot start SDL: ") + SDL_GetError()
                          : no_display_message(why_no_display.empty() ? SDL_GetError() : why_no_display);
    SDL_Quit();  // lets go of what the failed start opened (its D-Bus connection)
    return false;
  }
  if (!opt_.headless) {
    // With no display SDL falls back on a driver that shows nothing; a game
    // running invisibly is worse than a clear refusal. Asking for such a
    // driver by name (SDL_VIDEODRIVER) is still allowed.
    const char* drv = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (drv && is_invisible_video_driver(drv) && !(asked && SDL_strcasecmp(asked, drv) == 0)) {
      error = no_display_message("SDL found only its " + std::string(drv) + " video driver");
      return false;
    }
  }
  IMG_Init(IMG_INIT_PNG);
  int w = std::max(16, opt_.window_width), h = std::max(16, opt_.window_height);
  if (opt_.headless) {
    // Our rasteriser draws straight into this surface; no SDL renderer.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
      error = std::string("cannot make a drawing surface: ") + SDL_GetError();
      return false;
    }
  } else {
    window_ = SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    if (opt_.icon_size > 0 && opt_.icon.size() == static_cast<size_t>(opt_.icon_size) * opt_.icon_size) {
      if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
              const_cast<uint32_t*>(opt_.icon.data()), opt_.icon_size, opt_.icon_size, 32, opt_.icon_size * 4,
              SDL_PIXELFORMAT_ABGR8888)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
      }
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (opt_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    ren_ = SDL_CreateRenderer(window_, -1, flags);
    if (ren_) {
      gpu_name_ = gl_renderer_name(ren_);
      // SDL_RENDER_DRIVER names a renderer on purpose: keep it.
      if (is_gpu_emulation(gpu_name_) && !SDL_getenv("SDL_RENDER_DRIVER")) {
        // Mesa emulating a GPU on the processor: our own rasteriser draws this
        // game faster, and the window is shown straight through X or Wayland.
        SDL_DestroyRenderer(ren_);
        ren_ = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ren_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        why_soft_ = "the GPU is " + gpu_name_ + ", an emulation in software";
        if (!ren_) {
          SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
          ren_ = SDL_CreateRenderer(window_, -1, flags);
          why_soft_.clear();
        }
      }
    } else {
      // No GPU: our rasteriser draws the picture, SDL only shows it.
      std::fprintf(stderr, "zantrel: no accelerated renderer (%s); drawing in software\n", SDL_GetError());
      why_soft_ = "no accelerated renderer";
      ren_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    SDL_StartTextInput();
    if (!ren_) {
      error = std::string("cannot create a renderer: ") + SDL_GetError();
      return false;
    }
  }
  SDL_RendererInfo info;
  soft_ = opt_.headless || (SDL_GetRendererInfo(ren_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE));
  std::vector<uint32_t> px(kShapeTex * kShapeTex);
  for (int s = 0; s < PS_COUNT && !soft_; ++s) {
    std::fill(px.begin(), px.end(), 0x00FFFFFFu);
    paint_shape(s, px);
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kShapeTex, kShapeTex, 32, kShapeTex * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (surf) {
      shape_tex_[s] = SDL_CreateTextureFromSurface(ren_, surf);
      SDL_FreeSurface(surf);
    }
  }
  if (!soft_) {
    std::vector<uint32_t> white(16, 0xFFFFFFFFu);
    if (SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(white.data(), 4, 4, 32, 16, SDL_PIXELFORMAT_ARGB8888)) {
      white_tex_ = SDL_CreateTextureFromSurface(ren_, surf);
      SDL_FreeSurface(surf);
    }
  }
  mixer_ = std::make_unique<Mixer>(!opt_.headless, opt_.override_dir);
  if (!opt_.headless) {
    // SDL's own mapping database is built in; a user's file adds to it.
    // Read as every outside file is: a regular file, within a size cap.
    std::optional<std::string> mappings;
    if (!opt_.pad_mappings_file.empty() && file_exists(opt_.pad_mappings_file))
      mappings = read_file(opt_.pad_mappings_file, 4u << 20);
    if (mappings && SDL_GameControllerAddMappingsFromRW(
                        SDL_RWFromConstMem(mappings->data(), static_cast<int>(mappings->size())), 1) < 0)
      std::fprintf(stderr, "zantrel: cannot read the controller mappings %s: %s\n", opt_.pad_mappings_file.c_str(),
                   SDL_GetError());
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open_pad(i, nullptr);
    if (pads_.empty())
      std::fprintf(stderr, "zantrel: no game controller connected; keyboard, mouse and touch work (controllers may be plugged in later)\n");
  }
  if (opt_.verbose) std::fprintf(stderr, "zantrel: %s\n", describe_drivers().c_str());
  return true;
}

std::string SdlPlatform::describe_drivers() const {
  const char* video = SDL_GetCurrentVideoDriver();
  std::string line = std::string("video driver ") + (video ? video : "none");
  if (opt_.headless) {
    line += ", no window: drawing with our own rasteriser";
  } else {
    SDL_RendererInfo info;
    const char* rname = ren_ && SDL_GetRendererInfo(ren_, &info) == 0 ? info.name : "none";
    line += std::string(", render driver ") + rname;
    if (soft_)
      line += ": drawing with our own rasteriser (" + (why_soft_.empty() ? std::string("software renderer") : why_soft_) + ")";
    else
      line += ", accelerated" + (gpu_name_.empty() ? std::string() : " (" + gpu_name_ + ")");
  }
  const char* audio = mixer_ && mixer_->active() ? SDL_GetCurrentAudioDriver() : nullptr;
  line += std::string(", audio driver ") + (audio ? audio : "none (silent)");
  return line;
}

Rect4 SdlPlatform::window_viewport(double view_w, double view_h) const {
  int ow = 0, oh = 0;
  if (window_) SDL_GetWindowSize(window_, &ow, &oh);
  else if (surface_) ow = surface_->w, oh = surface_->h;
  return letterbox(ow, oh, view_w, view_h);
}

// ---- Input -------------------------------------------------------------------

bool SdlPlatform::poll(InputState& in, const View& view, double, double) {
  if (view.width > 0 && view.height > 0) last_view_w_ = view.width, last_view_h_ = view.height;
  if (mixer_) mixer_->update();
  Rect4 vp = window_viewport(last_view_w_, last_view_h_);
  auto point = [&](double wx, double wy) {
    if (vp.w > 0 && vp.h > 0) {
      in.ptr_u = (wx - vp.x) / vp.w;
      in.ptr_v = (wy - vp.y) / vp.h;
    }
  };
  bool alive = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: alive = false; break;
      case SDL_DROPFILE:
        if (e.drop.file) dropped_.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
        break;
      case SDL_KEYDOWN: {
        SDL_Keycode k = e.key.keysym.sym;
        if (e.key.repeat) {
          // A held Backspace goes on deleting, as a held letter goes on
          // typing; it travels with the typed text, so a recording keeps it.
          if (k == SDLK_BACKSPACE) in.typed += kTypedBackspace;
          break;
        }
        bool alt_enter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
        if (alt_enter || k == SDLK_F11) {
          set_fullscreen(!fullscreen_);
          if (alt_enter) break;  // not an Enter for the game
        }
        in.key_down(key_of(k));
        break;
      }
      case SDL_KEYUP: in.key_let_go(key_of(e.key.keysym.sym)); break;
      case SDL_TEXTINPUT: in.typed += e.text.text; break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) point(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
        int b = e.button.button == SDL_BUTTON_LEFT ? MB_LEFT : e.button.button == SDL_BUTTON_RIGHT ? MB_RIGHT : -1;
        point(e.button.x, e.button.y);
        if (b < 0) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) in.mouse_down(b);
        else in.mouse_let_go(b);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        touch_seen_ = true;
        int ww = 0, wh = 0;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        point(e.tfinger.x * ww, e.tfinger.y * wh);
        if (e.type == SDL_FINGERDOWN) {
          in.mouse_down(MB_LEFT);
          in.touch_pressed = true;
        }
        if (e.type == SDL_FINGERUP) in.mouse_let_go(MB_LEFT);
        break;
      }
#ifdef __EMSCRIPTEN__
      // The page's tab or app went out of sight.
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN) in.hidden = true;
        break;
#endif
      case SDL_CONTROLLERDEVICEADDED: open_pad(e.cdevice.which, &in); break;
      case SDL_CONTROLLERDEVICEREMOVED: close_pad(e.cdevice.which, in); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.cbutton.which; });
        if (it == pads_.end()) break;
        int n = pad_button_number(e.cbutton.button);
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (n > 0) down ? in.pad_down(n, it->slot) : in.pad_up(n, it->slot);
        // The d-pad also counts as the stick (menus step and the carrying
        // block steers by either).
        const int dir = n == PB_DPAD_LEFT ? STICK_LEFT : n == PB_DPAD_RIGHT ? STICK_RIGHT
                        : n == PB_DPAD_UP ? STICK_UP : n == PB_DPAD_DOWN ? STICK_DOWN : -1;
        if (dir >= 0) {
          it->dpad[dir] = down;
          in.stick_dir(dir, it->dpad[dir] || it->stick[dir], it->slot);
        }
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.caxis.which; });
        if (it != pads_.end()) pad_axis(*it, e.caxis.axis, e.caxis.value / 32767.0, in);
        break;
      }
      default: break;
    }
  }
  return alive;
}

void SdlPlatform::open_pad(int device_index, InputState* in) {
  if (!SDL_IsGameController(device_index)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (const Pad& p : pads_)
    if (p.id == id) return;  // the start-up scan already opened it
  int slot = -1;
  for (int s = 0; s < kMaxPads && slot < 0; ++s)
    if (std::none_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.slot == s; })) slot = s;
  if (slot < 0) return;  // more pads than the game reads
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) return;
  Pad p;
  p.ctl = c;
  p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  p.slot = slot;
  pads_.push_back(p);
  if (in) in->pad_gone(slot);  // a fresh pad starts with nothing held
}

void SdlPlatform::close_pad(SDL_JoystickID id, InputState& in) {
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].id == id) {
      // Whatever the pad held is let go: a pad pulled out mid-jump or
      // mid-rewind leaves nothing stuck, and the game runs on.
      in.pad_gone(pads_[i].slot);
      SDL_GameControllerClose(pads_[i].ctl);
      pads_.erase(pads_.begin() + static_cast<long>(i));
      return;
    }
}

void SdlPlatform::pad_axis(Pad& p, int axis, double v, InputState& in) {
  // Hysteresis so a stick or trigger resting near the threshold does not
  // chatter.
  auto past = [](bool was, double value) { return was ? value > 0.3 : value > 0.55; };
  auto set_dir = [&](int dir, bool on) {
    if (on == p.stick[dir]) return;
    p.stick[dir] = on;
    in.stick_dir(dir, on || p.dpad[dir], p.slot);
  };
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      set_dir(STICK_LEFT, past(p.stick[STICK_LEFT], -v));
      set_dir(STICK_RIGHT, past(p.stick[STICK_RIGHT], v));
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:  // y grows downward
      set_dir(STICK_UP, past(p.stick[STICK_UP], -v));
      set_dir(STICK_DOWN, past(p.stick[STICK_DOWN], v));
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
      const int t = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
      const bool on = past(p.trigger[t], v);
      if (on == p.trigger[t]) break;
      p.trigger[t] = on;
      on ? in.pad_down(t == 0 ? PB_LT : PB_RT, p.slot) : in.pad_up(t == 0 ? PB_LT : PB_RT, p.slot);
      break;
    }
    default: break;
  }
}

// ---- Window and system ---------------------------------------------------------

void SdlPlatform::set_fullscreen(bool on) {
  fullscreen_ = on;
  if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlPlatform::open_url(const std::string& url) {
  // Headless runs (tests, servers) never start a browser.
  if (opt_.headless) return false;
  return SDL_OpenURL(url.c_str()) == 0;
}

// Waits for the next frame with the OS (a sleep of microsecond precision),
// waking a little early and spinning only for the last fraction of a
// millisecond, so a window at its frame rate leaves the core idle.
void SdlPlatform::pace(double fps) {
  if (opt_.headless) return;
  auto seconds = [] {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  };
  constexpr double kSpin = 0.0004;  // what the OS's wake-up may be late by
  const double now = seconds();
  const double until = now + pacer_.wait(now, fps);
  for (double left = until - now; left > kSpin; left = until - seconds())
    std::this_thread::sleep_for(std::chrono::duration<double>(left - kSpin));
  while (seconds() < until) {
  }
}

double SdlPlatform::text_width(const std::string& font, const std::string& text) {
  double w = 0;
  for (const std::string& line : break_lines(text, -1, nullptr)) w = std::max(w, fonts_.width(font, line));
  return w;
}

bool SdlPlatform::screenshot(const std::string& png_path) {
  int w = 0, h = 0;
  if (opt_.headless && have_held_frame_) {
    render_now(held_frame_);
    have_held_frame_ = false;
  }
  if (soft_) {
    // The frame our rasteriser drew: the headless surface or the streamed copy.
    SDL_Surface* frame = surface_;
    if (!opt_.headless) {
      if (frame_px_.empty()) return false;
      frame = SDL_CreateRGBSurfaceWithFormatFrom(frame_px_.data(), stream_w_, stream_h_, 32, stream_w_ * 4,
                                                 SDL_PIXELFORMAT_ARGB8888);
    }
    SDL_Surface* shot = frame ? SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    bool ok = shot && IMG_SavePNG(shot, png_path.c_str()) == 0;
    if (shot) SDL_FreeSurface(shot);
    if (frame && frame != surface_) SDL_FreeSurface(frame);
    return ok;
  }
  {
    if (!frame_tex_) return false;
    SDL_SetRenderTarget(ren_, frame_tex_);
    w = frame_w_, h = frame_h_;
  }
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  bool ok = shot && SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0 &&
            IMG_SavePNG(shot, png_path.c_str()) == 0;
  if (shot) SDL_FreeSurface(shot);
  SDL_SetRenderTarget(ren_, nullptr);
  return ok;
}

// ---- Assets ----------------------------------------------------------------------

SdlPlatform::SpriteTex& SdlPlatform::sprite_tex(int index) {
  // An index that names no sprite (a layout or snapshot may set any number)
  // has nothing to paint: the table grows only to the catalogue's size.
  if (!sprite_def(index)) {
    no_sprite_ = SpriteTex{};
    no_sprite_.tried = true;
    return no_sprite_;
  }
  if (index >= static_cast<int>(sprites_.size())) sprites_.resize(static_cast<size_t>(index) + 1);
  SpriteTex& t = sprites_[static_cast<size_t>(index)];
  if (t.tried) return t;
  t.tried = true;
  const SpriteDef* d = sprite_def(index);
  if (!d) return t;
  t.frames = std::max(1, d->frames);
  t.fw = std::max(1, d->width);
  t.fh = std::max(1, d->height);
  SDL_Surface* strip = nullptr;
  if (!opt_.override_dir.empty()) {
    std::string path = opt_.override_dir + "/" + d->name + ".png";
    if (file_exists(path)) {
      // A picture of one frame, or of all frames side by side.
      if (SDL_Surface* img = IMG_Load(path.c_str())) {
        strip = img;
        t.fw = img->w % t.frames == 0 ? img->w / t.frames : img->w;
        if (img->w % t.frames != 0) t.frames = 1;
        t.fh = img->h;
        t.cols = t.frames;
      } else {
        std::fprintf(stderr, "zantrel: cannot read %s (%s); using our painted sprite\n", path.c_str(), IMG_GetError());
      }
    }
  }
  if (!strip) {
    // A sprite of many frames (a 1500-frame timer) would make a strip wider
    // than renderers allow: its frames wrap into rows.
    t.cols = std::clamp(4096 / t.fw, 1, t.frames);
    t.rows = (t.frames + t.cols - 1) / t.cols;
    strip = SDL_CreateRGBSurfaceWithFormat(0, t.fw * t.cols, t.fh * t.rows, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!strip) return t;
    for (int f = 0; f < t.frames; ++f) {
      Canvas cv(t.fw, t.fh);
      if (d->painter) {
        d->painter(cv, f);
      } else {
        // Nothing painted this sprite: a soft outlined box keeps it visible.
        for (int y = 0; y < t.fh; ++y)
          for (int x = 0; x < t.fw; ++x) {
            int e = std::min(std::min(x, t.fw - 1 - x), std::min(y, t.fh - 1 - y));
            uint32_t a = e == 0 ? 255 : e == 1 ? 120 : 40;
            cv.set(x, y, (a << 24) | 0xFFC080);
          }
      }
      SDL_LockSurface(strip);
      int fx = (f % t.cols) * t.fw, fy = (f / t.cols) * t.fh;
      for (int y = 0; y < t.fh; ++y)
        std::copy_n(cv.px.begin() + static_cast<long>(y) * t.fw, t.fw,
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(strip->pixels) + (fy + y) * strip->pitch) + fx);
      SDL_UnlockSurface(strip);
    }
  }
  if (soft_) {
    // Frames stacked one under another, so each frame's pixels lie together
    // in memory: a turned draw walks a frame in every direction.
    soft::Image sheet = soft_image(strip);
    SDL_FreeSurface(strip);
    if (sheet.px.empty()) return t;
    soft::Image& img = t.img;
    img.w = t.fw;
    img.h = t.fh * t.frames;
    img.px.assign(static_cast<size_t>(img.w) * img.h, 0);
    for (int f = 0; f < t.frames; ++f) {
      int fx = (f % t.cols) * t.fw, fy = (f / t.cols) * t.fh;
      for (int y = 0; y < t.fh && fy + y < sheet.h; ++y)
        std::copy_n(sheet.px.begin() + static_cast<long>(fy + y) * sheet.w + fx, std::min(t.fw, sheet.w - fx),
                    img.px.begin() + static_cast<long>(f * t.fh + y) * img.w);
    }
    soft::index_rows(img);
    t.cols = 1;
    t.rows = t.frames;
    // A glow leaves wide clear margins; draws skip them, turned ones above all.
    t.tight.resize(static_cast<size_t>(t.frames));
    for (int f = 0; f < t.frames; ++f) {
      int x0 = t.fw, x1 = 0, y0 = t.fh, y1 = 0;
      for (int y = 0; y < t.fh; ++y) {
        uint32_t r = img.rows[static_cast<size_t>(f * t.fh + y)];
        int a = static_cast<int>(r & 0xFFFF), b = static_cast<int>(r >> 16);
        if (a >= b) continue;
        x0 = std::min(x0, a), x1 = std::max(x1, b), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
      }
      t.tight[static_cast<size_t>(f)] = x0 < x1 ? soft::Cell{x0, y0, x1 - x0, y1 - y0} : soft::Cell{0, 0, 0, 0};
    }
    return t;
  }
  t.tex = SDL_CreateTextureFromSurface(ren_, strip);
  if (!t.tex) std::fprintf(stderr, "zantrel: cannot make a texture for %s (%s)\n", d->name.c_str(), SDL_GetError());
  else SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(strip);
  return t;
}

SdlPlatform::TextTex* SdlPlatform::text_tex(const std::string& font, const std::string& line) {
  std::string key = font;
  key += '\x1f';
  key += line;
  auto it = text_cache_.find(key);
  if (it != text_cache_.end()) {
    it->second.used = frame_no_;
    return &it->second;
  }
  SDL_Surface* s = fonts_.render(font, line);
  if (!s) return nullptr;
  TextTex t;
  t.w = s->w;
  t.h = s->h;
  t.used = frame_no_;
  if (soft_) {
    // Only the 1:1 copy is kept; the full size is made again if the line is
    // ever drawn large.
    t.half = soft::half_size(soft_image(s));
    SDL_FreeSurface(s);
    if (t.half.px.empty()) return nullptr;
    text_bytes_ += t.half.px.size() * 4;
    return &text_cache_.emplace(std::move(key), std::move(t)).first->second;
  }
  t.tex = SDL_CreateTextureFromSurface(ren_, s);
  SDL_FreeSurface(s);
  if (!t.tex) return nullptr;
  SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  return &text_cache_.emplace(std::move(key), std::move(t)).first->second;
}

void SdlPlatform::trim_text_cache() {
  // Lines not drawn for a few seconds go; steady text stays cached. In
  // software the pixels live in main memory: past a budget, every line not
  // drawn this frame goes too.
  constexpr size_t kSoftTextBudget = 8u << 20;
  if (text_cache_.size() < 400 && text_bytes_ <= kSoftTextBudget) return;
  for (int pass = 0; pass < 2; ++pass) {
    int64_t keep = pass == 0 ? 120 : 0;
    for (auto it = text_cache_.begin(); it != text_cache_.end();) {
      if (frame_no_ - it->second.used > keep) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        text_bytes_ -= (it->second.img.px.size() + it->second.half.px.size()) * 4;
        it = text_cache_.erase(it);
      } else {
        ++it;
      }
    }
    if (text_bytes_ <= kSoftTextBudget) break;
  }
}

SDL_Texture* SdlPlatform::ensure_target(SDL_Texture*& t, int& tw, int& th, int w, int h) {
  if (t && tw == w && th == h) return t;
  if (t) SDL_DestroyTexture(t);
  t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  tw = w;
  th = h;
  return t;
}

// ---- Drawing -----------------------------------------------------------------------

// Paints, when a scene begins, the sprite of every entity in it, so that its
// later frames do not stop to paint one the first time it comes into view.
// A headless run that draws every frame (a benchmark, a soak) paints the
// whole catalogue once at its first frame: it also covers what is drawn by
// name or made later.
void SdlPlatform::prepare_scene(const World& w) {
  for (const Entity* e : w.entities())
    if (e->alive && e->sprite >= 0) sprite_tex(e->sprite);
  if (!opt_.headless || !opt_.headless_draws_every_frame || catalogue_painted_) return;
  catalogue_painted_ = true;
  for (size_t i = 0; i < all_sprites().size(); ++i) sprite_tex(static_cast<int>(i));
}

void SdlPlatform::render_now(const FrameInfo& f) {
  ++frame_no_;
  if (f.world && (f.world->scene_frame == 0 || f.world->scene_name() != painted_scene_)) {
    painted_scene_ = f.world->scene_name();
    prepare_scene(*f.world);
  }
  trails_over_ = bright_background(f.background);
  const View& v = f.view;
  double vw = v.width > 0 ? v.width : 640, vh = v.height > 0 ? v.height : 480;
  last_view_w_ = vw;
  last_view_h_ = vh;
  int out_w = 0, out_h = 0;
  if (opt_.headless) out_w = surface_->w, out_h = surface_->h;
  else SDL_GetRendererOutputSize(ren_, &out_w, &out_h);
  if (out_w <= 0 || out_h <= 0) return;
  if (soft_) {
    render_soft(f, out_w, out_h);
    trim_text_cache();
    return;
  }

  // 1. The scene into a view-sized texture, cleared to the background.
  int sw = std::clamp(static_cast<int>(std::lround(vw)), 1, 4096);
  int sh = std::clamp(static_cast<int>(std::lround(vh)), 1, 4096);
  SDL_Texture* scene = ensure_target(scene_tex_, scene_w_, scene_h_, sw, sh);
  if (scene) {
    SDL_SetRenderTarget(ren_, scene);
    SDL_Color bg = sdl_colour(f.background, 1);
    SDL_SetRenderDrawColor(ren_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(ren_);
    Xf xf{-v.x * sw / vw, -v.y * sh / vh, sw / vw, sh / vh};
    if (f.scene) draw_list(*f.scene, xf, f.world);
  }

  // 2. The picture: bars, the turned view, then the overlay on top.
  SDL_Texture* frame = nullptr;
  if (!opt_.headless) frame = ensure_target(frame_tex_, frame_w_, frame_h_, out_w, out_h);
  SDL_SetRenderTarget(ren_, frame);
  SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
  SDL_RenderClear(ren_);
  Rect4 vp = letterbox(out_w, out_h, vw, vh);
  if (scene) {
    SDL_FRect dst{static_cast<float>(vp.x), static_cast<float>(vp.y), static_cast<float>(vp.w), static_cast<float>(vp.h)};
    SDL_SetTextureBlendMode(scene, SDL_BLENDMODE_NONE);
    if (v.angle != 0) {
      SDL_RenderCopyExF(ren_, scene, nullptr, &dst, -v.angle, nullptr, SDL_FLIP_NONE);
    } else {
      SDL_RenderCopyF(ren_, scene, nullptr, &dst);
    }
  }
  double gw = f.gui_width > 0 ? f.gui_width : vw, gh = f.gui_height > 0 ? f.gui_height : vh;
  SDL_Rect clip{static_cast<int>(std::lround(vp.x)), static_cast<int>(std::lround(vp.y)),
                static_cast<int>(std::lround(vp.w)), static_cast<int>(std::lround(vp.h))};
  SDL_RenderSetClipRect(ren_, &clip);
  Xf oxf{vp.x, vp.y, vp.w / gw, vp.h / gh};
  if (f.overlay) draw_list(*f.overlay, oxf, f.world);
  if (touch_seen_) draw_virtual_keys(f.world, oxf);
  SDL_RenderSetClipRect(ren_, nullptr);

  if (frame) {
    SDL_SetRenderTarget(ren_, nullptr);
    SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(ren_, frame, nullptr, nullptr);
  }
  SDL_RenderPresent(ren_);
  trim_text_cache();
}

// The same picture as the GPU path, drawn by our rasteriser: the view into
// its own image, turned onto the frame, the overlay on top, clipped to the
// letterboxed view.
void SdlPlatform::render_soft(const FrameInfo& f, int out_w, int out_h) {
  const View& v = f.view;
  double vw = last_view_w_, vh = last_view_h_;
  int sw = std::clamp(static_cast<int>(std::lround(vw)), 1, 4096);
  int sh = std::clamp(static_cast<int>(std::lround(vh)), 1, 4096);
  const uint32_t bg = static_cast<uint32_t>(colour_r(f.background) << 16 | colour_g(f.background) << 8 | colour_b(f.background));
  Xf sxf{-v.x * sw / vw, -v.y * sh / vh, sw / vw, sh / vh};

  soft::Target frame;
  if (opt_.headless) {
    frame = soft::Target(static_cast<uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4);
  } else {
    if (stream_w_ != out_w || stream_h_ != out_h || !stream_tex_) {
      if (stream_tex_) SDL_DestroyTexture(stream_tex_);
      stream_tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, out_w, out_h);
      stream_w_ = out_w, stream_h_ = out_h;
      frame_px_.assign(static_cast<size_t>(out_w) * out_h, 0);
    }
    frame = soft::Target(frame_px_.data(), out_w, out_h, out_w);
  }
  Rect4 vp = letterbox(out_w, out_h, vw, vh);
  cur_ = frame;
  if (vp.x > 0 || vp.y > 0 || v.angle != 0) soft::clear(cur_, 0);  // the bars, and the corners a turned view leaves
  if (v.angle == 0 && vp.w == sw && vp.h == sh && vp.x == std::floor(vp.x) && vp.y == std::floor(vp.y)) {
    // Upright at its own size (the usual case): the scene is drawn straight
    // into its place on the frame, saving a full copy.
    cur_.clip(static_cast<int>(vp.x), static_cast<int>(vp.y), sw, sh);
    soft::clear(cur_, bg);
    sxf.ox += vp.x, sxf.oy += vp.y;
    if (f.scene) draw_list(*f.scene, sxf, f.world);
  } else {
    if (scene_img_.w != sw || scene_img_.h != sh)
      scene_img_ = soft::Image{sw, sh, std::vector<uint32_t>(static_cast<size_t>(sw) * sh), {}};
    cur_ = soft::Target(scene_img_.px.data(), sw, sh, sw);
    soft::clear(cur_, bg);
    if (f.scene) draw_list(*f.scene, sxf, f.world);
    cur_ = frame;
    // The scene scaled to the letterbox and turned about the view's centre.
    double kx = vp.w / sw, ky = vp.h / sh;
    soft::Affine m = soft::turn_scale(kx, ky, v.angle);
    soft::pin(m, sw / 2.0, sh / 2.0, vp.x + vp.w / 2, vp.y + vp.h / 2);
    // Scaled or turned, the view is mixed between texels as a graphics card
    // would; a plain shift copies.
    if (v.angle != 0 || kx != 1 || ky != 1) soft::copy_smooth(cur_, scene_img_, m);
    else soft::draw_image(cur_, scene_img_, soft::Cell{0, 0, sw, sh}, m, soft::Tint{}, soft::Blend::Copy);
  }
  cur_ = frame;

  double gw = f.gui_width > 0 ? f.gui_width : vw, gh = f.gui_height > 0 ? f.gui_height : vh;
  cur_.clip(static_cast<int>(std::lround(vp.x)), static_cast<int>(std::lround(vp.y)), static_cast<int>(std::lround(vp.w)),
            static_cast<int>(std::lround(vp.h)));
  Xf oxf{vp.x, vp.y, vp.w / gw, vp.h / gh};
  if (f.overlay) draw_list(*f.overlay, oxf, f.world);
  if (touch_seen_) draw_virtual_keys(f.world, oxf);
  cur_.unclip();

  if (!opt_.headless && stream_tex_) {
    SDL_UpdateTexture(stream_tex_, nullptr, frame_px_.data(), out_w * 4);
    SDL_RenderClear(ren_);
    SDL_RenderCopy(ren_, stream_tex_, nullptr, nullptr);
    SDL_RenderPresent(ren_);
  }
}

void SdlPlatform::draw_list(const DrawList& list, const Xf& xf, const World* world) {
  for (const DrawCmd& c : list.cmds) {
    switch (c.type) {
      case DrawCmd::Sprite: draw_sprite(c, xf); break;
      case DrawCmd::Text: draw_text(c, xf); break;
      case DrawCmd::Rect: draw_rect(c, xf); break;
      case DrawCmd::Line: draw_line(c.x, c.y, c.x2, c.y2, c.width, sdl_colour(c.colour, c.alpha), xf); break;
      case DrawCmd::Particles:
        if (world)
          if (const ParticleSystem* s = world->particles.system(c.system)) draw_particles(*s, world->particles, xf);
        break;
    }
  }
}

void SdlPlatform::draw_sprite(const DrawCmd& c, const Xf& xf) {
  const SpriteDef* d = sprite_def(c.sprite);
  if (!d || c.alpha <= 0 || c.scale_x == 0 || c.scale_y == 0) return;
  SpriteTex& t = sprite_tex(c.sprite);
  if (!t.tex && t.img.px.empty()) return;
  int n = t.frames;
  // Any frame number, even a huge or broken one, picks a real frame.
  double fl = std::isfinite(c.frame) ? std::fmod(std::floor(c.frame), static_cast<double>(n)) : 0;
  int fi = static_cast<int>(fl);
  if (fi < 0) fi += n;
  int cell_x = fi % t.cols, cell_y = fi / t.cols;
  SDL_Rect src{cell_x * t.fw, cell_y * t.fh, t.fw, t.fh};
  // An override picture may differ in size; its origin scales with it.
  double ox = d->origin_x * t.fw / std::max(1, d->width), oy = d->origin_y * t.fh / std::max(1, d->height);
  double ax = std::fabs(c.scale_x) * xf.sx, ay = std::fabs(c.scale_y) * xf.sy;
  bool fx = c.scale_x < 0, fy = c.scale_y < 0;
  double px = fx ? t.fw - ox : ox, py = fy ? t.fh - oy : oy;  // origin within the drawn image
  SDL_FPoint at = xf.map(c.x, c.y);
  SDL_Color col = sdl_colour(c.colour, c.alpha);
  if (soft_) {
    // Texel (u, v) of the frame: about the origin, scaled (a negative scale
    // mirrors), turned, at the position.
    soft::Cell box{0, 0, src.w, src.h};
    if (static_cast<size_t>(fi) < t.tight.size()) box = t.tight[static_cast<size_t>(fi)];
    if (box.w <= 0) return;  // a clear frame
    soft::Affine m = soft::turn_scale(c.scale_x * xf.sx, c.scale_y * xf.sy, c.angle);
    soft::pin(m, ox - box.x, oy - box.y, at.x, at.y);  // the origin, within the visible box
    soft::draw_image(cur_, t.img, soft::Cell{src.x + box.x, src.y + box.y, box.w, box.h}, m, tint_of(col),
                     c.additive ? soft::Blend::Add : soft::Blend::Alpha);
    return;
  }
  SDL_FRect dst{static_cast<float>(at.x - px * ax), static_cast<float>(at.y - py * ay), static_cast<float>(t.fw * ax),
                static_cast<float>(t.fh * ay)};
  SDL_SetTextureColorMod(t.tex, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t.tex, col.a);
  SDL_SetTextureBlendMode(t.tex, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  if (c.angle == 0 && !fx && !fy) {
    SDL_RenderCopyF(ren_, t.tex, &src, &dst);
  } else {
    // One textured quad turned about the origin.
    double ca = std::cos(deg2rad(c.angle)), sa = -std::sin(deg2rad(c.angle));
    float u0 = static_cast<float>(cell_x) / t.cols, u1 = static_cast<float>(cell_x + 1) / t.cols;
    float v0 = static_cast<float>(cell_y) / t.rows, v1 = static_cast<float>(cell_y + 1) / t.rows;
    if (fx) std::swap(u0, u1);
    if (fy) std::swap(v0, v1);
    const double qx[4] = {-px * ax, (t.fw - px) * ax, (t.fw - px) * ax, -px * ax};
    const double qy[4] = {-py * ay, -py * ay, (t.fh - py) * ay, (t.fh - py) * ay};
    const float qu[4] = {u0, u1, u1, u0}, qv[4] = {v0, v0, v1, v1};
    SDL_Vertex v[4];
    SDL_SetTextureColorMod(t.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.tex, 255);
    for (int i = 0; i < 4; ++i)
      v[i] = SDL_Vertex{{static_cast<float>(at.x + qx[i] * ca - qy[i] * sa), static_cast<float>(at.y + qx[i] * sa + qy[i] * ca)},
                        col, {qu[i], qv[i]}};
    const int ix[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(ren_, t.tex, v, 4, ix, 6);
  }
}

void SdlPlatform::draw_text(const DrawCmd& c, const Xf& xf) {
  if (c.text.empty() || c.alpha <= 0) return;
  const std::string& font = c.font;
  auto measure = [&](const std::string& s) { return fonts_.width(font, s); };
  std::vector<std::string> lines = break_lines(c.text, c.width, measure);
  double lh = fonts_.line_height(font);
  double sep = c.sep > 0 ? c.sep : lh;
  double total = sep * static_cast<double>(lines.size() - 1) + lh;
  double top = c.valign == VAlign::Top ? 0 : c.valign == VAlign::Middle ? -total / 2 : -total;
  double sx = c.scale_x * xf.sx, sy = c.scale_y * xf.sy;
  SDL_FPoint at = xf.map(c.x, c.y);
  SDL_Color col = sdl_colour(c.colour, c.alpha);
  constexpr double k = FontBank::kOversample;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    TextTex* t = text_tex(font, lines[i]);
    if (!t) continue;
    double w = t->w / k, h = t->h / k;
    double lw = measure(lines[i]);
    double left = c.halign == HAlign::Left ? 0 : c.halign == HAlign::Centre ? -lw / 2 : -lw;
    double dy = top + sep * static_cast<double>(i);
    if (soft_) {
      // Lines are rendered at twice their size: drawn at about 1:1 or
      // smaller, the half-size copy keeps the glyphs smooth.
      bool half = std::fabs(sx) < 1.5 && std::fabs(sy) < 1.5;
      if (!half && t->img.px.empty()) {
        if (SDL_Surface* full = fonts_.render(font, lines[i])) {
          t->img = soft_image(full);
          SDL_FreeSurface(full);
          text_bytes_ += t->img.px.size() * 4;
        }
        if (t->img.px.empty()) continue;
      }
      const soft::Image& img = half ? t->half : t->img;
      double kx = sx * (half ? 1 : 1 / k), ky = sy * (half ? 1 : 1 / k);
      if (kx == 0 || ky == 0) continue;
      // The line turns about the anchor, which sits at (-left, -dy) from its corner.
      soft::Affine m = soft::turn_scale(kx, ky, c.angle);
      soft::pin(m, -left * sx / kx, -dy * sy / ky, at.x, at.y);
      soft::draw_image(cur_, img, soft::Cell{0, 0, img.w, img.h}, m, tint_of(col), soft::Blend::Alpha);
      continue;
    }
    SDL_FRect dst{static_cast<float>(at.x + left * sx), static_cast<float>(at.y + dy * sy), static_cast<float>(w * sx),
                  static_cast<float>(h * sy)};
    SDL_SetTextureColorMod(t->tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(t->tex, col.a);
    if (c.angle == 0) {
      SDL_RenderCopyF(ren_, t->tex, nullptr, &dst);
    } else {
      // Every line turns about the text's anchor point.
      SDL_FPoint centre{static_cast<float>(-left * sx), static_cast<float>(-dy * sy)};
      SDL_RenderCopyExF(ren_, t->tex, nullptr, &dst, -c.angle, &centre, SDL_FLIP_NONE);
    }
  }
}

void SdlPlatform::draw_rect(const DrawCmd& c, const Xf& xf) {
  SDL_Color col = sdl_colour(c.colour, c.alpha);
  if (col.a == 0) return;
  SDL_FPoint a = xf.map(std::min(c.x, c.x2), std::min(c.y, c.y2));
  SDL_FPoint b = xf.map(std::max(c.x, c.x2) + 1, std::max(c.y, c.y2) + 1);
  if (soft_) {
    soft::Tint tint = tint_of(col);
    if (!c.outline) {
      soft::fill_rect(cur_, a.x, a.y, b.x, b.y, tint);
      return;
    }
    double tx = std::max(1.0, xf.sx), ty = std::max(1.0, xf.sy);
    soft::fill_rect(cur_, a.x, a.y, b.x, a.y + ty, tint);
    soft::fill_rect(cur_, a.x, b.y - ty, b.x, b.y, tint);
    soft::fill_rect(cur_, a.x, a.y + ty, a.x + tx, b.y - ty, tint);
    soft::fill_rect(cur_, b.x - tx, a.y + ty, b.x, b.y - ty, tint);
    return;
  }
  SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(ren_, col.r, col.g, col.b, col.a);
  if (!c.outline) {
    SDL_FRect r{a.x, a.y, b.x - a.x, b.y - a.y};
    SDL_RenderFillRectF(ren_, &r);
    return;
  }
  float tx = static_cast<float>(std::max(1.0, xf.sx)), ty = static_cast<float>(std::max(1.0, xf.sy));
  SDL_FRect edges[4] = {{a.x, a.y, b.x - a.x, ty},
                        {a.x, b.y - ty, b.x - a.x, ty},
                        {a.x, a.y + ty, tx, b.y - a.y - 2 * ty},
                        {b.x - tx, a.y + ty, tx, b.y - a.y - 2 * ty}};
  SDL_RenderFillRectsF(ren_, edges, 4);
}

void SdlPlatform::draw_line(double x1, double y1, double x2, double y2, double w, SDL_Color col, const Xf& xf) {
  if (col.a == 0) return;
  SDL_FPoint a = xf.map(x1, y1), b = xf.map(x2, y2);
  double len = std::hypot(b.x - a.x, b.y - a.y);
  double th = std::max(1.0, std::max(w, 1.0) * (xf.sx + xf.sy) / 2);
  if (soft_) {
    soft::Tint tint = tint_of(col);
    if (len < 1e-6) {
      soft::fill_rect(cur_, a.x - th / 2, a.y - th / 2, a.x + th / 2, a.y + th / 2, tint);
      return;
    }
    // A len x th box along the line, centred on it.
    double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    soft::fill_quad(cur_, len, th, soft::Affine{a.x + uy * th / 2, a.y - ux * th / 2, ux, uy, -uy, ux}, tint);
    return;
  }
  if (len < 1e-6) {
    SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(ren_, col.r, col.g, col.b, col.a);
    SDL_FRect r{static_cast<float>(a.x - th / 2), static_cast<float>(a.y - th / 2), static_cast<float>(th),
                static_cast<float>(th)};
    SDL_RenderFillRectF(ren_, &r);
    return;
  }
  float nx = static_cast<float>(-(b.y - a.y) / len * th / 2), ny = static_cast<float>((b.x - a.x) / len * th / 2);
  // A quad textured from a plain white texture, so it blends as every other
  // draw does.
  SDL_FPoint uv{0.5f, 0.5f};
  SDL_Vertex v[4] = {{{a.x + nx, a.y + ny}, col, uv},
                     {{b.x + nx, b.y + ny}, col, uv},
                     {{b.x - nx, b.y - ny}, col, uv},
                     {{a.x - nx, a.y - ny}, col, uv}};
  const int ix[6] = {0, 1, 2, 0, 2, 3};
  if (white_tex_) SDL_SetTextureBlendMode(white_tex_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(ren_, white_tex_, v, 4, ix, 6);
}

void SdlPlatform::flush_geometry(SDL_Texture* tex, SDL_BlendMode mode) {
  if (verts_.empty()) return;
  if (tex) SDL_SetTextureBlendMode(tex, mode);
  SDL_RenderGeometry(ren_, tex, verts_.data(), static_cast<int>(verts_.size()), idx_.data(), static_cast<int>(idx_.size()));
  verts_.clear();
  idx_.clear();
}

namespace {
Colour lerp_colour(Colour a, Colour b, double t) {
  auto l = [&](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };  // never below 0
  return make_colour(l(colour_r(a), colour_r(b)), l(colour_g(a), colour_g(b)), l(colour_b(a), colour_b(b)));
}

// sin(2 pi phase) within 0.002, for the size wiggle of thousands of particles
// a frame (a look, not the simulation).
double wiggle_sin(double phase) {
  double x = phase - std::floor(phase);
  double sign = x < 0.5 ? 1 : -1;
  double y = x < 0.5 ? x : x - 0.5;
  double k = y * (0.5 - y);
  return sign * 64 * k / (5 - 16 * k);
}

// How one particle looks now: colour and opacity fade through three stops
// over its life, its size wiggles about its value. False when it shows nothing.
struct ParticleLook {
  SDL_Color colour;
  double hw, hh;  // half width and height on the target
};
bool particle_look(const Particle& p, const ParticleType& t, int shape, const Xf& xf, ParticleLook& out) {
  double life = std::max(1, p.life);
  double u = std::clamp(static_cast<double>(p.age) / life, 0.0, 1.0);
  double seg = u < 0.5 ? u * 2 : (u - 0.5) * 2;
  Colour col = u < 0.5 ? lerp_colour(t.colour[0], t.colour[1], seg) : lerp_colour(t.colour[1], t.colour[2], seg);
  double alpha = u < 0.5 ? t.alpha[0] + (t.alpha[1] - t.alpha[0]) * seg : t.alpha[1] + (t.alpha[2] - t.alpha[1]) * seg;
  out.colour = sdl_colour(col, alpha);
  if (out.colour.a == 0) return false;
  double size = p.size + t.size_wiggle * 0.15 * wiggle_sin(p.wiggle_phase);
  if (size <= 0) return false;
  out.hw = kShapeTex * size * t.scale_x / 2 * xf.sx;
  out.hh = kShapeTex * size * t.scale_y / 2 * xf.sy;
  if (shape == PS_PIXEL) out.hw = std::max(out.hw, 0.5), out.hh = std::max(out.hh, 0.5);
  return true;
}
}  // namespace

void SdlPlatform::draw_particles(const ParticleSystem& s, const Particles& types, const Xf& xf) {
  if (soft_) {
    draw_particles_soft(s, types, xf);
    return;
  }
  SDL_Texture* cur = nullptr;
  SDL_BlendMode mode = SDL_BLENDMODE_ADD;
  for (const Particle& p : s.particles) {
    if (p.type < 0 || p.type >= static_cast<int>(types.types_.size())) continue;
    const ParticleType& t = types.types_[static_cast<size_t>(p.type)];
    int shape = std::clamp(t.shape, 0, PS_COUNT - 1);
    SDL_Texture* tex = shape_tex_[shape];
    if (!tex) continue;
    SDL_BlendMode m = t.additive && !trails_over_ ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (tex != cur || m != mode) {
      flush_geometry(cur, mode);
      cur = tex;
      mode = m;
    }
    ParticleLook look;
    if (!particle_look(p, t, shape, xf, look)) continue;
    const SDL_Color sc = look.colour;
    const double hw = look.hw, hh = look.hh;
    // Round shapes look the same at any turn: a ready-sized copy is far
    // cheaper than a textured quad, above all in software.
    bool round = shape != PS_SQUARE && shape != PS_LINE && shape != PS_STAR && shape != PS_SPARK;
    if (round && std::fabs(hw - hh) < 0.5 && hw < 128) {
      int d = std::max(1, static_cast<int>(std::lround(hw * 2)));
      if (SDL_Texture* st = sized_shape(shape, d)) {
        flush_geometry(cur, mode);
        SDL_FPoint c0 = xf.map(p.x, p.y);
        SDL_Rect dst{static_cast<int>(std::lround(c0.x - d / 2.0)), static_cast<int>(std::lround(c0.y - d / 2.0)), d, d};
        SDL_SetTextureColorMod(st, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(st, sc.a);
        SDL_SetTextureBlendMode(st, m);
        SDL_RenderCopy(ren_, st, nullptr, &dst);
        continue;
      }
    }
    double ang = t.orient_relative ? p.orient + p.dir : p.orient;
    double ca = std::cos(deg2rad(ang)), sa = -std::sin(deg2rad(ang));  // y grows downward
    SDL_FPoint at = xf.map(p.x, p.y);
    const double cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
    const float tu[4] = {0, 1, 1, 0}, tv[4] = {0, 0, 1, 1};
    int base = static_cast<int>(verts_.size());
    for (int i = 0; i < 4; ++i)
      verts_.push_back(SDL_Vertex{{static_cast<float>(at.x + cx[i] * ca - cy[i] * sa),
                                   static_cast<float>(at.y + cx[i] * sa + cy[i] * ca)},
                                  sc,
                                  {tu[i], tv[i]}});
    for (int i : {0, 1, 2, 0, 2, 3}) idx_.push_back(base + i);
  }
  flush_geometry(cur, mode);
}

const soft::Image& SdlPlatform::shape_image(int shape, int n) {
  std::vector<soft::Image>& sizes = shape_img_[shape];
  if (sizes.size() <= static_cast<size_t>(n)) sizes.resize(static_cast<size_t>(n) + 1);
  soft::Image& img = sizes[static_cast<size_t>(n)];
  if (img.px.empty()) img = painted_shape(shape, n);
  return img;
}

const soft::Mask& SdlPlatform::shape_mask(int shape, int n) {
  std::vector<soft::Mask>& sizes = shape_mask_[shape];
  if (sizes.size() <= static_cast<size_t>(n)) sizes.resize(static_cast<size_t>(n) + 1);
  soft::Mask& m = sizes[static_cast<size_t>(n)];
  if (m.a.empty()) m = soft::mask_of(painted_shape(shape, n));  // only turned draws keep the image
  return m;
}

const soft::Mask& SdlPlatform::turned_shape(int shape, int n, int step) {
  // Turns that look the same share one mask: a square every 90 degrees, a
  // line or spark every 180, a five-armed star every 72.
  int period = shape == PS_SQUARE ? 15 : shape == PS_LINE || shape == PS_SPARK ? 30 : shape == PS_STAR ? 12 : kTurnSteps;
  step %= period;
  std::vector<soft::Mask>& all = turned_mask_[shape];
  size_t key = static_cast<size_t>(n) * kTurnSteps + static_cast<size_t>(step);
  if (all.size() <= key) all.resize(static_cast<size_t>(kTurnedMax + 1) * kTurnSteps);
  soft::Mask& m = all[key];
  if (m.a.empty()) m = soft::turned(shape_mask(shape, n), step * 360.0 / kTurnSteps);
  return m;
}

void SdlPlatform::draw_particles_soft(const ParticleSystem& s, const Particles& types, const Xf& xf) {
  for (const Particle& p : s.particles) {
    if (p.type < 0 || p.type >= static_cast<int>(types.types_.size())) continue;
    const ParticleType& t = types.types_[static_cast<size_t>(p.type)];
    int shape = std::clamp(t.shape, 0, PS_COUNT - 1);
    ParticleLook look;
    if (!particle_look(p, t, shape, xf, look)) continue;
    const soft::Tint tint = tint_of(look.colour);
    const soft::Blend blend = t.additive && !trails_over_ ? soft::Blend::Add : soft::Blend::Alpha;
    const double hw = look.hw, hh = look.hh;
    SDL_FPoint c0 = xf.map(p.x, p.y);
    bool round = shape != PS_SQUARE && shape != PS_LINE && shape != PS_STAR && shape != PS_SPARK;
    if (round && std::fabs(hw - hh) < 0.5) {
      // Round shapes look the same at any turn: a ready-sized copy, placed on
      // whole pixels.
      int d = std::clamp(static_cast<int>(std::lround(hw * 2)), 1, 512);
      soft::draw_mask(cur_, shape_mask(shape, d), static_cast<int>(std::lround(c0.x - d / 2.0)),
                      static_cast<int>(std::lround(c0.y - d / 2.0)), tint, blend);
      continue;
    }
    // Turned shapes: the shape painted at about its drawn size, turned about
    // its centre.
    double ang = t.orient_relative ? p.orient + p.dir : p.orient;
    if (!std::isfinite(ang)) ang = 0;
    int n = std::clamp(static_cast<int>(std::ceil(std::max(hw, hh) * 2)), 1, kShapeTex);
    if (n <= kTurnedMax && std::fabs(hw - hh) < 0.5) {
      // Within a few degrees of its turn: too small for the step to show.
      int step = static_cast<int>(std::lround(std::fmod(ang, 360.0) / 360.0 * kTurnSteps)) % kTurnSteps;
      if (step < 0) step += kTurnSteps;
      const soft::Mask& mk = turned_shape(shape, n, step);
      soft::draw_mask(cur_, mk, static_cast<int>(std::lround(c0.x - mk.w / 2.0)), static_cast<int>(std::lround(c0.y - mk.h / 2.0)),
                      tint, blend);
      continue;
    }
    soft::Affine m = soft::turn_scale(2 * hw / n, 2 * hh / n, ang);
    soft::pin(m, n / 2.0, n / 2.0, c0.x, c0.y);
    soft::draw_image(cur_, shape_image(shape, n), soft::Cell{0, 0, n, n}, m, tint, blend);
  }
}

SDL_Texture* SdlPlatform::sized_shape(int shape, int d) {
  int key = shape * 1024 + d;
  auto it = sized_shapes_.find(key);
  if (it != sized_shapes_.end()) return it->second;
  std::vector<uint32_t> px(static_cast<size_t>(d) * d, 0x00FFFFFFu);
  if (d <= 2) std::fill(px.begin(), px.end(), 0xFFFFFFFFu);
  else paint_shape(shape, px, d);
  SDL_Texture* tex = nullptr;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), d, d, 32, d * 4, SDL_PIXELFORMAT_ARGB8888)) {
    tex = SDL_CreateTextureFromSurface(ren_, s);
    SDL_FreeSurface(s);
  }
  sized_shapes_[key] = tex;
  return tex;
}

void SdlPlatform::draw_virtual_keys(const World* w, const Xf& xf) {
  if (!w) return;
  for (const VirtualKey& k : w->virtual_keys) {
    DrawCmd box;
    box.type = DrawCmd::Rect;
    box.x = k.x;
    box.y = k.y;
    box.x2 = k.x + k.w - 1;
    box.y2 = k.y + k.h - 1;
    box.colour = c_white;
    box.alpha = 0.18;
    draw_rect(box, xf);
    box.outline = true;
    box.alpha = 0.6;
    draw_rect(box, xf);
    DrawCmd label;
    label.type = DrawCmd::Text;
    label.x = k.x + k.w / 2;
    label.y = k.y + k.h / 2;
    label.text = key_name(k.key);
    label.font = "fnt_text";
    label.halign = HAlign::Centre;
    label.valign = VAlign::Middle;
    label.width = -1;
    label.alpha = 0.8;
    draw_text(label, xf);
  }
}

}  // namespace

bool is_gpu_emulation(std::string_view gl_renderer) {
  std::string low(gl_renderer);
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
    if (low.find(soft) != std::string::npos) return true;
  return false;
}

bool is_invisible_video_driver(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy";
}

std::unique_ptr<Platform> make_sdl_platform(const SdlOptions& opts, std::string& error) {
  auto p = std::make_unique<SdlPlatform>(opts);
  if (!p->init(error)) return nullptr;
  return p;
}

}  // namespace zt
