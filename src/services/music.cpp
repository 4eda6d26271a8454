#include "services/music.h"
#include <array>
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "runtime/world.h"
#include "services/declare.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

namespace {

int catalogue_number(const char* name, int fallback) {
  const SoundDef* d = sound_def(sound_index(name));
  return d && d->number >= 0 ? d->number : fallback;
}

}  // namespace

int snd_unity_number() { return catalogue_number("snd_unity", 26); }
int snd_timelapse_number() { return catalogue_number("snd_timelapse", 27); }
int snd_Wolm_number() { return catalogue_number("snd_Wolm", 28); }

std::optional<double> music_next(double music) {
  const double cycle[] = {track_b, track_a, static_cast<double>(snd_unity_number()),
                          static_cast<double>(snd_timelapse_number()),
                          static_cast<double>(snd_Wolm_number())};
  constexpr int n = 5;
  for (int i = 0; i < n; ++i)
    if (feq(music, cycle[i])) return cycle[(i + 1) % n];
  return std::nullopt;
}

namespace {

std::array<int, 6> track_numbers() {
  return {track_a, track_b, track_c, snd_unity_number(), snd_timelapse_number(), snd_Wolm_number()};
}

}  // namespace

bool music_track_playing(const World& w) {
  for (int n : track_numbers())
    if (w.sound_playing(n)) return true;
  return false;
}

void music_stop_tracks(World& w) {
  for (int n : track_numbers()) w.sound_stop(n);
}

void music_play_chosen(World& w) {
  music_stop_tracks(w);
  w.sound_play(static_cast<int>(G().Music));
}

void music_keeper_ensure(World& w) {
  if (!w.exists("music_player")) w.create("music_player", 0, 0);
}

void music_step(World& w) {
  IniHandle save(w, save_files::kSave);
  if (auto next = music_next(G().Music)) {
    G().Music = *next;
    save.write_number("Music", "track", *next);
    // The chosen track is what the user hears next, at once.
    music_play_chosen(w);
  }
  save.close();
}

void music_player::on_input() {
  if (world->key_released(K_F5)) music_step(*world);
}

void music_player::on_frame() {
  World& w = *world;
  if (w.sound_playing(static_cast<int>(G().Music))) return;
  G().Music = w.rng.choose({static_cast<double>(track_b), static_cast<double>(track_a)});
  w.sound_play(static_cast<int>(G().Music));
}

void music_choose::on_press() {
  // Silences everything, then plays the chosen track; a keeper takes over
  // when it ends (the title's pointer start made none), so the game is never
  // left silent.
  world->sound_stop_all();
  music_step(*world);
  music_keeper_ensure(*world);
}

void register_music_kinds() {
  if (Kinds::get().find("music_player")) return;
  // Lives across scene changes until code removes it.
  Kinds::get().add<music_player>(services::kind_info("music_player", "", true));
  // A row button of the options grid: 128 by 32, its caption centred on (x + 32, y + 16).
  services::declare_sprite("spr_music_choose", 128, 32, 2, 32, 0);
  Kinds::get().add<music_choose>(services::kind_info("music_choose", "spr_music_choose"));
}

}  // namespace zt
