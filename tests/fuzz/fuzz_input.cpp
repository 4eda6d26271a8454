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
    // One line of printable text, whatever bytes the script held.
    if (err.empty()) std::abort();
    for (char c : err)
      if (c < 0x20 || c == 0x7f) std::abort();
    return 0;
  }
  std::string out;
  for (const auto& e : s->events) out += zt::format_script_event(e) + "\n";
  auto again = zt::parse_input_script(out, err);
  if (!again || again->events.size() != s->events.size()) std::abort();
  for (size_t i = 0; i < s->events.size(); ++i) {
    const auto &x = s->events[i], &y = again->events[i];
    if (x.frame != y.frame || x.type != y.type || x.key != y.key || x.text != y.text || x.button != y.button ||
        x.down != y.down || x.x != y.x || x.y != y.y || x.pad != y.pad)
      std::abort();
  }
  return 0;
}
