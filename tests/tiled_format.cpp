// Scene layouts as Tiled writes and reads them: the kind of an object is its
// `type` (older files wrote `class`, still read), and every property has one
// type in every file, so a designer's Tiled shows and keeps the same fields.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <nlohmann/json.hpp>
#include "runtime/files.h"
#include "runtime/scene.h"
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
  ASSERT_EQ(def->layout.size(), 3u);
  EXPECT_EQ(def->layout[0].kind, "spike");
  EXPECT_EQ(def->layout[1].kind, "checkpoint");
  EXPECT_EQ(def->layout[2].kind, "win");
  EXPECT_EQ(def->layout[2].x, 50);
}

// tiled18_level_four.tmj is level_four opened in Debian's Tiled 1.8.2 and
// saved back (tiled --export-map json): its own key order, no tileset image
// fields, properties sorted. The game must read the same level from it.
TEST(TiledFormat, ALevelSavedBackByTiled18PlacesTheSameEntities) {
  std::string err;
  auto ours = load_tiled_scene(ZANTREL_ASSET_DIR "/scenes/level_four.tmj", err);
  ASSERT_TRUE(ours) << err;
  auto saved = load_tiled_scene(ZANTREL_TEST_DIR "/fixtures/tiled18_level_four.tmj", err);
  ASSERT_TRUE(saved) << err;
  EXPECT_EQ(saved->name, ours->name);
  EXPECT_EQ(saved->width, ours->width);
  EXPECT_EQ(saved->height, ours->height);
  EXPECT_EQ(saved->view0.y, ours->view0.y);
  ASSERT_EQ(saved->layout.size(), ours->layout.size());
  for (size_t i = 0; i < ours->layout.size(); ++i) {
    const Placed &a = ours->layout[i], &b = saved->layout[i];
    EXPECT_EQ(b.kind, a.kind) << i;
    EXPECT_EQ(b.x, a.x) << i << " " << a.kind;
    EXPECT_EQ(b.y, a.y) << i << " " << a.kind;
    EXPECT_EQ(b.props, a.props) << i << " " << a.kind;
  }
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
