// The touch-partner roles: which kind fills each role that the rules of the
// player, the hazards, the win buttons and the front end name. This is the one
// place that assigns them; each line says why.
#pragma once
#include <array>

namespace zt::roles {

// --- The runner's partners ---------------------------------------------------
// The floor and wall of every level; solid so the runtime puts the player back
// before the landing rule runs. The start marker lands on it.
inline constexpr const char* main_wall = "wall";
// Solid kinds 1 to 3, all things a runner should be able to stand on:
//  1 cut_wall: the always-visible patterned wall piece; the falling start
//    marker lands on it like on the main wall.
//  2 barrier: the wall that stops turret shots (and that the story's core
//    bounces off); solid to the runner too, so a shot-proof wall is never a
//    trap it sinks into.
//  3 wall_fall: the crumbling floor. Its landing rule is the floor-only form,
//    so hanging under one with flipped gravity gives no jump back.
// The pushed and the carrying blocks (wall_move, wall_move_new) are not solid:
// the player has to overlap them to push or board them. black_block is
// scenery: a solid block rising through a standing runner would swallow it.
inline constexpr std::array<const char*, 3> solid = {"cut_wall", "barrier", "wall_fall"};
// Deadly kinds 1 to 6: every hazard with no touch handler of its own for the
// player kills on contact, so whatever looks dangerous is dangerous. The two
// kinds of shot share the family "shot" (bullet, boss_bullet) so that both
// fit the six slots: a turret or boss whose shots passed through harmlessly
// would be pointless. The turret and boss themselves are harmless housings.
// spike_fall kills through its own touch handler.
inline constexpr std::array<const char*, 6> deadly = {"spike", "spike_down", "obstancles",
                                                      "spike_move", "spike_move_fall", "shot"};
// The goal of levels one to seven: a glowing gate that starts the win
// sequence; not solid, so the runner passes into it.
inline constexpr const char* goal = "win";
// The last level's goal: flashes white and opens the credits instead.
inline constexpr const char* final_goal = "win_final";
// A conveyor strip: not solid, so it keeps shoving a runner standing in it
// to the right, frame after frame, unless a wall is just ahead.
inline constexpr const char* push = "push";
// A springy pad: touching it makes the next pointer jump stronger until the
// runner lands on the main wall again.
inline constexpr const char* jump_boost = "jump_boost";

// --- Other subsystems ----------------------------------------------------------
// The win buttons' pointer: an invisible entity that follows the mouse or the
// touch point and has a mask only while the left button or a finger is down,
// so a click or tap on a win button touches it (the win sequence creates one
// when the level placed none).
inline constexpr const char* pointer = "cursor";
inline constexpr const char* shot_stop = "barrier";       // stops turret shots; core bounces off it
// Sends a movable block (wall_move) home when the block is pushed onto it,
// as the send-home key does: a level can reset a block pushed too far.
inline constexpr const char* home_sending = "home";
// The turret's sprite has 7 frames: 0 is the ready (firing) look and a reveal
// picks one of the idle looks 1 to 6. Frame numbers are read as they stand,
// never wrapped, so a turret fires in a steady 48-frame rhythm while it has
// not been revealed and goes quiet for good once the player has come near:
// the danger is the rhythm seen from afar, never a random one in six.
inline constexpr int turret_frames = 7;
inline constexpr bool turret_frame_wraps = false;
inline constexpr const char* floor_kind = "wall_title";   // solid floor of title and customisation
// While a dialogue box shows, the on-screen Escape button hides so that it
// never covers the text; taps then go to the dialogue.
inline constexpr const char* hides_control = "text_box";

// The running player for checkpoints, switches, portals, dialogue triggers
// and the editor's goal: a family holding both runner kinds, so a placed
// player1 takes checkpoints and rides portals like a player. Use it with
// is(), first(), all() and touch lists like a kind.
inline constexpr const char* running_player = "runner";
inline constexpr std::array<const char*, 2> running_player_kinds = {"player", "player1"};

// --- Families --------------------------------------------------------------------
// master: what stands for the player's presence, measured by the proximity
// reveal, the body markers' glow, the crumbling and the send-back tests. The
// two runners, and the frozen talking copy so that hazards around a dialogue
// stay shown. The start marker and the flying ghost are left out: a ghost
// passing a crumbling floor must not break it, and the level's hazards show
// only once the byte itself has landed.
inline constexpr std::array<const char*, 3> master_kinds = {"player", "player1", "player_talking"};
// time_back_parent: what the rewind records and steps back. Only the runners
// own a recording.
inline constexpr std::array<const char*, 2> time_back_parent_kinds = {"player", "player1"};

}  // namespace zt::roles
