// ONLINE LEVELS, opened from the level creator's slot screen (its ONLINE
// LEVELS plate, O, or the pad's Y): the level server's list with each level's name,
// author, likes, clears and best time; play a level (it is fetched, checked
// and taken into the first free slot as an import is, then played), like it,
// submit your best run of it, see its board and race any record there as a
// ghost; upload the level proven in the editor's slot. With no server set,
// or none reachable, it says so in one line and nothing else changes.
// Keyboard, pad, mouse and touch; every request runs on the online client's
// thread and its answer is taken at the start of a frame.
#pragma once
#include <string>

namespace zt {

class World;

void install_online_screen(World& w);
bool online_screen_open(World& w);

}  // namespace zt
