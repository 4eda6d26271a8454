#include "services/system.h"
#include <cstdio>
#include "runtime/world.h"
#include "services/settings.h"

namespace zt::services {

void debug_log(World& w, const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  w.trace_event("service", {{"call", std::string("debug_log")}, {"text", line}});
}

void open_store_page(World& w) {
  const std::string url = settings(w).store_url;
  (void)w.open_url(url);  // the runtime records the call in the trace
}

}  // namespace zt::services
