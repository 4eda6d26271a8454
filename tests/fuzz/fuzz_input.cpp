// Fuzzes the input-script parser: any bytes give a script or a one-line
// error, and a parsed script written back out parses to the same events.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "runtime/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string err;
  auto s = zt::parse_input_script(text, err);
  if (!s) {
    if (err.empty() || err.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  std::string out;
  for (const auto& e : s->events) out += zt::format_script_event(e) + "\n";
  auto again = zt::parse_input_script(out, err);
  if (!again || again->events.size() != s->events.size()) std::abort();
  for (size_t i = 0; i < s->events.size(); ++i) {
    const auto &x = s->events[i], &y = again->events[i];
    if (x.frame != y.frame || x.type != y.type || x.key != y.key || x.text != y.text || x.button != y.button ||
        x.down != y.down)
      std::abort();
  }
  return 0;
}
