// Paints the files that ship beside the game from its own art code, at build
// time:
//   zantrel_paint icons DIR   DIR/hicolor/NxN/apps/zantrel.png, the desktop icons
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "art/icon.h"
#include "runtime/files.h"

namespace {

// Writes a canvas as a PNG through a temporary file renamed into place, so
// two builds painting the same file never leave half of one.
bool write_png(const zt::Canvas& cv, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::string tmp = path.string() + ".tmp" + std::to_string(getpid());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(cv.px.data()), cv.w, cv.h, 32, cv.w * 4,
                                                      SDL_PIXELFORMAT_ABGR8888);
  bool ok = s && IMG_SavePNG(s, tmp.c_str()) == 0;
  if (s) SDL_FreeSurface(s);
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    std::fprintf(stderr, "zantrel_paint: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

int paint_icons(const std::filesystem::path& dir) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string px = std::to_string(size) + "x" + std::to_string(size);
    if (!write_png(zt::art::paint_icon(size), dir / "hicolor" / px / "apps" / "zantrel.png")) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc == 3 ? argv[1] : "";
  if (what == "icons") return paint_icons(argv[2]);
  std::fprintf(stderr, "usage: zantrel_paint icons DIR\n");
  return 2;
}
