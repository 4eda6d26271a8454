// Scene layouts as Tiled writes and reads them: the kind of an object is its
// `type` (older files wrote `class`, still read), and every property has one
// type in every file, so a designer's Tiled shows and keeps the same fields.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>
#include "runtime/files.h"
#include "runtime/scene.h"
#include "state/subsystems.h"
#include "test_support.h"
#include "test_support.h"

namespace zt {
namespace {

using nlohmann::json;

std::vector<std::filesystem::path> shipped_layouts() {
  std::vector<std::filesystem::path> out;
  for (const char* dir : {ZANTREL_ASSET_DIR "/scenes", ZANTREL_TEST_DIR "/fixtures"})
    for (const auto& f : std::filesystem::directory_iterator(dir))
      if (f.path().extension() == ".tmj") out.push_back(f.path());
  return out;
}

void for_each_object(const json& layers, const std::function<void(const json&)>& fn) {
  for (const auto& l : layers) {
    if (l.value("type", "") == "group") for_each_object(l.value("layers", json::array()), fn);
    for (const auto& o : l.value("objects", json::array())) fn(o);
  }
}

TEST(TiledFormat, ShippedLayoutsWriteTheKindAsTypeAndOneTypePerProperty) {
  std::map<std::string, std::pair<std::string, std::string>> seen;  // property -> type, first file
  auto check_props = [&](const json& props, const std::string& file) {
    for (const auto& p : props) {
      const std::string name = p.value("name", ""), type = p.value("type", "string");
      auto [it, fresh] = seen.emplace(name, std::make_pair(type, file));
      EXPECT_EQ(type, it->second.first) << "property " << name << " in " << file << " vs " << it->second.second;
    }
  };
  const auto files = shipped_layouts();
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    const std::string name = f.filename().string();
    json j = json::parse(read_file(f.string()).value_or(""), nullptr, false);
    ASSERT_TRUE(j.is_object()) << name;
    check_props(j.value("properties", json::array()), name);
    for_each_object(j.value("layers", json::array()), [&](const json& o) {
      EXPECT_FALSE(o.contains("class")) << name << " object " << o.value("id", 0) << " writes its kind as class";
      check_props(o.value("properties", json::array()), name);
    });
  }
}

TEST(TiledFormat, TheKindIsReadFromTypeOrFromClass) {
  const char* map = R"({"width": 20, "height": 15, "tilewidth": 32, "tileheight": 32, "layers": [
    {"type": "objectgroup", "objects": [
      {"id": 1, "type": "spike", "x": 10, "y": 20},
      {"id": 2, "class": "checkpoint", "x": 30, "y": 40},
      {"id": 3, "type": "", "class": "win", "x": 50, "y": 60},
      {"id": 4, "type": "", "x": 70, "y": 80}]}]})";
  std::string err;
  auto def = parse_tiled_scene(map, "m", err);
  ASSERT_TRUE(def) << err;
  ASSERT_EQ(def->layout.size(), 4u);
  EXPECT_EQ(def->layout[0].kind, "spike");
  EXPECT_EQ(def->layout[1].kind, "checkpoint");
  EXPECT_EQ(def->layout[2].kind, "win");
  EXPECT_EQ(def->layout[2].x, 50);
  // An object of no kind stays in the layout, to be named where kinds are checked.
  EXPECT_EQ(def->layout[3].kind, "");
  EXPECT_NE(unknown_kind_message(def->layout[3]).find("of no kind (object 4) places nothing"), std::string::npos)
      << unknown_kind_message(def->layout[3]);
}

