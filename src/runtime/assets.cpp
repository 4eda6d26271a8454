/*
 * Keeps two process-wide tables, sprites and sounds, each a vector of definitions plus a map from
 * name to position. Registering a known name overwrites its slot, and nothing is removed, so an
 * index stays good for the whole run. Lookups turn a name into an index and an index into a
 * definition. The tables have no lock, so registration must not overlap use on another thread.
 */
#include "runtime/assets.h"
#include <unordered_map>

namespace zt {

namespace {
struct SpriteTable {
  std::vector<SpriteDef> defs;
  std::unordered_map<std::string, int> by_name;
};
// Built on the first call, so registration from another file's static initialiser finds a ready
// table.
SpriteTable& sprites() {
  static SpriteTable t;
  return t;
}
struct SoundTable {
  std::vector<SoundDef> defs;
  std::unordered_map<std::string, int> by_name;
  std::unordered_map<int, int> by_number;
};
SoundTable& sounds() {
  static SoundTable t;
  return t;
}
}  // namespace

namespace {
uint64_t g_sprite_version = 0;
}  // namespace

uint64_t sprite_catalogue_version() { return g_sprite_version; }

int add_sprite(SpriteDef def) {
  ++g_sprite_version;
  auto& t = sprites();
  auto it = t.by_name.find(def.name);
  if (it != t.by_name.end()) {
    // Keep a painter already given if the new declaration has none.
    if (!def.painter) def.painter = t.defs[static_cast<size_t>(it->second)].painter;
    // The slot is reused, so indices already handed out now see the new definition.
    t.defs[static_cast<size_t>(it->second)] = std::move(def);
    return it->second;
  }
  int i = static_cast<int>(t.defs.size());
  // The name is copied into the map before the move below empties it.
  t.by_name.emplace(def.name, i);
  t.defs.push_back(std::move(def));
  return i;
}

int declare_sprite(std::string_view name, int w, int h, double ox, double oy, int frames) {
  SpriteDef d;
  d.name = std::string(name);
  d.width = w;
  d.height = h;
  d.origin_x = ox;
  d.origin_y = oy;
  d.frames = frames;
  // The right and bottom edges are exclusive and left and top stay 0, so a width of 32 covers
  // columns 0 to 31.
  d.bbox_right = w;
  d.bbox_bottom = h;
  return add_sprite(std::move(d));
}

int sprite_index(std::string_view name) {
  auto& t = sprites();
  auto it = t.by_name.find(std::string(name));
  return it == t.by_name.end() ? -1 : it->second;
}

// The pointer lasts only until a new sprite is added, since the vector may then move; keep the
// index instead.
const SpriteDef* sprite_def(int index) {
  auto& t = sprites();
  if (index < 0 || index >= static_cast<int>(t.defs.size())) return nullptr;
  return &t.defs[static_cast<size_t>(index)];
}

const std::vector<SpriteDef>& all_sprites() { return sprites().defs; }

bool set_sprite_painter(std::string_view name, SpritePainter p) {
  int i = sprite_index(name);
  if (i < 0) return false;
  // The version is not raised here, because a painter changes no box.
  sprites().defs[static_cast<size_t>(i)].painter = std::move(p);
  return true;
}

int add_sound(SoundDef def) {
  auto& t = sounds();
  auto it = t.by_name.find(def.name);
  int i;
  if (it != t.by_name.end()) {
    i = it->second;
    t.defs[static_cast<size_t>(i)] = std::move(def);
  } else {
    i = static_cast<int>(t.defs.size());
    t.by_name.emplace(def.name, i);
    t.defs.push_back(std::move(def));
  }
  const SoundDef& d = t.defs[static_cast<size_t>(i)];
  // A negative number, the default, is left out; if two sounds share a number, the later
  // registration answers for it.
  if (d.number >= 0) t.by_number[d.number] = i;
  return i;
}

int sound_index(std::string_view name) {
  auto& t = sounds();
  auto it = t.by_name.find(std::string(name));
  return it == t.by_name.end() ? -1 : it->second;
}

const SoundDef* sound_def(int index) {
  auto& t = sounds();
  if (index < 0 || index >= static_cast<int>(t.defs.size())) return nullptr;
  return &t.defs[static_cast<size_t>(index)];
}

const SoundDef* sound_by_number(int number) {
  auto& t = sounds();
  auto it = t.by_number.find(number);
  return it == t.by_number.end() ? nullptr : &t.defs[static_cast<size_t>(it->second)];
}

const std::vector<SoundDef>& all_sounds() { return sounds().defs; }

namespace {
thread_local const std::atomic<bool>* abandon_flag = nullptr;
}  // namespace

// Only the pointer is kept, so the flag must outlive its use or be cleared with null first.
void set_abandon_flag(const std::atomic<bool>* flag) { abandon_flag = flag; }
bool asset_work_abandoned() { return abandon_flag && abandon_flag->load(std::memory_order_relaxed); }

}  // namespace zt
