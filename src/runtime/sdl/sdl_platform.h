// The SDL2 platform: window (or a software surface when headless), renderer,
// fonts, mixer, keyboard, mouse, touch and game controllers.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "runtime/platform.h"

namespace zt {

struct SdlOptions {
  bool headless = false;
  int window_width = 960, window_height = 720;
  std::string title = "Zantrel";
  std::string font_path;     // a TrueType file used for every font instead of DejaVu
  std::string override_dir;  // PNG / WAV files named after sprites and sounds replace ours
  bool vsync = true;
  // A user's own controller mappings (SDL's gamecontrollerdb.txt format),
  // added to those SDL ships with, when the file exists.
  std::string pad_mappings_file;
  // Headless runs draw a frame only when a screenshot asks for it; a
  // benchmark that means to time the drawing sets this.
  bool headless_draws_every_frame = false;
  // Threads painting the sprite catalogue ahead of need: -1 lets the
  // platform choose (a window: one fewer than the cores, 1 to 3; headless:
  // none, everything painted when first drawn).
  int paint_threads = -1;
  bool verbose = false;  // one line on standard error: the video, render and audio drivers in use
  // The window's icon: icon_size x icon_size pixels, 0xAABBGGRR (a Canvas's form).
  std::vector<uint32_t> icon;
  int icon_size = 0;
};

// nullptr and a one-line `error` when SDL cannot start.
std::unique_ptr<Platform> make_sdl_platform(const SdlOptions& opts, std::string& error);

// ---- Pieces of the platform with no SDL state, shared with tools and tests ----

// Whether an OpenGL renderer string names a GPU emulated on the processor
// (Mesa's llvmpipe or softpipe): there our own rasteriser draws faster.
bool is_gpu_emulation(std::string_view gl_renderer);
// Whether the machine has a graphics device an OpenGL driver could use: a
// DRM render node (dev_dir/dri/renderD*) or NVIDIA's dev_dir/nvidia0.
// Without one Mesa can only emulate a GPU on the processor, so the game
// draws with its own rasteriser without loading OpenGL to find that out.
bool has_gpu_device(const std::string& dev_dir = "/dev");
// Whether SDL's video driver shows nothing on screen (its fallbacks when no
// display answers).
bool is_invisible_video_driver(std::string_view driver);

// Where a view of aspect view_w:view_h lands inside an out_w x out_h window,
// centred, as large as fits, with bars on the two other sides.
struct Rect4 {
  double x = 0, y = 0, w = 0, h = 0;
};
Rect4 letterbox(double out_w, double out_h, double view_w, double view_h);

// Splits text into the lines to draw: '#' and '\n' break lines; with
// width > 0 words wrap at spaces so no line is wider than `width` unless one
// word alone is.
std::vector<std::string> break_lines(const std::string& text, double width,
                                     const std::function<double(const std::string&)>& measure);

// Fixed-step pacing: returns the seconds to wait before the frame due after
// `now`. Frames keep a steady grid (no drift); after a stall longer than a few
// frames the grid restarts from `now` instead of rushing to catch up.
class Pacer {
 public:
  double wait(double now, double fps);

 private:
  double next_ = -1;
};

// Mono float samples (44100 Hz) as a 16-bit PCM WAV file image.
std::vector<uint8_t> wav_bytes(const std::vector<float>& samples, int rate = 44100);

// Game-controller buttons as the game numbers them (PadButton in
// runtime/input.h): Start 1, east 2, south 3, north 4, west 5, ...; 0 for a
// button the game does not read.
int pad_button_number(int sdl_controller_button);

}  // namespace zt
