// What the world needs from the machine: a picture, sound, live input and a
// few system services. The SDL2 platform implements it for windowed and
// headless runs; NullPlatform serves pure simulation tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "runtime/draw.h"
#include "runtime/scene.h"

namespace zt {

class World;
struct InputState;

struct FrameInfo {
  Colour background = 0;
  View view;
  double gui_width = 0, gui_height = 0;  // 0: the window's size
  const DrawList* scene = nullptr;       // in depth order, scene coordinates
  const DrawList* overlay = nullptr;     // screen coordinates
  const World* world = nullptr;          // for particle systems
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Pumps the machine's events into `in`; false when the user closed the game.
  virtual bool poll(InputState& /*in*/, const View& /*view*/, double /*gui_w*/, double /*gui_h*/) {
    return true;
  }
  virtual void render(const FrameInfo& /*f*/) {}
  // Waits until the next frame is due at `fps` frames per second (windowed only).
  virtual void pace(double /*fps*/) {}
  virtual void sound_play(int /*sound*/, bool /*loop*/) {}
  // Plays a sound from `seconds` into it (a resumed game's sounds go on
  // where they were); a loop then goes on from its start.
  virtual void sound_play_from(int sound, bool loop, double /*seconds*/) { sound_play(sound, loop); }
  virtual void sound_stop(int /*sound*/) {}
  virtual void sound_stop_all() {}
  // Loudness of the music and of the effects, 0 to 1.
  virtual void set_volume(double /*music*/, double /*effects*/) {}
  virtual void set_fullscreen(bool /*on*/) {}
  virtual bool fullscreen() const { return false; }
  virtual bool open_url(const std::string& /*url*/) { return false; }
  virtual bool screenshot(const std::string& /*png_path*/) { return false; }
  // The last frame's pixels (0xAARRGGBB, w x h), for tools that measure the
  // picture; false where the platform keeps none.
  virtual bool frame_pixels(std::vector<uint32_t>& /*px*/, int& /*w*/, int& /*h*/) { return false; }
  virtual double text_width(const std::string& /*font*/, const std::string& text) {
    return 8.0 * static_cast<double>(text.size());
  }
  virtual double text_height(const std::string& /*font*/) { return 16; }
  virtual bool headless() const { return true; }
  // Files dropped on the window since the last call.
  virtual std::vector<std::string> take_dropped_files() { return {}; }
};

class NullPlatform : public Platform {};

}  // namespace zt
