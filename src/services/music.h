// Background music: the persistent `music_player` keeps a default track
// playing; F5 and the options panel's music button `music_choose` step the
// stored track through the five-track cycle.
#pragma once
#include <optional>
#include "frontend/hover_button.h"
#include "runtime/entity.h"

namespace zt {

// Sound numbers of the three tracks beyond track_a/track_b/track_c, as the
// sound catalogue numbers them (these defaults serve when it has none).
int snd_unity_number();
int snd_timelapse_number();
int snd_Wolm_number();

// The track cycle: track_b -> track_a -> snd_unity -> snd_timelapse ->
// snd_Wolm -> track_b. Any other value has no successor.
std::optional<double> music_next(double music);

// Steps `Music` along the cycle, writes the new value to Save.ini under
// "Music" / "track" and plays the new track in place of whatever background
// track played; a value off the cycle is left alone, nothing is written and
// the music goes on as it was.
void music_step(World& w);

// Stops every background track and plays `Music` once.
void music_play_chosen(World& w);

// Whether any of the six background tracks is playing.
bool music_track_playing(const World& w);
// Stops every background track.
void music_stop_tracks(World& w);

// Creates the music keeper unless one exists: there is never more than one.
void music_keeper_ensure(World& w);

class music_player : public Entity {
 public:
  void on_input() override;  // F5 released: the next track of the cycle
  void on_frame() override;  // a silent track is replaced by a default one
};

class music_choose : public HoverButton {
 public:
  music_choose() : HoverButton({.fade_delay = 12, .lit_frame = 1, .hover_sound = true,
                                .press_sound = false}) {}
  void on_press() override;
};

void register_music_kinds();

}  // namespace zt
