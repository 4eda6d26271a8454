#include "runtime/scene.h"
#include <algorithm>
#include <cmath>
#include "runtime/det_math.h"
#include <filesystem>
#include <nlohmann/json.hpp>
#include "runtime/fields.h"
#include "runtime/files.h"
#include "runtime/ini.h"
#include "runtime/bounds.h"
#include "runtime/json_depth.h"

namespace zt {

using nlohmann::json;

double Path::length() const {
  double len = 0;
  for (size_t i = 1; i < points.size(); ++i)
    len += point_distance(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second);
  // A closed path also counts the way back from its last point to its first: four corners of a
  // unit square measure 4 closed and 3 open.
  if (closed && points.size() > 1)
    len += point_distance(points.back().first, points.back().second, points[0].first, points[0].second);
  return len;
}

// Walks the segments, using up the target distance. On the open path (0,0), (10,0), (10,10), t =
// 0.75 gives a target of 15; the first segment takes 10, and the remaining 5 fall halfway along
// the second, at (10,5).
std::pair<double, double> Path::at(double t) const {
  if (points.empty()) return {0, 0};
  if (points.size() == 1) return points[0];
  t = std::clamp(t, 0.0, 1.0);
  double target = t * length();
  size_t n = points.size() + (closed ? 1 : 0);
  for (size_t i = 1; i < n; ++i) {
    const auto& a = points[i - 1];
    // The modulo brings the extra round of a closed path back to the first point.
    const auto& b = points[i % points.size()];
    double seg = point_distance(a.first, a.second, b.first, b.second);
    // The last segment accepts whatever distance is left, since rounding can leave slightly more
    // than its length; the cap at 1 then holds the result on the end point. Repeated points give a
    // zero-length segment, which must not be divided by.
    if (target <= seg || i == n - 1) {
      double f = seg > 0 ? std::min(1.0, target / seg) : 0;
      return {a.first + (b.first - a.first) * f, a.second + (b.second - a.second) * f};
    }
    target -= seg;
  }
  return points.back();
}

namespace {

// A finite number field of a JSON object, else the default (text, huge
// values and missing fields alike).
double num_or(const json& o, const char* key, double def) {
  if (!o.is_object()) return def;
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return def;
  double v = it->get<double>();
  return std::isfinite(v) ? v : def;
}

std::string text_or(const json& o, const char* key) {
  if (!o.is_object()) return {};
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Looks a name up in Tiled's list of name and value objects. On false, out is untouched, so
// callers put their default there beforehand. Booleans count as 1 or 0, and text must parse as a
// number.
bool prop_number(const json& props, const char* name, double& out) {
  if (!props.is_array()) return false;
  for (const auto& p : props) {
    if (!p.is_object() || text_or(p, "name") != name || !p.contains("value")) continue;
    const json& v = p["value"];
    if (v.is_number()) {
      double d = v.get<double>();
      // An unusable number or text ends the search, whereas a null, array or object value lets a
      // later entry of the same name answer.
      if (!std::isfinite(d)) return false;
      out = d;
      return true;
    }
    if (v.is_boolean()) { out = v.get<bool>() ? 1 : 0; return true; }
    if (v.is_string()) {
      auto n = parse_number(v.get<std::string>());
      if (!n) return false;
      out = *n;
      return true;
    }
  }
  return false;
}

// Leaves out alone when no text value is found, which is how the scene name falls back to the
// file's stem.
bool prop_text(const json& props, const char* name, std::string& out) {
  if (!props.is_array()) return false;
  for (const auto& p : props)
    if (p.is_object() && text_or(p, "name") == name && p.contains("value") && p["value"].is_string()) {
      out = p["value"].get<std::string>();
      return true;
    }
  return false;
}

// A tile of a tileset, as tile layers and tile objects use it.
struct TileInfo {
  std::string kind;       // its type (class in Tiled 1.9), else its "kind" property
  double w = 0, h = 0;    // its picture's size; 0 when the file does not say
  double ax = 0, ay = 1;  // where on its picture a tile object's x, y lies (0..1)
};

// Tiled's object alignment as the fraction of the picture's width and height
// the object's position marks. Unspecified is bottom-left (orthogonal maps).
std::pair<double, double> alignment(const std::string& a) {
  if (a == "topleft") return {0, 0};
  if (a == "top") return {0.5, 0};
  if (a == "topright") return {1, 0};
  if (a == "left") return {0, 0.5};
  if (a == "center") return {0.5, 0.5};
  if (a == "right") return {1, 0.5};
  if (a == "bottom") return {0.5, 1};
  if (a == "bottomright") return {1, 1};
  return {0, 1};
}

// Tiled keeps a tile's flips in the top bits of its global id.
constexpr uint64_t kFlipX = 0x80000000u, kFlipY = 0x40000000u, kGidMask = 0x0FFFFFFFu;

KindPictureSize& picture_size_hook() {
  static KindPictureSize fn;
  return fn;
}

// A tile object places its kind (the object's own type, else its tile's) at
// the middle of its picture: our tilesets paint each kind with its origin
// there. Its size over the tile's gives the scale, a flip a negative one; a
// scale_x or scale_y property of the object's own wins.
void place_tile_object(const json& o, uint64_t gid, const std::map<int, TileInfo>& tiles, Placed& pl,
                       SceneDef& def) {
  auto it = tiles.find(static_cast<int>(gid & kGidMask));
  const TileInfo* t = it == tiles.end() ? nullptr : &it->second;
  if (pl.kind.empty() && t) pl.kind = t->kind;
  double tw = t ? t->w : 0, th = t ? t->h : 0;
  if (t && !(tw > 0 && th > 0) && !t->kind.empty() && picture_size_hook() &&
      !picture_size_hook()(t->kind, tw, th))
    tw = th = 0;
  const double w = num_or(o, "width", tw), h = num_or(o, "height", th);
  const double ax = t ? t->ax : 0, ay = t ? t->ay : 1;
  pl.x = kAnyNumber.clamp(pl.x + (0.5 - ax) * w);
  pl.y = kAnyNumber.clamp(pl.y + (0.5 - ay) * h);
  // Tiled turns a tile object clockwise about its alignment point; the game's
  // angle turns anticlockwise about the entity's origin, the middle of its
  // picture. The point found above is that middle only for a centred picture,
  // so other alignments turn the middle about their corner first.
  const double rot = num_or(o, "rotation", 0);
  if (std::isfinite(rot) && std::fmod(rot, 360.0) != 0) {
    const double r = rot * kPi / 180, dx = (0.5 - ax) * w, dy = (0.5 - ay) * h;
    double c = det::cos(r), sn = det::sin(r);
    if (std::fmod(rot, 90.0) == 0) c = std::round(c), sn = std::round(sn);  // quarter turns land exactly
    pl.x = kAnyNumber.clamp(pl.x - dx + dx * c - dy * sn);
    pl.y = kAnyNumber.clamp(pl.y - dy + dx * sn + dy * c);
    pl.props["angle"] = -std::fmod(rot, 360.0);
  }
  if (tw > 0 && th > 0) {
    const double sx = (gid & kFlipX ? -1 : 1) * w / tw, sy = (gid & kFlipY ? -1 : 1) * h / th;
    if (sx != 1) pl.props["scale_x"] = sx;
    if (sy != 1) pl.props["scale_y"] = sy;
  } else if (!pl.kind.empty() && w > 0 && h > 0) {
    def.warnings.push_back("object " + std::to_string(pl.object_id) + " (" + pl.kind +
                           "): its tile's picture size is not in the file, so its scale is taken as 1");
  }
}

void read_objects(const json& layer, SceneDef& def, const std::map<int, TileInfo>& tiles) {
  if (!layer.contains("objects") || !layer["objects"].is_array()) return;
  for (const auto& o : layer["objects"]) {
    if (def.layout.size() > kMaxEntities) return;  // the caller refuses the file
    if (!o.is_object()) continue;
    double ox = kAnyNumber.clamp(num_or(o, "x", 0)), oy = kAnyNumber.clamp(num_or(o, "y", 0));
    if (o.contains("polyline") && o["polyline"].is_array()) {
      Path p;
      for (const auto& pt : o["polyline"])
        if (pt.is_object()) p.points.emplace_back(ox + num_or(pt, "x", 0), oy + num_or(pt, "y", 0));
      std::string pname = text_or(o, "name");
      def.paths[pname.empty() ? "path" : pname] = std::move(p);
      continue;
    }
    if (o.contains("polygon") && o["polygon"].is_array()) {
      Path p;
      p.closed = true;
      for (const auto& pt : o["polygon"])
        if (pt.is_object()) p.points.emplace_back(ox + num_or(pt, "x", 0), oy + num_or(pt, "y", 0));
      std::string pname = text_or(o, "name");
      def.paths[pname.empty() ? "path" : pname] = std::move(p);
      continue;
    }
    // The kind is the object's type (Tiled 1.8 and 1.10 and later); Tiled
    // 1.9 wrote it as class.
    std::string kind = text_or(o, "type");
    if (kind.empty()) kind = text_or(o, "class");
    Placed pl;
    pl.kind = kind;
    pl.x = ox;
    pl.y = oy;
    pl.object_id = clamp_to<int>(num_or(o, "id", 0));
    if (o.contains("gid") && o["gid"].is_number_unsigned()) place_tile_object(o, o["gid"].get<uint64_t>(), tiles, pl, def);
    if (pl.kind.empty()) {
      // Neither the object nor its tile names a kind: kept with an empty kind
      // so that the game, its trace and the checker name it as they name an
      // unknown kind, instead of dropping it in silence.
      def.layout.push_back(std::move(pl));
      continue;
    }
    if (o.contains("properties") && o["properties"].is_array()) {
      for (const auto& p : o["properties"]) {
        if (!p.is_object() || !p.contains("name") || !p.contains("value")) continue;
        std::string name = p["name"].is_string() ? p["name"].get<std::string>() : "";
        const json& v = p["value"];
        if (v.is_number() && std::isfinite(v.get<double>())) pl.props[name] = v.get<double>();
        else if (v.is_boolean()) pl.props[name] = v.get<bool>() ? 1.0 : 0.0;
        else if (v.is_string()) pl.props[name] = v.get<std::string>();
      }
    }
    def.layout.push_back(std::move(pl));
  }
}

}  // namespace

void set_kind_picture_size(KindPictureSize fn) { picture_size_hook() = std::move(fn); }

std::string unknown_kind_message(const Placed& p) {
  const std::string id = "(object " + std::to_string(p.object_id) + ")";
  if (p.kind.empty()) return "an object of no kind " + id + " places nothing: give it a type, or place it from the kinds tileset";
  return "unknown kind '" + p.kind + "' " + id + " places nothing";
}

namespace {

// An external tileset ("source": a .tsj beside the map, as Tiled writes when
// a tileset is added from a file): its JSON, read with a size cap. Null with a
// warning when it cannot be read; a map given as text alone has no folder to
// look in.
json external_tileset(const std::string& source, const std::string& base_dir, SceneDef& def) {
  if (base_dir.empty()) {
    def.warnings.push_back("tileset '" + source + "' is a separate file, which is not read here: its tiles give no kinds");
    return nullptr;
  }
  const std::string ext = std::filesystem::path(source).extension().string();
  if (ext != ".tsj" && ext != ".json") {
    def.warnings.push_back("tileset '" + source +
                           "' is not a JSON tileset (.tsj): its tiles give no kinds; export it from Tiled as JSON");
    return nullptr;
  }
  const std::string path = (std::filesystem::path(base_dir) / source).lexically_normal().string();
  std::string why;
  auto text = read_file(path, 8u << 20, &why);
  json t = text && json_depth_within(*text) ? json::parse(*text, nullptr, false) : json();
  if (!text || t.is_discarded() || !t.is_object()) {
    def.warnings.push_back("tileset '" + source + "' (" + path + ") cannot be read" + (text ? ": not a JSON tileset" : ": " + why) +
                           "; its tiles give no kinds");
    return nullptr;
  }
  return t;
}

std::optional<SceneDef> parse_map(const std::string& text, const std::string& stem, const std::string& base_dir,
                                  std::string& error) {
  if (!json_depth_within(text)) {
    error = "scene '" + stem + "': nested more than " + std::to_string(kMaxJsonDepth) + " deep";
    return std::nullopt;
  }
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "scene '" + stem + "': not a JSON map";
    return std::nullopt;
  }
  SceneDef def;
  def.name = stem;
  const json props = j.value("properties", json::array());
  prop_text(props, "name", def.name);
  double tw = num_or(j, "tilewidth", 32), th = num_or(j, "tileheight", 32);
  if (!(tw > 0) || !(th > 0) || tw > 4096 || th > 4096) {
    error = "scene '" + stem + "': bad tile size";
    return std::nullopt;
  }
  def.width = num_or(j, "width", 20) * tw;
  def.height = num_or(j, "height", 15) * th;
  prop_number(props, "scene_width", def.width);
  prop_number(props, "scene_height", def.height);
  if (!(def.width > 0) || !(def.height > 0) || def.width > 1e7 || def.height > 1e7) {
    error = "scene '" + stem + "': bad size";
    return std::nullopt;
  }
  prop_number(props, "view_x", def.view0.x);
  prop_number(props, "view_y", def.view0.y);
  prop_number(props, "view_width", def.view0.width);
  prop_number(props, "view_height", def.view0.height);
  if (!(def.view0.width > 0) || !(def.view0.height > 0) || def.view0.width > kViewSize.hi ||
      def.view0.height > kViewSize.hi) {
    error = "scene '" + stem + "': bad view size";
    return std::nullopt;
  }
  double bg = 0;
  if (prop_number(props, "background", bg)) def.background = clamp_to<Colour>(bg);
  double start_value = 0;
  if (prop_number(props, "which", start_value)) {
    if (start_value >= 0 && start_value <= 9 && start_value == std::floor(start_value)) def.which = start_value;
    else def.warnings.push_back("map property which is not a whole number from 0 to 9, and is ignored");
  }
  if (prop_number(props, "frame_rate", start_value)) {
    if (start_value >= 1 && start_value <= 240) def.frame_rate = start_value;
    else def.warnings.push_back("map property frame_rate is not from 1 to 240 frames a second, and is ignored");
  }

