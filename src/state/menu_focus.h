// Keyboard and pad focus for every menu. On a screen with buttons one of
// them holds the focus, drawn as a glowing frame: the arrows, the d-pad or
// the stick move it to the nearest button that way; Enter, Space or the
// pad's south button press it; Escape or the east button press the screen's
// way back, where it has one. A press is a click on the button's middle,
// so each button acts exactly as it does for the pointer, which keeps
// working as before: moving it onto a button moves the focus there.
#pragma once
#include <cstdint>

namespace zt {

class World;

// Hooks the focus into the world's frame (input and drawing).
void install_menu_focus(World& w);

// While held (a screen waiting for a key to bind), the focus neither moves
// nor presses: every key and button goes to the screen. A scene change lets go.
void menu_focus_hold(World& w, bool hold);

// The id of the entity holding the focus, 0 when the screen has no buttons.
int64_t menu_focus_id(const World& w);

}  // namespace zt
