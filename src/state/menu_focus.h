// Keyboard and pad focus for every menu. On a screen with buttons one of
// them holds the focus. The first press of the arrows, the d-pad or the
// stick on a screen shows it, drawn as a glowing frame; later ones move it
// to the nearest button that way. Once it shows, Enter, Space or the pad's
// south button press it; before that those keys keep the meaning they have
// without the focus (on most screens, none). Escape or the east button press
// the screen's way back, where it has one, shown or not. In a level the arrows
// run the byte; only once it is won do they steer the win screen's buttons.
// A press is a
// click on the button's middle, so each button acts exactly as it does for
// the pointer, which keeps working as before: moving it onto a button moves
// the focus there (and hides the frame until the keys steer it again).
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

// Whether the focus shows (the keys or the pad have steered it on this screen).
bool menu_focus_shown(const World& w);

}  // namespace zt
