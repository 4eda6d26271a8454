// Each subsystem registers its kinds (and declares the sprites its kinds
// collide with) in one function; register_all_kinds calls them in turn.
#pragma once

namespace zt {

void register_state_kinds();        // src/state
void register_player_kinds();       // src/player
void register_elements_kinds();     // src/elements
void register_progression_kinds();  // src/progression
void register_story_kinds();        // src/story
void register_frontend_kinds();     // src/frontend
void register_editor_kinds();       // src/editor
void register_services_kinds();     // src/services
void register_art();                // src/art: sprite painters, sounds, music

// Registers every kind, sprite and sound once; safe to call again.
void register_all_kinds();

}  // namespace zt
