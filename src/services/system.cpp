#include "services/system.h"
#include <cstdio>
#include "runtime/world.h"
#include "services/settings.h"

namespace zt::services {

void debug_log(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  W().trace_event("service", {{"call", std::string("debug_log")}, {"text", line}});
}

void open_store_page() {
  const std::string url = settings().store_url;
  (void)W().open_url(url);  // the runtime records the call in the trace
}

}  // namespace zt::services
