// What a designer's Tiled shows of the game: a picture of every kind and of
// the wall tiles, painted by the same painters the game draws with, the kinds
// tileset that lists them, and the object types (every kind's fields and
// their types). The build writes them beside the scene layouts.
//
// A kind's picture is its sprite's first frame, placed so that the entity's
// origin is the middle of the image; the kinds tileset aligns its objects on
// their centre, so an object's x, y in Tiled is the entity's x, y in the game
// and a stretched object scales about the same point as the game does.
#pragma once
#include <set>
#include <string>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "runtime/assets.h"
#include "runtime/kinds.h"

namespace zt::art {

// Every kind a layout can place (every registered kind), by name.
std::vector<const KindInfo*> placeable_kinds();

// The size of a kind's picture: its sprite padded so the origin is central
// (a 32 x 32 marker for a kind with nothing of its own to show).
struct PictureSize {
  int w = 32, h = 32;
};
PictureSize kind_picture_size(const KindInfo& k);
Canvas paint_kind_picture(const KindInfo& k);

// The frames of the wall tile in a look's theme, side by side, as the game
// draws them (spr_wall_<theme>; "" for the plain spr_wall).
Canvas paint_wall_tiles(const std::string& theme, int& frames);

// The kinds tileset (Tiled JSON). Tile ids are what maps store, so every id
// `previous` gave a kind is kept and new kinds come after them; a kind that
// is gone keeps its tile, so a map that still names it shows it.
nlohmann::ordered_json kinds_tileset(const nlohmann::ordered_json& previous);
// The same tileset with only the kinds a level may hold (`level_kinds`), the
// menus' own kinds left out; each tile keeps its id.
nlohmann::ordered_json level_kinds_tileset(const nlohmann::ordered_json& kinds,
                                           const std::set<std::string>& level_kinds);

// The types the game reads a layout's property as: float, int, bool, string.
struct PropertyType {
  std::string name, type, value;
};
// The fields a layout may set on a kind (the shared placement fields, then
// its own), with their types and defaults.
std::vector<PropertyType> kind_properties(const KindInfo& k);
// Tiled 1.8's object types file: every placeable kind and its properties.
std::string object_types_xml();

}  // namespace zt::art
