#include "runtime/web/web_page.h"
#include <SDL.h>
#include <emscripten.h>
#include <algorithm>
#include <cstring>
#include <string>
#include "runtime/files.h"

extern "C" void zantrel_keep_audio_helpers();  // dist/web/zantrel-lib.js

namespace zt::web {

namespace {

void saved(const std::string& path) {
  EM_ASM({ if (Module.zantrelSaved) Module.zantrelSaved(UTF8ToString($0)); }, path.c_str());
}

}  // namespace

void install_save_hook() {
  zantrel_keep_audio_helpers();
  set_saved_hook(saved);
}

void count_dropped_frames(long long frames) {
  EM_ASM({ Module.zantrelDropped = (Module.zantrelDropped || 0) + $0; }, static_cast<double>(frames));
}

void game_ended(int rc) {
  EM_ASM({ if (Module.zantrelEnded) Module.zantrelEnded($0); }, rc);
}

}  // namespace zt::web

// Typing on a phone's keyboard arrives in the page's hidden text field, not
// as key events: the page hands each piece to the game as SDL's typed text.
extern "C" EMSCRIPTEN_KEEPALIVE void zantrel_type(const char* utf8) {
  // SDL's typed-text event holds up to 31 bytes; longer pieces go in parts
  // cut between characters.
  size_t n = std::strlen(utf8), at = 0;
  while (at < n) {
    size_t len = std::min<size_t>(n - at, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    while (len > 0 && at + len < n && (static_cast<unsigned char>(utf8[at + len]) & 0xC0) == 0x80) --len;
    if (len == 0) break;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, utf8 + at, len);
    e.text.text[len] = 0;
    SDL_PushEvent(&e);
    at += len;
  }
}

// A key of the phone's keyboard that types nothing (Backspace, Enter).
extern "C" EMSCRIPTEN_KEEPALIVE void zantrel_key(int sdl_keycode) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sdl_keycode;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}
