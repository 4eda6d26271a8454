// Paints the files that ship beside the game from its own art code, at build
// time:
//   zantrel_paint icons DIR        DIR/hicolor/NxN/apps/zantrel.png, the desktop icons
//   zantrel_paint ico FILE         FILE, the Windows icon: every size Explorer and the taskbar ask for
//   zantrel_paint tiled TSJ DIR    what Tiled shows of the game, from the kinds tileset TSJ:
//                                  DIR/kinds.tsj (TSJ with every kind added), DIR/images/*.png
//                                  (a picture of every kind, the wall tiles of every level's
//                                  theme), DIR/objecttypes.xml (every kind's fields)
//   zantrel_paint tiled-ids TSJ    adds the kinds TSJ lacks to it (run by hand after adding a
//                                  kind, so the layouts that place it by its tile keep its id)
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include "art/icon.h"
#include "art/tiled.h"
#include "editor/level_kinds.h"
#include "runtime/scene.h"
#include "state/game.h"
#include "runtime/files.h"
#include "state/level_look.h"
#include "state/subsystems.h"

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

// A Windows .ico of the icon at the sizes Explorer, the taskbar and the
// title bar use. Each image is a 32-bit DIB (rows bottom-up, BGRA, then the
// all-clear AND mask the format wants; the alpha channel does the masking),
// which every Windows version reads at every size.
int paint_ico(const std::filesystem::path& file) {
  const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
  const int count = static_cast<int>(std::size(sizes));
  std::string dir, images;
  auto put16 = [](std::string& o, unsigned v) { o.push_back(char(v & 0xff)), o.push_back(char(v >> 8 & 0xff)); };
  auto put32 = [&](std::string& o, uint32_t v) { put16(o, v & 0xffff), put16(o, v >> 16); };
  std::string head;
  put16(head, 0), put16(head, 1), put16(head, static_cast<unsigned>(count));  // reserved, type icon, count
  uint32_t offset = 6 + 16 * count;
  for (int size : sizes) {
    const zt::Canvas cv = zt::art::paint_icon(size);
    const uint32_t mask_row = static_cast<uint32_t>((size + 31) / 32 * 4);
    std::string img;
    put32(img, 40), put32(img, size), put32(img, 2u * size);  // BITMAPINFOHEADER: height counts the mask
    put16(img, 1), put16(img, 32), put32(img, 0);             // one plane, 32 bits, BI_RGB
    put32(img, static_cast<uint32_t>(size * size * 4) + mask_row * size);
    put32(img, 0), put32(img, 0), put32(img, 0), put32(img, 0);
    for (int y = size - 1; y >= 0; --y)
      for (int x = 0; x < size; ++x) {
        const uint32_t c = cv.px[static_cast<size_t>(y) * size + x];  // 0xAABBGGRR
        img.push_back(char(c >> 16 & 0xff)), img.push_back(char(c >> 8 & 0xff));
        img.push_back(char(c & 0xff)), img.push_back(char(c >> 24));
      }
    img.append(static_cast<size_t>(mask_row) * size, '\0');
    dir.push_back(char(size >= 256 ? 0 : size)), dir.push_back(char(size >= 256 ? 0 : size));  // 0 means 256
    dir.push_back(0), dir.push_back(0);  // no palette, reserved
    put16(dir, 1), put16(dir, 32), put32(dir, static_cast<uint32_t>(img.size())), put32(dir, offset);
    offset += static_cast<uint32_t>(img.size());
    images += img;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (zt::write_file_atomic(file.string(), head + dir + images)) return 0;
  std::fprintf(stderr, "zantrel_paint: cannot write %s\n", file.string().c_str());
  return 1;
}

bool write_text(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (zt::write_file_atomic(path.string(), text)) return true;
  std::fprintf(stderr, "zantrel_paint: cannot write %s\n", path.string().c_str());
  return false;
}

std::optional<nlohmann::ordered_json> read_tileset(const std::filesystem::path& tsj) {
  std::string why;
  auto text = zt::read_file(tsj.string(), 16u << 20, &why);
  auto j = text ? nlohmann::ordered_json::parse(*text, nullptr, false) : nlohmann::ordered_json();
  if (!j.is_object()) {
    std::fprintf(stderr, "zantrel_paint: cannot read the kinds tileset %s%s%s\n", tsj.string().c_str(),
                 why.empty() ? "" : ": ", why.c_str());
    return std::nullopt;
  }
  return j;
}

int paint_tiled(const std::filesystem::path& tsj, const std::filesystem::path& dir) {
  auto previous = read_tileset(tsj);
  if (!previous) return 1;
  const auto tileset = zt::art::kinds_tileset(*previous);
  if (!write_text(dir / "kinds.tsj", tileset.dump(1) + "\n")) return 1;
  // A level's palette: the kinds the shipped levels place and a stored
  // level-creator level plays as, without the menus' buttons and panels.
  std::set<std::string> level_kinds;
  for (const std::string& scene : zt::scene_order()) {
    if (scene.rfind("level_", 0) != 0) continue;
    std::string err;
    auto def = zt::load_tiled_scene(zt::asset_dir() + "/scenes/" + scene + ".tmj", err);
    if (!def) {
      std::fprintf(stderr, "zantrel_paint: %s\n", err.c_str());
      return 1;
    }
    for (const zt::Placed& p : def->layout) level_kinds.insert(p.kind);
  }
  for (const zt::editor::MarkerRole& r : zt::editor::kMarkerRoles) level_kinds.insert(r.stored);
  if (!write_text(dir / "level_kinds.tsj", zt::art::level_kinds_tileset(tileset, level_kinds).dump(1) + "\n"))
    return 1;
  for (const auto& t : tileset["tiles"]) {
    const zt::KindInfo* k = zt::Kinds::get().find(t["type"].get<std::string>());
    if (k && !write_png(zt::art::paint_kind_picture(*k), dir / t["image"].get<std::string>())) return 1;
  }
  int count = 0, frames = 0;
  const zt::LevelLook* looks = zt::all_level_looks(count);
  for (int i = 0; i < count; ++i) {
    const std::string theme = looks[i].theme;
    if (!write_png(zt::art::paint_wall_tiles(theme, frames), dir / "images" / ("walls_" + theme + ".png"))) return 1;
  }
  if (!write_png(zt::art::paint_wall_tiles("", frames), dir / "images" / "walls.png")) return 1;
  if (!write_text(dir / "objecttypes.xml", zt::art::object_types_xml())) return 1;
  return 0;
}

int add_tile_ids(const std::filesystem::path& tsj) {
  auto previous = read_tileset(tsj);
  if (!previous) return 1;
  const auto tileset = zt::art::kinds_tileset(*previous);
  if (!write_text(tsj, tileset.dump(1) + "\n")) return 1;
  std::printf("%s: %zu kinds\n", tsj.string().c_str(), tileset["tiles"].size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc >= 2 ? argv[1] : "";
  if (what == "icons" && argc == 3) return paint_icons(argv[2]);
  if (what == "ico" && argc == 3) return paint_ico(argv[2]);
  if ((what == "tiled" && argc == 4) || (what == "tiled-ids" && argc == 3)) {
    zt::register_all_kinds();
    return what == "tiled" ? paint_tiled(argv[2], argv[3]) : add_tile_ids(argv[2]);
  }
  std::fprintf(stderr, "usage: zantrel_paint icons DIR | ico FILE | tiled KINDS.tsj DIR | tiled-ids KINDS.tsj\n");
  return 2;
}
