/*
 * Pulls the claimed values out of a run record's header, finds or replaces the proof inside a
 * level's JSON, and tidies a shown name. The two level functions share parse and proof_property,
 * so reading and replacing act on the same property. Input that cannot be used comes back as
 * nullopt or as unset header fields, and nothing is kept between calls.
 */
#include "upload.h"
#include <cstdlib>
#include <nlohmann/json.hpp>
#include "runtime/json_depth.h"

namespace zs {

// A field whose line is missing keeps its default, while a number strtoll cannot read becomes 0. A
// repeated key overwrites the earlier value, and other # lines are passed over.
RunHeader read_run_header(const std::string& run) {
  RunHeader h;
  size_t pos = 0;
  while (pos < run.size()) {
    size_t end = run.find('\n', pos);
    if (end == std::string::npos) end = run.size();
    const std::string line = run.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] != '#') break;  // the header is the leading comments
    auto value = [&](const char* key) -> const char* {
      const std::string k = std::string("# ") + key + " ";
      return line.rfind(k, 0) == 0 ? line.c_str() + k.size() : nullptr;
    };
    if (const char* v = value("hash")) h.hash = v;
    else if (const char* v = value("frames")) h.frames = std::strtoll(v, nullptr, 10);
    else if (const char* v = value("goal")) h.goal = std::strtoll(v, nullptr, 10);
  }
  return h;
}

namespace {

std::optional<nlohmann::ordered_json> parse(const std::string& text) {
  if (!zt::json_depth_within(text)) return std::nullopt;
  // The false turns exceptions off, so bad syntax gives a discarded value, tested next.
  // ordered_json keeps members in file order for level_with_proof to write back.
  auto j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// The first property named zantrel_proof with text for its value, as the game reads it.
nlohmann::ordered_json* proof_property(nlohmann::ordered_json& j) {
  // contains goes first because operator[] on a mutable object would insert a missing key.
  if (!j.contains("properties") || !j["properties"].is_array()) return nullptr;
  for (auto& p : j["properties"])
    if (p.is_object() && p.contains("name") && p["name"].is_string() && p["name"] == "zantrel_proof" &&
        p.contains("value") && p["value"].is_string())
      return &p;
  return nullptr;
}

}  // namespace

std::optional<std::string> proof_of_level(const std::string& level_text) {
  auto j = parse(level_text);
  if (!j) return std::nullopt;
  nlohmann::ordered_json* p = proof_property(*j);
  if (!p) return std::nullopt;
  return (*p)["value"].get<std::string>();
}

std::optional<std::string> level_with_proof(const std::string& level_text, const std::string& run) {
  auto j = parse(level_text);
  if (!j) return std::nullopt;
  nlohmann::ordered_json* p = proof_property(*j);
  if (!p) return std::nullopt;
  (*p)["value"] = run;
  try {
    return j->dump(1) + "\n";
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // the run is not UTF-8 text
  }
}

std::optional<std::string> clean_name(const std::string& name, size_t max_bytes) {
  size_t a = 0, b = name.size();
  while (a < b && name[a] == ' ') ++a;
  while (b > a && name[b - 1] == ' ') --b;
  std::string out = name.substr(a, b - a);
  if (out.empty() || out.size() > max_bytes) return std::nullopt;
  for (unsigned char c : out)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  // Whole UTF-8 only: a name is shown by the game's text renderer.
  for (size_t i = 0; i < out.size();) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
    // byte such as 0x80 gives 0 and is refused.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > out.size()) return std::nullopt;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(out[i + k]) & 0xC0) != 0x80) return std::nullopt;
    i += n;
  }
  return out;
}

}  // namespace zs
