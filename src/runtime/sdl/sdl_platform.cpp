// The SDL2 platform. Drawing goes one of two ways from the same draw lists
// and the same placement rules: through a window's accelerated renderer, or,
// headless and on machines without a graphics card, through our own software
// rasteriser (soft_raster.h), so a headless screenshot shows what a player
// would see.
#include "runtime/sdl/sdl_platform_internal.h"

namespace zt {
namespace sdl_impl {

namespace {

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

}  // namespace

SdlPlatform::~SdlPlatform() {
  // Quitting: the window goes first, so the player sees the game end at
  // once; the painters stop, and the sound device (whose thread SDL waits
  // for a buffer's time) closes on a thread of its own meanwhile.
  if (window_) SDL_HideWindow(window_);
  if (sheets_) sheets_->stop();
  std::thread closing_sound;
#ifndef __EMSCRIPTEN__  // the page has no thread for it (and is never closed by the game)
  if (mixer_ && mixer_->active()) closing_sound = std::thread([m = std::move(mixer_)]() mutable { m.reset(); });
#endif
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
  if (closing_sound.joinable()) closing_sound.join();
  IMG_Quit();
  SDL_Quit();
  sheets_.reset();  // last: the painters, told to stop first, end meanwhile (they need no display)
}

bool SdlPlatform::init(std::string& error) {
  if (opt_.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  std::string why_no_display;
// Windows has one display driver, always there; in the page the canvas is the display.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  if (!opt_.headless && !SDL_getenv("SDL_VIDEODRIVER")) {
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
#endif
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
    // SDL_RENDER_DRIVER names a renderer on purpose: keep it.
    const bool asked = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
    if (!asked && !has_gpu_device()) {
      // No graphics device: OpenGL could only be Mesa's emulation, which our
      // rasteriser outdraws; not loading it keeps some 60 MB and 100 ms.
      why_soft_ = "no graphics device";
    } else {
      ren_ = SDL_CreateRenderer(window_, -1, flags);
      if (ren_) {
        gpu_name_ = gl_renderer_name(ren_);
        if (is_gpu_emulation(gpu_name_) && !asked) {
          // Mesa emulating a GPU on the processor: our own rasteriser draws
          // this game faster.
          SDL_DestroyRenderer(ren_);
          ren_ = nullptr;
          why_soft_ = "the GPU is " + gpu_name_ + ", an emulation in software";
        }
      } else {
        std::fprintf(stderr, "zantrel: no accelerated renderer (%s); drawing in software\n", SDL_GetError());
        why_soft_ = "no accelerated renderer";
      }
    }
    SDL_StartTextInput();
    if (!ren_) {
      // Our rasteriser draws straight into the window's own surface, shown
      // through X or Wayland with no renderer between.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (!SDL_GetWindowSurface(window_)) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
      }
    }
  }
  SDL_RendererInfo info;
  soft_ = !ren_ || (SDL_GetRendererInfo(ren_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE));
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
  {
    // A sprite replaced by a picture file is read from it, never painted.
    std::vector<bool> skip(all_sprites().size(), false);
    for (size_t i = 0; i < skip.size() && !opt_.override_dir.empty(); ++i)
      skip[i] = file_exists(opt_.override_dir + "/" + all_sprites()[i].name + ".png");
    int threads = opt_.paint_threads;
    if (threads < 0)
      threads = opt_.headless ? 0 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 3);
#ifdef __EMSCRIPTEN__
    threads = 0;  // the page has one thread: sprites are painted as they are first drawn
#endif
    sheets_ = std::make_unique<SpriteSheets>(soft_ ? SpriteSheets::Form::Soft : SpriteSheets::Form::Straight,
                                             threads, std::move(skip));
  }
  mixer_ = std::make_unique<Mixer>(!opt_.headless, opt_.override_dir);
  if (!opt_.headless) {
    // SDL's own mapping database is built in; a user's file adds to it.
    // Read as every outside file is: a regular file, within a size cap. SDL
    // is given only the mappings of the controllers plugged in.
    const std::string why = pad_mappings_.load(opt_.pad_mappings_file, SDL_GetPlatform());
    if (!why.empty()) std::fprintf(stderr, "zantrel: %s\n", why.c_str());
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
    const char* rname = ren_ && SDL_GetRendererInfo(ren_, &info) == 0 ? info.name : "none (the window's surface)";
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

bool SdlPlatform::frame_pixels(std::vector<uint32_t>& px, int& w, int& h) {
  if (!opt_.headless || !surface_) return false;
  if (have_held_frame_) {
    render_now(held_frame_);
    have_held_frame_ = false;
  }
  w = surface_->w, h = surface_->h;
  px.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch);
    std::copy(row, row + w, px.begin() + static_cast<ptrdiff_t>(y) * w);
  }
  return true;
}

bool SdlPlatform::screenshot(const std::string& png_path) {
  int w = 0, h = 0;
  if (opt_.headless && have_held_frame_) {
    render_now(held_frame_);
    have_held_frame_ = false;
  }
  if (soft_) {
    // The frame our rasteriser drew: the headless surface, the window's own
    // or the copy shown through a renderer.
    SDL_Surface* frame = surface_;
    bool owned = false;
    if (!opt_.headless && !ren_ && frame_px_.empty()) {
      frame = SDL_GetWindowSurface(window_);  // drawn straight into the window
      if (!frame || frame_no_ == 0) return false;
    } else if (!opt_.headless) {
      if (frame_px_.empty()) return false;
      frame = SDL_CreateRGBSurfaceWithFormatFrom(frame_px_.data(), stream_w_, stream_h_, 32, stream_w_ * 4,
                                                 SDL_PIXELFORMAT_ARGB8888);
      owned = true;
    }
    SDL_Surface* shot = frame ? SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    bool ok = shot && IMG_SavePNG(shot, png_path.c_str()) == 0;
    if (shot) SDL_FreeSurface(shot);
    if (frame && owned) SDL_FreeSurface(frame);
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

}  // namespace sdl_impl

using sdl_impl::SdlPlatform;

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
