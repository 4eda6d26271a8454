/*
 * Turns the registered kinds into what Tiled needs: a picture per kind, strips of wall tiles,
 * tileset JSON and object types XML. placeable_kinds decides which kinds count and in what order,
 * and both the tileset and the XML walk its list. The painter and the tileset both take sizes from
 * kind_picture_size, so the sizes in the JSON match the painted images. Nothing here touches the
 * disk: callers get canvases, JSON and text back, and must pass the last tileset to kinds_tileset
 * for ids to stay put.
 */
#include "art/tiled.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include "art/paint.h"
#include "runtime/fields.h"
#include "runtime/num.h"

namespace zt::art {

using nlohmann::ordered_json;

std::vector<const KindInfo*> placeable_kinds() {
  std::vector<const KindInfo*> out;
  for (size_t i = 0; i < Kinds::get().size(); ++i) {
    const KindInfo& k = Kinds::get().at(static_cast<int>(i));
    // kind_properties calls make on what it is given, so a kind without one must not get through.
    if (k.make) out.push_back(&k);
  }
  // New tile ids are handed out in this order, so sorting keeps them independent of the order of
  // registration.
  std::sort(out.begin(), out.end(), [](const KindInfo* a, const KindInfo* b) { return a->name < b->name; });
  return out;
}

namespace {

// Bounds each side of a picture, since an origin far outside its sprite would otherwise ask for a
// huge canvas.
constexpr int kMaxPicture = 2048;

// Null means the kind gets the placeholder. The size and the painting both ask here, so they agree
// on it.
const SpriteDef* sprite_of(const KindInfo& k) {
  const SpriteDef* d = k.sprite.empty() ? nullptr : sprite_def(sprite_index(k.sprite));
  // A sprite a few pixels small is a tinted solid (fades, markers): nothing to recognise.
  if (!d || !d->painter || d->width <= 4 || d->height <= 4) return nullptr;
  return d;
}

// Twice the origin's larger distance from either edge: the origin lands in
// the middle.
int padded(double origin, int size) {
  // For origin 10 in a width of 32 the distances are 10 and 22, so the side is 44. The result is
  // always even, which puts the middle on a whole pixel.
  const double half = std::max(std::fabs(origin), std::fabs(size - origin));
  return std::clamp(2 * static_cast<int>(std::ceil(half)), 2, kMaxPicture);
}

// 32-bit FNV-1a. Unlike std::hash it gives the same value on every platform, so a kind keeps its
// colour between builds.
uint32_t hash_name(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

Rgb name_colour(const std::string& name) {
  const uint32_t h = hash_name(name);
  // Each byte adds at most 255 / 510 = 0.5, so channels run from 0.45 to 0.95 and stay bright.
  return {0.45 + (h & 0xFF) / 510.0, 0.45 + ((h >> 8) & 0xFF) / 510.0, 0.45 + ((h >> 16) & 0xFF) / 510.0};
}

}  // namespace

PictureSize kind_picture_size(const KindInfo& k) {
  const SpriteDef* d = sprite_of(k);
  if (!d) return {};
  return {padded(d->origin_x, d->width), padded(d->origin_y, d->height)};
}

Canvas paint_kind_picture(const KindInfo& k) {
  const PictureSize size = kind_picture_size(k);
  Canvas out(size.w, size.h);
  if (const SpriteDef* d = sprite_of(k)) {
    Canvas cv(d->width, d->height);
    d->painter(cv, 0);
    // With origin 10, width 32 and a picture 44 wide, dx is 22 - 10 = 12 and the sprite fills
    // columns 12 to 43.
    const int dx = static_cast<int>(std::lround(size.w / 2.0 - d->origin_x));
    const int dy = static_cast<int>(std::lround(size.h / 2.0 - d->origin_y));
    for (int y = 0; y < cv.h; ++y)
      for (int x = 0; x < cv.w; ++x) out.set(x + dx, y + dy, cv.px[static_cast<size_t>(y) * cv.w + x]);
    // A sprite that paints nothing visible (a controller drawn by code) still needs something to click on.
    if (std::any_of(out.px.begin(), out.px.end(), [](uint32_t v) { return (v >> 24) > 16; })) return out;
  }
  // Nothing of its own to show: a frame in a colour of its name, with the start of its name.
  const Rgb c = name_colour(k.name);
  // The size is 32 x 32 without a sprite, but the padded sprite's size when its painter left
  // nothing visible.
  const double cx = size.w / 2.0, cy = size.h / 2.0;
  glow_rect_outline(out, cx - 14, cy - 14, cx + 13, cy + 13, 1.5, c, 2, 4);
  glow_text(out, cx, cy, k.name.substr(0, 4), "fnt_text", 10, c);
  return out;
}

Canvas paint_wall_tiles(const std::string& theme, int& frames) {
  const SpriteDef* d = sprite_def(sprite_index(theme.empty() ? "spr_wall" : "spr_wall_" + theme));
  // A theme with no wall sprite of its own falls back to the plain wall.
  if (!d) d = sprite_def(sprite_index("spr_wall"));
  // Only a 32 x 32 sprite with a painter gives its frame count; anything else yields one outlined
  // placeholder tile.
  frames = d && d->painter && d->width == 32 && d->height == 32 ? std::max(1, d->frames) : 1;
  Canvas out(32 * frames, 32);
  for (int f = 0; f < frames; ++f) {
    // A canvas per frame keeps a painter's glow from spilling into the neighbouring tile.
    Canvas cv(32, 32);
    if (d && d->painter && d->width == 32 && d->height == 32) d->painter(cv, f);
    else glow_rect_outline(cv, 1, 1, 30, 30, 2, hex(0x60A0FF), 2);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) out.set(f * 32 + x, y, cv.px[static_cast<size_t>(y) * 32 + x]);
  }
  return out;
}

namespace {

// A kind's name as a file name: letters, digits, '_' and '-' as they are.
std::string file_name(const std::string& kind) {
  std::string s;
  // The cast matters: isalnum is undefined for a negative char.
  for (char c : kind) s += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
  return s.empty() ? "_" : s;
}

}  // namespace

ordered_json kinds_tileset(const ordered_json& previous) {
  // The two maps mirror each other, one id per kind and one kind per id.
  std::map<int, std::string> by_id;  // id -> kind, in id order
  std::map<std::string, int> ids;
  int next = 0;
  if (previous.is_object() && previous.contains("tiles") && previous["tiles"].is_array())
    for (const auto& t : previous["tiles"]) {
      if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer()) continue;
      const int id = t["id"].get<int>();
      const std::string kind = t.value("type", "");
      // The first valid tile wins; a repeated kind or id would break the pairing.
      if (id < 0 || kind.empty() || ids.count(kind) || by_id.count(id)) continue;
      ids[kind] = id;
      by_id[id] = kind;
      // Ids 0, 3 and 7 make new kinds start at 8. Gaps are not filled, as an old map may still use
      // those numbers.
      next = std::max(next, id + 1);
    }
  for (const KindInfo* k : placeable_kinds())
    if (!ids.count(k->name)) {
      ids[k->name] = next;
      by_id[next++] = k->name;
    }

