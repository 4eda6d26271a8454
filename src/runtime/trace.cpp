/*
 * Turns an event into one line of JSON for the open file, the in-memory list, or both.
 */
#include "runtime/trace.h"
#include <nlohmann/json.hpp>
#include "runtime/dump.h"
#include "runtime/files.h"

namespace zt {

bool Trace::open(const std::string& path) {
  // Binary: the same bytes, one '\n' a line, on every system.
  auto f = std::make_unique<std::ofstream>(fs_path(path), std::ios::binary | std::ios::trunc);
  // A failed open leaves any earlier trace file in use.
  if (!*f) return false;
  out_ = std::move(f);
  return true;
}

void Trace::event(int64_t frame, const std::string& name, const TraceFields& fields) {
  nlohmann::ordered_json j;
  j["frame"] = frame;
  j["event"] = name;
  for (const auto& [k, v] : fields) {
    if (auto* d = std::get_if<double>(&v)) j[k] = json_number(*d);
    else if (auto* s = std::get_if<std::string>(&v)) j[k] = *s;
    else j[k] = std::get<bool>(v);
  }
  // Indent -1 keeps the object on one line; invalid UTF-8 is replaced, where the default handler
  // would throw.
  std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (out_) *out_ << line << '\n';
  // Moved last, as the file write still reads it.
  if (keep_) lines_.push_back(std::move(line));
}

void Trace::flush() {
  if (out_) out_->flush();
}

}  // namespace zt
