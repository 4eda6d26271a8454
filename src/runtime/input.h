// Input as the simulation sees it: keys, the typed-text buffer, the pointer
// (mouse or touch), gamepad and on-screen virtual keys. Live events from the
// platform and scripted events from an input script both land here.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

// Key codes: letters and digits are their lower-case ASCII codes.
enum Key : int {
  K_NONE = 0,
  K_BACKSPACE = 8,
  K_ENTER = 13,
  K_ESCAPE = 27,
  K_SPACE = 32,
  K_0 = '0', K_1, K_2, K_3, K_4, K_5, K_6, K_7, K_8, K_9,
  K_A = 'a', K_B, K_C, K_D, K_E, K_F, K_G, K_H, K_I, K_J, K_K, K_L, K_M,
  K_N, K_O, K_P, K_Q, K_R, K_S, K_T, K_U, K_V, K_W, K_X, K_Y, K_Z,
  K_LEFT = 256, K_RIGHT, K_UP, K_DOWN, K_SHIFT,
  K_F1, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
  K_COUNT
};

// "a", "enter", "f5" ... as used by input scripts. Returns K_NONE if unknown.
Key key_from_name(std::string_view name);  // any letter case; K_NONE if none
std::string key_names();                   // every key name, for messages
std::string key_name(Key k);

enum MouseButton : int { MB_LEFT = 0, MB_RIGHT = 1, MB_COUNT = 2 };

// Gamepad buttons by number, as the game and input scripts name them. The
// numbers the game's rules use: 1 pauses (Start), 3 submits and fires (the
// south face button, which also jumps and presses menu buttons), 4 is the
// fourth face button (north). The platform maps a controller's buttons here
// through SDL's game-controller layout, so every pad reads alike.
enum PadButton : int {
  PB_NONE = 0,
  PB_START = 1,
  PB_EAST = 2,   // "b": backs out of menus
  PB_SOUTH = 3,  // "a"
  PB_NORTH = 4,  // "y"
  PB_WEST = 5,   // "x"
  PB_LB = 6, PB_RB = 7, PB_BACK = 8, PB_L3 = 9, PB_R3 = 10,
  PB_DPAD_UP = 11, PB_DPAD_DOWN = 12, PB_DPAD_LEFT = 13, PB_DPAD_RIGHT = 14,
  PB_GUIDE = 15,
  PB_LT = 16, PB_RT = 17,  // the triggers, pulled past half way
};
inline constexpr int kPadButtons = 18;
// Controllers read at once; each keeps its own state, and the game sees a
// button held while any of them holds it.
inline constexpr int kMaxPads = 4;
// "a", "start", "dpad_left" ... for a named pad button; "" for none.
std::string pad_button_name(int b);
// The number of a named pad button ("a", "lb", "dpad_left" ...; any letter
// case), or PB_NONE.
int pad_button_from_name(std::string_view name);

// The left stick's four directions, as pad events (stick numbers -1 to -4 in
// scripts and recordings).
enum StickDir : int { STICK_LEFT = 0, STICK_RIGHT = 1, STICK_UP = 2, STICK_DOWN = 3, STICK_DIRS = 4 };

inline constexpr char kTypedBackspace = '\b';

struct VirtualKey {
  Key key;
  double x, y, w, h;  // overlay (screen) rectangle
};

struct InputState {
  std::array<bool, K_COUNT> held{}, pressed{}, released{};
  bool any_pressed = false;

  // Pointer, as a fraction of the view port (0..1 each way), so it maps both
  // to scene points (through the view) and to overlay points (through the
  // overlay's logical size). Until the mouse moves or a touch lands it lies
  // off the screen, on no button.
  double ptr_u = -1, ptr_v = -1;
  // The window changed size this frame (full screen toggled, dragged): a
  // pointer that moves with it was not moved by the player.
  bool window_resized = false;
  std::array<bool, MB_COUNT> mb_held{}, mb_pressed{}, mb_released{};