// A level built from scratch in Tiled with the kinds tileset added as a file
// (Map > Add External Tileset): its tile objects carry only a gid, and their
// kinds come from the tileset file beside the map.
TEST(TiledFormat, KindsComeFromAnExternalTilesetRelativeToTheMap) {
  test::TempDir d;
  std::filesystem::create_directories(d.path / "tiled");
  std::filesystem::create_directories(d.path / "levels");
  std::filesystem::copy_file(ZANTREL_ASSET_DIR "/tiled/kinds.tsj", d.path / "tiled" / "kinds.tsj");
  // Tile ids in kinds.tsj: go 45, player_start 102, wall 167, win 173 (firstgid 1).
  const std::string map = R"({"type": "map", "orientation": "orthogonal", "width": 20, "height": 15,
    "tilewidth": 32, "tileheight": 32, "tilesets": [{"firstgid": 1, "source": "../tiled/kinds.tsj"}],
    "layers": [{"type": "objectgroup", "name": "entities", "objects": [
      {"id": 1, "gid": 46, "x": 16, "y": 16, "width": 32, "height": 32},
      {"id": 2, "gid": 103, "x": 100, "y": 300, "width": 16, "height": 16},
      {"id": 3, "gid": 168, "x": 100, "y": 400, "width": 64, "height": 64},
      {"id": 4, "gid": 174, "x": 500, "y": 380, "width": 64, "height": 64}]}]})";
  d.write("levels/mine.tmj", map);
  std::string err;
  auto def = load_tiled_scene(d.file("levels/mine.tmj"), err);
  ASSERT_TRUE(def) << err;
  std::vector<std::string> kinds;
  for (const Placed& p : def->layout) kinds.push_back(p.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"go", "player_start", "wall", "win"}));
  EXPECT_TRUE(def->warnings.empty()) << def->warnings[0];
  // The tileset aligns its tiles at their centre, where the entity stands.
  EXPECT_EQ(def->layout[2].x, 100);

  // Gone, or not JSON: each object is then named, and the tileset too.
  struct Case {
    const char* source;
    const char* says;
  } cases[] = {{"../tiled/nowhere.tsj", "cannot be read"}, {"../tiled/kinds.tsx", "not a JSON tileset"}};
  for (const Case& c : cases) {
    std::string m = map;
    m.replace(m.find("../tiled/kinds.tsj"), 18, c.source);
    d.write("levels/broken.tmj", m);
    auto b = load_tiled_scene(d.file("levels/broken.tmj"), err);
    ASSERT_TRUE(b) << err;
    ASSERT_FALSE(b->warnings.empty()) << c.source;
    EXPECT_NE(b->warnings[0].find(c.says), std::string::npos) << b->warnings[0];
    ASSERT_EQ(b->layout.size(), 4u);
    for (const Placed& p : b->layout) EXPECT_EQ(p.kind, "") << c.source;
  }
}

// tiled_level_four.tmj is level_four as the level generator writes it;
// tiled18_level_four.tmj is that file opened in Debian's Tiled 1.8.2 and
// saved back (tiled --export-map json): its own key order, properties
// sorted. The game must read the same level from it.
TEST(TiledFormat, ALevelSavedBackByTiled18PlacesTheSameEntities) {
  std::string err;
  auto ours = load_tiled_scene(ZANTREL_TEST_DIR "/fixtures/tiled_level_four.tmj", err);
  ASSERT_TRUE(ours) << err;
  auto saved = load_tiled_scene(ZANTREL_TEST_DIR "/fixtures/tiled18_level_four.tmj", err);
  ASSERT_TRUE(saved) << err;
  EXPECT_EQ(saved->name, ours->name);
  EXPECT_EQ(saved->width, ours->width);
  EXPECT_EQ(saved->height, ours->height);
  EXPECT_EQ(saved->view0.y, ours->view0.y);
  EXPECT_TRUE(saved->warnings.empty() && ours->warnings.empty());
  ASSERT_EQ(saved->layout.size(), ours->layout.size());
  ASSERT_GT(ours->layout.size(), 700u);  // the walls and the level's 36 objects
  for (size_t i = 0; i < ours->layout.size(); ++i) {
    const Placed &a = ours->layout[i], &b = saved->layout[i];
    EXPECT_EQ(b.kind, a.kind) << i;
    EXPECT_EQ(b.x, a.x) << i << " " << a.kind;
    EXPECT_EQ(b.y, a.y) << i << " " << a.kind;
    EXPECT_EQ(b.props, a.props) << i << " " << a.kind;
    EXPECT_EQ(b.object_id, a.object_id) << i << " " << a.kind;
  }
  ASSERT_EQ(saved->paths.size(), ours->paths.size());
  for (const auto& [name, path] : ours->paths) {
    ASSERT_TRUE(saved->paths.count(name)) << name;
    EXPECT_EQ(saved->paths.at(name).points, path.points) << name;
    EXPECT_EQ(saved->paths.at(name).closed, path.closed) << name;
  }
}

// The sorted keys of every object and tileset of a layout.
std::set<std::string> form_of(const json& j) {
  std::set<std::string> out;
  auto keys = [&](const char* what, const json& o) {
    std::string k = what;
    for (const auto& [key, v] : o.items()) k += " " + key;
    out.insert(k);
  };
  for (const auto& ts : j.value("tilesets", json::array())) {
    json top = ts;
    top.erase("tiles");
    keys("tileset", top);
    for (const auto& t : ts.value("tiles", json::array())) keys("tile", t);
  }
  for_each_object(j.value("layers", json::array()), [&](const json& o) {
    json fields = o;
    fields.erase("properties");  // only the objects that set some have them
    keys("object", fields);
  });
  return out;
}

