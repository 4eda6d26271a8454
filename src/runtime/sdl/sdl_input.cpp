// Keyboard, mouse, touch, dropped files and game controllers, as the game's
// InputState.
#include "runtime/sdl/sdl_platform_internal.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace zt::sdl_impl {

namespace {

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

}  // namespace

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
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          in.window_resized = true;
          vp = window_viewport(last_view_w_, last_view_h_);  // later motion maps into the new size
        }
#ifdef __EMSCRIPTEN__
        // The page's tab or app went out of sight (SDL also says "hidden" as
        // it makes the window, while the page is in view: asked again).
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN && EM_ASM_INT({ return document.hidden ? 1 : 0; }))
          in.hidden = true;
#endif
        break;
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
      case SDL_CONTROLLERDEVICEADDED: open_pad(e.cdevice.which, &in); break;
      // A joystick SDL knows no mapping of may have one in the player's file.
      case SDL_JOYDEVICEADDED: open_pad(e.jdevice.which, &in); break;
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
  // The player's own mapping of this controller, if the file has one: it
  // may make a joystick SDL does not know a game controller.
  char guid[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device_index), guid, sizeof guid);
  if (const std::string* m = pad_mappings_.find(guid))
    if (SDL_GameControllerAddMapping(m->c_str()) < 0)
      std::fprintf(stderr, "zantrel: the controller mapping for %s in %s is not used: %s\n", guid,
                   opt_.pad_mappings_file.c_str(), SDL_GetError());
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

}  // namespace zt::sdl_impl