  ordered_json tiles = ordered_json::array();
  int max_w = 1, max_h = 1;
  for (const auto& [id, kind] : by_id) {
    // A kind no longer registered is not found here; its tile stays, with the default 32 x 32
    // size.
    const KindInfo* k = Kinds::get().find(kind);
    const PictureSize size = k ? kind_picture_size(*k) : PictureSize{};
    max_w = std::max(max_w, size.w);
    max_h = std::max(max_h, size.h);
    tiles.push_back({{"id", id}, {"image", "images/" + file_name(kind) + ".png"}, {"imageheight", size.h},
                     {"imagewidth", size.w}, {"type", kind}});
  }
  return {{"columns", 0},
          {"grid", {{"height", 1}, {"orientation", "orthogonal"}, {"width", 1}}},
          {"margin", 0},
          {"name", "kinds"},
          {"objectalignment", "center"},
          {"spacing", 0},
          {"tilecount", static_cast<int>(tiles.size())},
          {"tiledversion", "1.8.2"},
          {"tileheight", max_h},
          {"tiles", tiles},
          {"tilewidth", max_w},
          {"type", "tileset"},
          {"version", "1.8"}};
}

// `kinds` must hold a "tiles" array, as the const lookup does not check for it. The tile width and
// height stay those of the full set.
ordered_json level_kinds_tileset(const ordered_json& kinds, const std::set<std::string>& level_kinds) {
  ordered_json out = kinds;
  ordered_json tiles = ordered_json::array();
  for (const auto& t : kinds["tiles"])
    if (level_kinds.count(t.value("type", ""))) tiles.push_back(t);
  out["name"] = "level kinds";
  out["tilecount"] = static_cast<int>(tiles.size());
  out["tiles"] = tiles;
  return out;
}

