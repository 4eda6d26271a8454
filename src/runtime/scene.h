// Scenes: an entry of the ordered scene list, loaded from a Tiled map.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "runtime/num.h"

namespace zt {

class World;

struct View {
  double x = 0, y = 0, width = 640, height = 480, angle = 0;
};

struct Path {
  std::vector<std::pair<double, double>> points;
  bool closed = false;
  double length() const;
  // The point at fraction t (0..1) of the length.
  std::pair<double, double> at(double t) const;
};

using PropValue = std::variant<double, std::string>;

struct Placed {
  std::string kind;
  double x = 0, y = 0;
  std::map<std::string, PropValue> props;
  int object_id = 0;  // the Tiled object's id, for messages (0: from a tile layer or code)
};

struct SceneDef {
  std::string name;
  double width = 640, height = 480;
  View view0;
  Colour background = 0;
  // What the scene's start sets, from the map properties `which` and
  // `frame_rate`; unset keeps what the scene before set.
  std::optional<double> which, frame_rate;
  std::vector<Placed> layout;
  std::map<std::string, Path> paths;  // polylines of the layout, by name
  std::string source;  // file it came from
  bool game_data = false;  // one of the game's own layouts, from its data folder
  // What the file says that the game may read otherwise than its designer
  // meant, one line each (the game and level_check print them).
  std::vector<std::string> warnings;
};

// What the game says of a placed object no kind of the game takes: a kind it
// does not know, or an object whose kind cannot be told at all.
std::string unknown_kind_message(const Placed& p);

using CreationCode = std::function<void(World&)>;

// The size of the game's own Tiled picture of a kind, for a tile object whose
// tileset no longer says (Tiled saves a tile without its picture's size when
// it could not open the image). The art catalogue sets it; false: unknown.
using KindPictureSize = std::function<bool(const std::string& kind, double& w, double& h)>;
void set_kind_picture_size(KindPictureSize fn);

// Loads a Tiled JSON map (.tmj). On failure returns nullopt with a one-line
// error. The scene name is the map property "name", else the file's stem.
std::optional<SceneDef> load_tiled_scene(const std::string& path, std::string& error);
// `base_dir`: the map's folder, where external tilesets are looked for (none
// are read when it is empty).
std::optional<SceneDef> parse_tiled_scene(const std::string& json_text, const std::string& stem,
                                          std::string& error, const std::string& base_dir = "");

}  // namespace zt
