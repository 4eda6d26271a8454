// Where the program's messages go when it was started as a window program.
#pragma once

namespace zt {

// Windows starts the game without a console. Messages written to a file or a
// pipe the caller set up go there untouched; otherwise the console of the
// command prompt the game was typed into takes them, and with `open_new`
// (--verbose, --headless) a console of the game's own opens when it was not
// started from one. Elsewhere this does nothing.
void attach_console(bool open_new);

}  // namespace zt
