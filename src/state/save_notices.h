// Failed saves said on the screen: each failure the save area reports (a full
// disk, a read-only save area, a folder that is a link) is shown once, a few
// seconds, at the top of the view, one after the other; standard error has
// heard of it already. The game plays on.
#pragma once

namespace zt {

class World;

void install_save_notices(World& w);

}  // namespace zt
