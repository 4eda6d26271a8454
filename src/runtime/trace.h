// The event trace: one JSON object a line, each with "frame" and "event".
#pragma once
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zt {

using TraceValue = std::variant<double, std::string, bool>;
using TraceFields = std::vector<std::pair<std::string, TraceValue>>;

class Trace {
 public:
  bool open(const std::string& path);
  bool enabled() const { return out_ != nullptr || keep_; }
  void event(int64_t frame, const std::string& name, const TraceFields& fields);
  // Tests may keep the lines in memory instead of a file.
  void keep_in_memory(bool on) { keep_ = on; }
  const std::vector<std::string>& lines() const { return lines_; }
  void flush();

 private:
  std::unique_ptr<std::ofstream> out_;
  bool keep_ = false;
  std::vector<std::string> lines_;
};

}  // namespace zt