// The round trip above holds for the form the levels are written in now:
// when the generator's form changes, write tiled_level_four.tmj again and
// re-save it with Tiled 1.8 (see README, Making levels in Tiled).
TEST(TiledFormat, TheLevelsAreWrittenInTheFormTheTiled18FixtureCameFrom) {
  const json fixture = json::parse(read_file(ZANTREL_TEST_DIR "/fixtures/tiled_level_four.tmj").value_or(""));
  const std::set<std::string> known = form_of(fixture);
  for (const auto& f : shipped_layouts()) {
    if (f.filename().string().rfind("level_", 0) != 0) continue;
    const json j = json::parse(read_file(f.string()).value_or(""));
    for (const std::string& form : form_of(j)) EXPECT_TRUE(known.count(form)) << f.filename() << ": " << form;
  }
}

// A level as plain point objects: every tile object's picture and size
// turned back into the scale properties they stand for. Our kinds tileset
// centres each picture on its entity's origin, so the point stays.
json as_plain_objects(json j) {
  std::map<uint64_t, std::pair<double, double>> sizes;
  for (const auto& ts : j["tilesets"])
    for (const auto& t : ts.value("tiles", json::array()))
      sizes[ts["firstgid"].get<uint64_t>() + t["id"].get<uint64_t>()] = {t.value("imagewidth", 0.0),
                                                                          t.value("imageheight", 0.0)};
  for (auto& layer : j["layers"]) {
    if (!layer.contains("objects")) continue;
    for (auto& o : layer["objects"]) {
      if (!o.contains("gid")) continue;
      const auto [w, h] = sizes.at(o["gid"].get<uint64_t>() & 0x0FFFFFFFu);
      json props = o.value("properties", json::array());
      if (o["width"].get<double>() != w) props.push_back({{"name", "scale_x"}, {"type", "float"}, {"value", o["width"].get<double>() / w}});
      if (o["height"].get<double>() != h) props.push_back({{"name", "scale_y"}, {"type", "float"}, {"value", o["height"].get<double>() / h}});
      o.erase("gid");
      o["width"] = 0;
      o["height"] = 0;
      o["point"] = true;
      if (!props.empty()) o["properties"] = props;
    }
  }
  return j;
}

// Tile objects are how the levels show in Tiled; read as tile objects or as
// plain objects, a level starts with the same entities, field for field.
TEST(TiledFormat, EveryLevelAsTileObjectsStartsAsItDoesAsPlainObjects) {
  int levels = 0;
  for (const auto& f : shipped_layouts()) {
    if (f.parent_path().filename() != "scenes" || f.filename().string().rfind("level_", 0) != 0) continue;
    const std::string name = f.stem().string();
    const json tiled = json::parse(read_file(f.string()).value_or(""));
    test::TestWorld as_tiles, as_points;
    as_points.add_scene_json(as_plain_objects(tiled).dump(), name);
    as_tiles.start(name);
    as_points.start(name);
    as_tiles.run(2);
    as_points.run(2);
    const auto a = as_tiles.dump()["entities"], b = as_points.dump()["entities"];
    ASSERT_GT(a.size(), 100u) << name;
    ASSERT_EQ(a.size(), b.size()) << name;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << name << " entity " << i;
    ++levels;
  }
  EXPECT_EQ(levels, 8);
}