  // Pad buttons as the game sees them: held while any pad holds it, pressed
  // when the first pad presses it, released when the last lets go.
  std::array<bool, kPadButtons> pad_held{}, pad_pressed{}, pad_released{};
  bool stick_left = false, stick_right = false;         // event this frame
  bool stick_left_held = false, stick_right_held = false;
  bool stick_up = false, stick_down = false;             // event this frame
  bool stick_up_held = false, stick_down_held = false;
  std::array<bool, STICK_DIRS> stick_let_go{};           // a direction let go this frame
  // Each pad's own buttons and stick directions.
  std::array<std::array<bool, kPadButtons>, kMaxPads> pad_dev{};
  std::array<std::array<bool, STICK_DIRS>, kMaxPads> stick_dev{};
  // Characters typed this frame (UTF-8); the world appends them to its
  // typed-text buffer. Backspace arrives as K_BACKSPACE; each repeat of a
  // held Backspace arrives here as kTypedBackspace, which deletes the
  // character before it instead.
  std::string typed;
  // The game went out of sight this frame (the browser's tab or app was
  // hidden): a level pauses itself, as Escape would.
  bool hidden = false;
  // A finger touched the screen this frame (also counted as a left press).
  // Only live touches set it: scripts and recordings have none.
  bool touch_pressed = false;

  // What was held as this frame began (before any of its events): a
  // recording needs it to write a frame's edges in the order that gives
  // back both its edges and what is held after them.
  std::array<bool, K_COUNT> held_before{};
  std::array<bool, MB_COUNT> mb_held_before{};
  std::array<bool, kPadButtons> pad_held_before{};
  std::array<bool, STICK_DIRS> stick_held_before{};

  // Start a new frame: pressed/released flags and events clear.
  void begin_frame();
  void key_down(Key k);
  void key_up(Key k);
  void mouse_down(int b);
  void mouse_up(int b);
  // Live input lets go through these: a key or button let go in the very
  // frame it went down (a quick tap, a touchpad's tap-to-click, or a frame
  // the game took long over) still counts as held in that frame, and its
  // release comes at the start of the next, as a scripted tap's does. Held
  // tests (running, jumping, the editor's right button) thus see every tap.
  void key_let_go(Key k);
  void mouse_let_go(int b);
  std::array<bool, K_COUNT> up_due{};
  std::array<bool, MB_COUNT> mb_up_due{};
  void pad_down(int b, int pad = 0);
  void pad_up(int b, int pad = 0);
  void stick(bool left, bool down, int pad = 0);
  void stick_dir(int dir, bool down, int pad = 0);
  // A pad unplugged: whatever it held is let go.
  void pad_gone(int pad);
};

// One event of an input script, at an absolute frame of the run.
struct ScriptEvent {
  // PointerScreen: the pointer as fractions of the screen (0 to 1 across and
  // down), the form the world keeps it in, so a recording replays exactly.
  // Typed text is written `type "TEXT"` when it can stand between quotes on
  // one line, else `type-bytes HEX` (a quote, a line break, a backspace).
  enum Type { Press, Release, Tap, Type_, Pointer, PointerGui, Button, Click, Pad, PointerScreen };
  int64_t frame = 0;
  Type type = Press;
  Key key = K_NONE;
  std::string text;
  double x = 0, y = 0;
  int button = 0;      // mouse button, or pad button number, or -1 - StickDir for the stick
  bool down = true;
  int pad = 0;         // which pad (0 is the first)
};

struct InputScript {
  std::vector<ScriptEvent> events;  // sorted by frame, stable
};

// Parses a script. On error returns nullopt and sets `error` to a one-line
// message naming the line.
std::optional<InputScript> parse_input_script(std::string_view text, std::string& error);
std::string format_script_event(const ScriptEvent& e);

// The downs (true) and ups (false) that bring a key or button held `before`
// a frame to `after`, with its pressed and released flags as given: a
// release then a press keeps it held, a press then a release lets it go.
std::vector<bool> edge_sequence(bool before, bool pressed, bool released, bool after);

}  // namespace zt
