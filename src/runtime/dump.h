// The world as JSON after the last frame (the --dump contract).
#pragma once
#include <nlohmann/json.hpp>
#include "runtime/world.h"

namespace zt {

nlohmann::ordered_json dump_world(World& w);
// A number as the dump and the trace write it: whole numbers without a
// fraction, the shortest round-trip text otherwise, null for NaN and infinity.
nlohmann::ordered_json json_number(double v);
// The fields a visitor walks, as one JSON object (tests use it too).
nlohmann::ordered_json fields_json(FieldHost& host);
nlohmann::ordered_json entity_json(Entity& e);

}  // namespace zt