// Tile objects of other tilesets: the point is the middle of the object's
// picture whatever the tileset's alignment; size gives the scale, a flip a
// negative one, a turn the angle, and a scale property of the object's own wins.
TEST(TiledFormat, ATileObjectPlacesItsKindAtTheMiddleOfItsPicture) {
  const char* map = R"({"width": 20, "height": 15, "tilewidth": 32, "tileheight": 32,
    "tilesets": [
      {"firstgid": 1, "name": "cut", "image": "sheet.png", "tilewidth": 16, "tileheight": 8, "columns": 2,
       "tiles": [{"id": 0, "type": "spike"}, {"id": 1, "properties": [{"name": "kind", "type": "string", "value": "win"}]}]},
      {"firstgid": 3, "name": "pictures", "objectalignment": "topleft",
       "tiles": [{"id": 4, "class": "checkpoint", "image": "c.png", "imagewidth": 40, "imageheight": 20},
                 {"id": 5, "type": "portal", "image": "gone.png"},
                 {"id": 6, "type": "painted_elsewhere", "image": "gone.png"}]}],
    "layers": [{"type": "objectgroup", "objects": [
      {"id": 1, "gid": 1, "x": 100, "y": 100, "width": 16, "height": 8},
      {"id": 2, "gid": 2, "type": "spike_down", "x": 100, "y": 100, "width": 32, "height": 8},
      {"id": 3, "gid": 2147483649, "x": 0, "y": 50, "width": 16, "height": 16},
      {"id": 4, "gid": 7, "x": 10, "y": 20, "width": 80, "height": 20},
      {"id": 5, "gid": 7, "x": 10, "y": 20, "width": 80, "height": 20,
       "properties": [{"name": "scale_x", "type": "float", "value": 3}]},
      {"id": 6, "gid": 8, "x": 10, "y": 20, "width": 64, "height": 32},
      {"id": 7, "gid": 9, "x": 10, "y": 20, "width": 30, "height": 30},
      {"id": 8, "gid": 99, "x": 10, "y": 20, "width": 30, "height": 30},
      {"id": 9, "gid": 1, "x": 100, "y": 100, "width": 16, "height": 8, "rotation": 90},
      {"id": 10, "gid": 7, "x": 10, "y": 20, "width": 40, "height": 20, "rotation": 180},
      {"id": 11, "gid": 7, "x": 10, "y": 20, "width": 40, "height": 20, "rotation": 360}]}]})";
  register_all_kinds();  // the art catalogue knows the size of its own pictures
  std::string err;
  auto def = parse_tiled_scene(map, "m", err);
  ASSERT_TRUE(def) << err;
  struct Want {
    std::string kind;
    double x, y;
    std::map<std::string, PropValue> props;
  };
  const std::vector<Want> want = {
      {"spike", 108, 96, {}},                                   // bottom-left alignment, picture size
      {"spike_down", 116, 96, {{"scale_x", 2.0}}},              // its own type before its tile's
      {"spike", 8, 42, {{"scale_x", -1.0}, {"scale_y", 2.0}}},  // flipped left to right
      {"checkpoint", 50, 30, {{"scale_x", 2.0}}},               // top-left alignment
      {"checkpoint", 50, 30, {{"scale_x", 3.0}}},               // the property wins
      {"portal", 42, 36, {{"scale_x", 2.0}}},                   // no size in the file: our picture's (32 x 32)
      {"painted_elsewhere", 25, 35, {}},                        // no size anywhere: scale 1, warned
      {"", 25, 5, {}},  // a tile the file does not hold and no type: no kind, named where kinds are checked
      // Turned clockwise about the alignment point: the middle moves with
      // the picture, the angle turns the other way.
      {"spike", 104, 108, {{"angle", -90.0}}},
      {"checkpoint", -10, 10, {{"angle", -180.0}}},
      {"checkpoint", 30, 30, {}},  // a whole turn is none
  };
  ASSERT_EQ(def->layout.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(def->layout[i].kind, want[i].kind) << i;
    EXPECT_EQ(def->layout[i].x, want[i].x) << i;
    EXPECT_EQ(def->layout[i].y, want[i].y) << i;
    EXPECT_EQ(def->layout[i].props, want[i].props) << i;
  }
  ASSERT_EQ(def->warnings.size(), 1u);
  EXPECT_NE(def->warnings[0].find("object 7 (painted_elsewhere)"), std::string::npos) << def->warnings[0];
}

TEST(TiledFormat, AnUnknownKindIsNamedWithItsObjectOnStandardErrorAndInTheTrace) {
  test::TempDir d;
  d.write("misspelt.tmj", R"({"width": 20, "height": 15, "tilewidth": 32, "tileheight": 32,
    "properties": [{"name": "name", "type": "string", "value": "misspelt"}], "layers": [
    {"type": "objectgroup", "objects": [
      {"id": 1, "type": "spike", "x": 100, "y": 100},
      {"id": 7, "type": "spkie", "x": 200, "y": 100}]}]})");
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --frames 5 --save-dir " + d.file("save") +
                          " --scene-file " + d.file("misspelt.tmj") + " --trace " + d.file("t.jsonl");
  const auto [status, out] = test::run_command(cmd);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("misspelt.tmj: unknown kind 'spkie' (object 7) places nothing"), std::string::npos) << out;
  EXPECT_EQ(out.find("'spike'"), std::string::npos) << out;
  bool traced = false;
  std::istringstream lines(d.read("t.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object() || e.value("event", "") != "unknown_kind") continue;
    traced = true;
    EXPECT_EQ(e.value("kind", ""), "spkie");
    EXPECT_EQ(e.value("object", 0), 7);
    EXPECT_EQ(e.value("scene", ""), "misspelt");
  }
  EXPECT_TRUE(traced);
}

}  // namespace
}  // namespace zt
