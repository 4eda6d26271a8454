// Fuzzes the scene-layout loader: any bytes give a scene or an error.
#include <cstdint>
#include <string>
#include "runtime/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string err;
  auto def = zt::parse_tiled_scene(text, "fuzz", err);
  if (def) {
    for (auto& [name, path] : def->paths) {
      (void)path.length();
      (void)path.at(0.5);
    }
  }
  return 0;
}
