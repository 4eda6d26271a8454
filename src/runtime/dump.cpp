/*
 * Builds the JSON picture of a world from the inside out: dump_world writes the world's own
 * values, then appends what entity_json returns for each living entity. Field names are not listed
 * again here: a ToJson visitor goes to the host or entity and writes each field it is shown into
 * the object it refers to. The ordered JSON type keeps members in the order they were written.
 */
#include "runtime/dump.h"
#include <cmath>

namespace zt {

nlohmann::ordered_json json_number(double v) {
  if (!std::isfinite(v)) return nullptr;  // JSON has no NaN or infinity
  // Whole numbers print without a fraction ("255", not "255.0"): the
  // shortest text that reads back as the same double.
  if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0 && !(v == 0 && std::signbit(v)))
    return static_cast<int64_t>(v);
  // Fractions, magnitudes from 2^53 up and negative zero stay doubles; as an integer, -0.0 would
  // lose its sign.
  return v;
}

namespace {

class ToJson : public FieldVisitor {
 public:
  explicit ToJson(nlohmann::ordered_json& j) : j_(j) {}
  // Integer and boolean fields arrive here too, as doubles, through FieldVisitor's forwarding
  // overloads; true becomes 1.
  void field(const char* name, double& v) override { j_[name] = json_number(v); }
  void field(const char* name, std::string& v) override { j_[name] = v; }
  void field(const char* name, std::vector<double>& v) override {
    auto a = nlohmann::ordered_json::array();
    for (double d : v) a.push_back(json_number(d));
    j_[name] = a;
  }

 private:
  nlohmann::ordered_json& j_;
};

}  // namespace

nlohmann::ordered_json fields_json(FieldHost& host) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  ToJson t(j);
  host.visit_fields(t);
  return j;
}

nlohmann::ordered_json entity_json(Entity& e) {
  nlohmann::ordered_json j;
  j["id"] = e.id;
  j["kind"] = e.kind_name();
  j["active"] = e.active;
  // Shared fields land directly in the entity's object, while the kind's own go under "fields", so
  // equal names cannot overwrite each other.
  ToJson shared(j);
  e.visit_shared(shared);
  j["sprite_name"] = e.sprite_name();
  nlohmann::ordered_json own = nlohmann::ordered_json::object();
  ToJson t(own);
  e.visit_fields(t);
  j["fields"] = own;
  return j;
}

nlohmann::ordered_json dump_world(World& w) {
  nlohmann::ordered_json j;
  j["frame"] = w.frame_count;
  j["scene"] = w.scene_name();
  j["scene_frame"] = w.scene_frame;
  j["frame_rate"] = json_number(w.frame_rate);
  j["view"] = {{"x", json_number(w.view.x)},
               {"y", json_number(w.view.y)},
               {"width", json_number(w.view.width)},
               {"height", json_number(w.view.height)},
               {"angle", json_number(w.view.angle)}};
  j["background"] = w.background;
  j["state"] = w.game_state ? fields_json(*w.game_state) : nlohmann::ordered_json::object();
  j["typed_text"] = w.typed_text;
  j["sounds_playing"] = w.sounds_playing();
  j["particles"] = w.particles.total_particles();
  auto ents = nlohmann::ordered_json::array();
  for (Entity* e : w.entities())
    if (e->alive) ents.push_back(entity_json(*e));
  j["entities"] = ents;
  return j;
}

}  // namespace zt