  // Tiles with a kind (a type, or a "kind" property) place entities from
  // tile layers; tile objects take their kind, picture size and alignment
  // from their tile.
  std::map<int, TileInfo> tiles;
  if (j.contains("tilesets") && j["tilesets"].is_array()) {
    for (const auto& entry : j["tilesets"]) {
      if (!entry.is_object()) continue;
      int firstgid = clamp_to<int>(num_or(entry, "firstgid", 1));
      json loaded;
      const std::string source = text_or(entry, "source");
      if (!source.empty()) {
        loaded = external_tileset(source, base_dir, def);
        if (loaded.is_null()) continue;
      }
      const json& ts = source.empty() ? entry : loaded;
      if (!ts.contains("tiles") || !ts["tiles"].is_array()) continue;
      const auto [ax, ay] = alignment(text_or(ts, "objectalignment"));
      // One picture cut into tiles gives every tile the tileset's tile size.
      const bool cut = !text_or(ts, "image").empty();
      for (const auto& t : ts["tiles"]) {
        if (!t.is_object()) continue;
        TileInfo info;
        info.kind = text_or(t, "type");
        if (info.kind.empty()) info.kind = text_or(t, "class");
        if (info.kind.empty()) prop_text(t.value("properties", json::array()), "kind", info.kind);
        info.w = num_or(cut ? ts : t, cut ? "tilewidth" : "imagewidth", 0);
        info.h = num_or(cut ? ts : t, cut ? "tileheight" : "imageheight", 0);
        info.ax = ax;
        info.ay = ay;
        tiles[static_cast<int>(std::clamp(firstgid + num_or(t, "id", 0), -1e9, 1e9))] = std::move(info);
      }
    }
  }
  bool too_many = false;
  std::function<void(const json&, int)> walk = [&](const json& layers, int depth) {
    if (!layers.is_array() || depth > 32) return;
    for (const auto& layer : layers) {
      if (!layer.is_object()) continue;
      std::string type = text_or(layer, "type");
      if (too_many) return;
      if (type == "objectgroup") {
        read_objects(layer, def, tiles);
        too_many = def.layout.size() > kMaxEntities;
      } else if (type == "group") {
        walk(layer.value("layers", json::array()), depth + 1);
      } else if (type == "tilelayer" && layer.contains("data") && layer["data"].is_array()) {
        int lw = clamp_to<int>(num_or(layer, "width", 0));
        int i = 0, untyped = 0, first_untyped = -1, first_gid = 0;
        for (const auto& cell : layer["data"]) {
          if (cell.is_number_unsigned()) {
            // Strip Tiled's flip flags.
            int gid = static_cast<int>(cell.get<uint64_t>() & kGidMask);
            auto it = tiles.find(gid);
            if (gid != 0 && (it == tiles.end() || it->second.kind.empty())) {
              if (untyped++ == 0) first_untyped = i, first_gid = gid;
            } else if (it != tiles.end() && lw > 0) {
              if (def.layout.size() >= kMaxEntities) {
                too_many = true;
                return;
              }
              def.layout.push_back({it->second.kind, (i % lw) * tw, (i / lw) * th, {}});
            }
          }
          ++i;
        }
        // A tile whose tileset gives it no kind shows in Tiled and places nothing in the game.
        if (untyped > 0 && lw > 0)
          def.warnings.push_back("tile layer '" + text_or(layer, "name") + "': " + std::to_string(untyped) +
                                 (untyped == 1 ? " tile has" : " tiles have") + " no kind and place nothing (the first, tile " +
                                 std::to_string(first_gid) + ", at column " + std::to_string(first_untyped % lw) +
                                 ", row " + std::to_string(first_untyped / lw) + ")");
      }
    }
  };
  walk(j.value("layers", json::array()), 0);
  if (too_many) {
    error = "scene '" + stem + "': more than " + std::to_string(kMaxEntities) + " entities";
    return std::nullopt;
  }
  for (auto& [name, path] : def.paths) bound(path);
  bound(def.view0);
  return def;
}

}  // namespace

std::optional<SceneDef> parse_tiled_scene(const std::string& text, const std::string& stem, std::string& error,
                                          const std::string& base_dir) {
  try {
    return parse_map(text, stem, base_dir, error);
  } catch (const std::exception& e) {
    // A field of an unexpected type somewhere deep: refuse the file.
    error = "scene '" + stem + "': " + e.what();
    return std::nullopt;
  }
}

std::optional<SceneDef> load_tiled_scene(const std::string& path, std::string& error) {
  std::string why;
  auto text = read_file(path, 32u << 20, &why);
  std::string stem = std::filesystem::path(path).stem().string();
  if (!text) {
    error = "cannot read scene file '" + path + "': " + why;
    return std::nullopt;
  }
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  auto def = parse_tiled_scene(*text, stem, error, dir);
  if (def) def->source = path;
  return def;
}

}  // namespace zt
