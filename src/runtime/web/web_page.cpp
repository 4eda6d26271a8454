#include "runtime/web/web_page.h"
#include <emscripten.h>
#include <string>
#include "runtime/files.h"

namespace zt::web {

namespace {

void saved(const std::string& path) {
  EM_ASM({ if (Module.zantrelSaved) Module.zantrelSaved(UTF8ToString($0)); }, path.c_str());
}

}  // namespace

void install_save_hook() { set_saved_hook(saved); }

void count_dropped_frames(long long frames) {
  EM_ASM({ Module.zantrelDropped = (Module.zantrelDropped || 0) + $0; }, static_cast<double>(frames));
}

void game_ended(int rc) {
  EM_ASM({ if (Module.zantrelEnded) Module.zantrelEnded($0); }, rc);
}

}  // namespace zt::web
