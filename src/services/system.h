// The small system services the game uses besides adverts and notifications:
// the debug log and the store page.
#pragma once
#include <string>

namespace zt {
class World;
}

namespace zt::services {

// One line of the debug log: written to standard error and to the world's trace.
void debug_log(World& w, const std::string& line);

// Opens the game's store page (the "store" / "url" setting) with the
// platform's open-a-web-page operation. The result is not used by the game.
void open_store_page(World& w);

}  // namespace zt::services
