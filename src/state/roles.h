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
// Solid kinds 1 to 3 (solid kind 1 also stops the falling start marker).
inline constexpr std::array<const char*, 3> solid = {"wall_move", "wall_fall", "black_block"};
// Deadly kinds 1 to 6: hazards with no touch handler of their own for the player.
inline constexpr std::array<const char*, 6> deadly = {"spike", "spike_down", "obstancles",
                                                      "spike_move", "bullet", "boss_bullet"};
inline constexpr const char* goal = "win";
inline constexpr const char* final_goal = "win_final";
inline constexpr const char* push = "push";
inline constexpr const char* jump_boost = "jump_boost";

// --- Other subsystems ----------------------------------------------------------
inline constexpr const char* pointer = "cursor";          // the win buttons' pointer
inline constexpr const char* shot_stop = "barrier";       // stops turret shots; core bounces off it
inline constexpr const char* home_sending = "home";       // sends a portal rider home
inline constexpr const char* floor_kind = "wall_title";   // solid floor of title and customisation
inline constexpr const char* hides_control = "text_box";  // its presence hides the Escape button

// The kinds whose entities count as the running player for checkpoints,
// switches, portals, dialogue triggers and the editor's goal.
inline constexpr const char* running_player = "player";

}  // namespace zt::roles