namespace {

std::string number_text(double v) {
  // Whole values print without a fraction, 3.0 as "3". The others get 17 significant digits,
  // enough to read back the same double.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream o;
  o.precision(17);
  o << v;
  return o.str();
}

// A kind's fields as Tiled properties.
class TypeVisitor : public FieldVisitor {
 public:
  explicit TypeVisitor(std::vector<PropertyType>& out, bool placement_only) : out_(out), placement_(placement_only) {}
  void field(const char* name, double& v) override { add(name, "float", number_text(v)); }
  // Tiled's property types carry no limits, so the range is dropped.
  void field(const char* name, double& v, Range) override { field(name, v); }
  void field(const char* name, int& v) override { add(name, "int", std::to_string(v)); }
  void field(const char* name, int& v, Range) override { field(name, v); }
  void field(const char* name, long long& v) override { add(name, "int", std::to_string(v)); }
  void field(const char* name, bool& v) override { add(name, "bool", v ? "true" : "false"); }
  void field(const char* name, std::string& v) override { add(name, "string", v); }
  void field(const char*, std::vector<double>&) override {}  // lists have no Tiled form

 private:
  void add(const char* name, const char* type, std::string value) {
    const std::string n = name;
    // The fields a layout sets before the kind's create handler runs.
    static const char* const kPlacement[] = {"scale_x", "scale_y", "angle", "alpha", "frame", "depth", "visible"};
    if (placement_ && std::none_of(std::begin(kPlacement), std::end(kPlacement), [&](const char* p) { return n == p; }))
      return;
    // The first entry of a name stays, so an own field cannot list a shared one twice.
    for (const PropertyType& p : out_)
      if (p.name == n) return;
    out_.push_back({n, type, std::move(value)});
  }
  std::vector<PropertyType>& out_;
  bool placement_;
};

// Enough for text inside double-quoted attributes, the only place it is used; an apostrophe may
// stand there as it is.
std::string xml_escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

}  // namespace

// Defaults are read from a throwaway entity on which no create handler is called here.
std::vector<PropertyType> kind_properties(const KindInfo& k) {
  std::vector<PropertyType> out;
  auto e = k.make();
  e->depth = k.depth;  // what the world gives a new entity of the kind
  TypeVisitor shared(out, true), own(out, false);
  // Shared fields go first, so they lead the list and win over own fields of the same name.
  e->visit_shared(shared);
  e->visit_fields(own);
  return out;
}

std::string object_types_xml() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objecttypes>\n";
  for (const KindInfo* k : placeable_kinds()) {
    const uint32_t h = hash_name(k->name);
    char colour[16];
    // Tiled reads #AARRGGBB: full alpha, then channels from 0x70 to 0xEF.
    std::snprintf(colour, sizeof colour, "#ff%02x%02x%02x", 0x70 + (h & 0x7F), 0x70 + ((h >> 8) & 0x7F),
                  0x70 + ((h >> 16) & 0x7F));
    xml += " <objecttype name=\"" + xml_escape(k->name) + "\" color=\"" + colour + "\">\n";
    for (const PropertyType& p : kind_properties(*k))
      xml += "  <property name=\"" + xml_escape(p.name) + "\" type=\"" + p.type + "\" default=\"" +
             xml_escape(p.value) + "\"/>\n";
    xml += " </objecttype>\n";
  }
  xml += "</objecttypes>\n";
  return xml;
}

}  // namespace zt::art
