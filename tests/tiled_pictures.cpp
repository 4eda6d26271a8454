// What the build writes for a designer's Tiled beside the scene layouts: the
// object types (every kind's fields and their types) and the kinds tileset
// with a painted picture of every kind.
#include <gtest/gtest.h>
#include "runtime/scene.h"
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <nlohmann/json.hpp>
#include "runtime/files.h"
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "state/subsystems.h"

namespace zt {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Checks the generated Tiled files against two sources: the game's own registry of kinds and the
// layouts in the assets folder. Small readers turn the JSON, XML and PNG headers into plain
// values, and three independent tests compare them. Two tests call register_all_kinds() before
// walking Kinds, while the palette test works from files alone. Most loops collect every mismatch
// with EXPECT, and ASSERT guards what later lines rely on.
const fs::path kBuilt = fs::path(ZANTREL_BUILD_DIR) / "tiled";

// Parsing is told not to throw, so an absent or malformed file gives a discarded value, which the
// callers' is_object() checks or value() defaults then meet.
json read_json(const fs::path& p) { return json::parse(read_file(p.string()).value_or(""), nullptr, false); }

// objecttypes.xml as kind -> property -> type.
std::map<std::string, std::map<std::string, std::string>> object_types(const std::string& xml) {
  std::map<std::string, std::map<std::string, std::string>> out;
  const std::regex type_re(R"re(<objecttype name="([^"]*)")re"),
      prop_re(R"re(<property name="([^"]*)" type="([^"]*)")re");
  std::string current;
  std::istringstream in(xml);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    // Reads line by line, so a property belongs to the last objecttype seen above it. Naming
    // out[current] creates the entry at once, which keeps a kind that has no properties in the
    // map.
    if (std::regex_search(line, m, type_re)) current = m[1], out[current];
    else if (std::regex_search(line, m, prop_re) && !current.empty()) out[current][m[1]] = m[2];
  }
  return out;
}

// Walks group layers depth first, since Tiled nests layers inside groups. A layer with no
// "objects" array simply contributes nothing.
void for_each_object(const json& layers, const std::function<void(const json&)>& fn) {
  for (const auto& l : layers) {
    if (l.value("type", "") == "group") for_each_object(l.value("layers", json::array()), fn);
    for (const auto& o : l.value("objects", json::array())) fn(o);
  }
}

TEST(TiledPictures, ObjectTypesListEveryKindWithTheTypesTheLayoutsUse) {
  register_all_kinds();
  const auto types = object_types(read_file((kBuilt / "objecttypes.xml").string()).value_or(""));
  ASSERT_FALSE(types.empty()) << "no object types in " << kBuilt;
  for (size_t i = 0; i < Kinds::get().size(); ++i) {
    const KindInfo& k = Kinds::get().at(static_cast<int>(i));
    if (k.make) {
      EXPECT_TRUE(types.count(k.name)) << k.name;
    }
  }
  // at() throws when the kind or field is absent, which fails the test as well.
  EXPECT_EQ(types.at("text_summon").at("text"), "string");
  EXPECT_EQ(types.at("win").at("scale_y"), "float");
  EXPECT_EQ(types.at("portal").at("appear"), "int");

  int checked = 0;
  for (const auto& f : fs::directory_iterator(ZANTREL_ASSET_DIR "/scenes")) {
    if (f.path().extension() != ".tmj") continue;
    const json j = read_json(f.path());
    std::map<uint64_t, std::string> tile_kinds;  // a tile object without a type of its own has its tile's
    // Map-wide tile number is firstgid plus the tile's own id: with firstgid 1, tile 4 is gid 5.
    for (const auto& ts : j.value("tilesets", json::array()))
      for (const auto& t : ts.value("tiles", json::array()))
        tile_kinds[ts.value("firstgid", 1u) + t.value("id", 0u)] = t.value("type", "");
    for_each_object(j.value("layers", json::array()), [&](const json& o) {
      std::string kind = o.value("type", "");
      if (kind.empty()) kind = o.value("class", "");
      // Tiled keeps flip and rotation flags in the top four bits of a gid, so they are masked off:
      // 0x80000005 looks up tile 5. An object without a gid looks up 0, finds an empty kind and is
      // skipped.
      if (kind.empty()) kind = tile_kinds[o.value("gid", uint64_t{0}) & 0x0FFFFFFFu];
      if (kind.empty()) return;
      ++checked;
      const std::string where = f.path().filename().string() + " object " + std::to_string(o.value("id", 0));
      auto t = types.find(kind);
      // ASSERT returns from the lambda only, so the remaining objects are still checked.
      ASSERT_NE(t, types.end()) << where << ": kind " << kind << " has no object type";
      for (const auto& p : o.value("properties", json::array())) {
        const std::string name = p.value("name", "");
        auto pt = t->second.find(name);
        ASSERT_NE(pt, t->second.end()) << where << ": " << kind << " has no field " << name;
        // Tiled leaves out the type of a string property, hence the default.
        EXPECT_EQ(pt->second, p.value("type", "string")) << where << ": " << kind << "." << name;
      }
    });
  }
  // Without a minimum, the loop would pass just as well having found no objects.
  EXPECT_GT(checked, 300);  // objects of the shipped layouts
}

// A PNG's width and height, from its header.
std::pair<int, int> png_size(const fs::path& p) {
  const std::string s = read_file(p.string()).value_or("");
  // Width and height end at byte 24, after the 8-byte signature and the IHDR chunk's length and
  // name. The -1 pair cannot equal a real size or the 0 used when a tile gives none.
  if (s.size() < 24 || s.compare(1, 3, "PNG") != 0) return {-1, -1};
  // PNG numbers are big-endian, so 00 00 01 20 is 288. The uint8_t casts stop bytes above 127 from
  // being sign-extended.
  auto be = [&](size_t at) {
    return static_cast<int>((uint8_t(s[at]) << 24) | (uint8_t(s[at + 1]) << 16) | (uint8_t(s[at + 2]) << 8) | uint8_t(s[at + 3]));
  };
  return {be(16), be(20)};
}

TEST(TiledPictures, TheKindsTilesetKeepsItsIdsAndHasAPictureOfEveryKind) {
  register_all_kinds();
  const json kept = read_json(ZANTREL_ASSET_DIR "/tiled/kinds.tsj"), built = read_json(kBuilt / "kinds.tsj");
  ASSERT_TRUE(kept.is_object() && built.is_object());
  std::map<int, std::string> built_ids;
  std::set<std::string> kinds;
  for (const auto& t : built["tiles"]) {
    const int id = t.value("id", -1);
    // emplace refuses a key it already holds, so .second is false on a repeat and the first kind
    // stays for the comparison with the kept ids.
    EXPECT_TRUE(built_ids.emplace(id, t.value("type", "")).second) << "tile id " << id << " given twice";
    EXPECT_TRUE(kinds.insert(t.value("type", "")).second) << t.value("type", "") << " has two tiles";
    const auto [w, h] = png_size(kBuilt / t.value("image", ""));
    EXPECT_EQ(w, t.value("imagewidth", 0)) << t.value("image", "");
    EXPECT_EQ(h, t.value("imageheight", 0)) << t.value("image", "");
  }
  // A map stores a tile by its id: an id once given keeps its kind.
  for (const auto& t : kept["tiles"]) EXPECT_EQ(built_ids[t.value("id", -1)], t.value("type", "")) << t.value("id", -1);
  for (size_t i = 0; i < Kinds::get().size(); ++i) {
    const KindInfo& k = Kinds::get().at(static_cast<int>(i));
    // Only kinds with a make function must have a tile.
    if (k.make) {
      EXPECT_TRUE(kinds.count(k.name)) << k.name;
    }
  }
  // Makes an object's x and y the middle of its picture; Tiled otherwise anchors tile objects at
  // the bottom left on orthogonal maps.
  EXPECT_EQ(built.value("objectalignment", ""), "center");
  // The wall tiles: every frame the game varies them by, side by side.
  for (const std::string theme : {"_cyan", "_royal", ""}) {
    const SpriteDef* d = sprite_def(sprite_index("spr_wall" + theme));
    ASSERT_TRUE(d) << theme;
    // Frames are 32 pixels wide in one row, so 4 frames would need a 128x32 picture.
    EXPECT_EQ(png_size(kBuilt / "images" / ("walls" + theme + ".png")), std::make_pair(32 * d->frames, 32)) << theme;
  }
}

// A level's palette holds every kind the shipped levels place, with the ids
// of the full tileset, and none of the kinds only the menus place.
TEST(TiledPictures, TheLevelKindsTilesetHoldsWhatLevelsPlaceAndNoMenuKind) {
  const json all = read_json(kBuilt / "kinds.tsj"), level = read_json(kBuilt / "level_kinds.tsj");
  ASSERT_TRUE(all.is_object() && level.is_object());
  std::map<std::string, int> id_of, level_id_of;
  for (const auto& t : all["tiles"]) id_of[t.value("type", "")] = t.value("id", -1);
  for (const auto& t : level["tiles"]) level_id_of[t.value("type", "")] = t.value("id", -1);
  std::set<std::string> in_levels, in_menus;
  for (const auto& f : fs::directory_iterator(ZANTREL_ASSET_DIR "/scenes")) {
    std::string err;
    auto def = load_tiled_scene(f.path().string(), err);
    ASSERT_TRUE(def) << err;
    // The file name decides: a stem that begins with "level_" counts as a level, and any other
    // layout counts as a menu.
    for (const Placed& p : def->layout) (f.path().stem().string().rfind("level_", 0) == 0 ? in_levels : in_menus).insert(p.kind);
  }
  for (const std::string& k : in_levels) {
    // Must come before the lookup below, where operator[] would quietly add a missing kind with id
    // 0.
    ASSERT_TRUE(level_id_of.count(k)) << k << " missing from the level palette";
    EXPECT_EQ(level_id_of[k], id_of[k]) << k;
  }
  int menu_only = 0;
  // A kind placed by both sorts of layout belongs in the level palette, so only those absent from
  // the levels are tested and counted.
  for (const std::string& k : in_menus)
    if (!in_levels.count(k)) {
      EXPECT_FALSE(level_id_of.count(k)) << k << " is a menu's kind";
      ++menu_only;
    }
  EXPECT_GT(menu_only, 10) << "the menus' layouts place kinds of their own";
}

}  // namespace
}  // namespace zt
