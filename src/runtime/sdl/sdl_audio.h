// Sound through SDL2_mixer. The world's frame-based model decides what is
// playing; the mixer only makes it audible. Effects are synthesised on a
// background thread at start; a music track (tens of megabytes once made)
// is made there when first asked for, and a track not heard for a while is
// let go. WAV overrides are loaded at once.
#pragma once
#include <SDL_mixer.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zt {

class Mixer {
 public:
  // Opens the audio device; on failure the game runs silent (noted once).
  Mixer(bool open_device, std::string override_dir);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // `from`: seconds into the sound to begin at (a loop then goes on from
  // its start).
  void play(int sound, bool loop, double from = 0);
  void stop(int sound);
  void stop_all();
  // Starts sounds whose samples were not ready when asked for.
  void update();
  bool active() const { return open_; }
  // Loudness of music and of effects, 0 to 1: heard at once, on what plays
  // now as on what plays next.
  void set_volume(double music, double effects);

 private:
  // A sound begun part-way: a chunk over the rest of the sound's samples
  // (a loop: the rest, then the beginning, in a buffer of its own).
  struct Partial {
    Mix_Chunk* chunk = nullptr;
    std::vector<uint8_t> rotated;  // a loop's own buffer; empty: the sound's own
  };
  struct Slot {
    Mix_Chunk* chunk = nullptr;  // set by the worker (or an override) under mu_
    bool ready = false;          // the chunk (or an override) is there
    bool wanted = false;         // music: asked for, for the worker to make
    bool overridden = false;     // a WAV file: never let go
    int64_t last_used = 0;       // play() count when last started
    bool pending = false, pending_loop = false;
    double pending_from = 0;
    std::vector<std::unique_ptr<Partial>> partials;
  };
  Mix_Chunk* chunk_of(int sound);  // nullptr while not ready
  void start(Slot& s, Mix_Chunk* c, bool loop, double from);
  bool playing(const Mix_Chunk* c) const;
  void free_partials(Slot& s, bool all);
  void worker();
  Mix_Chunk* make_chunk(const std::vector<float>& samples) const;
  void release_old_music(size_t keep);
  // Plays `c` on a free channel at the loudness of its sort of sound.
  void play_channel(int sound, Mix_Chunk* c, bool loop);
  int volume_of(int sound) const;

  bool open_ = false;
  std::string override_dir_;
  std::vector<Slot> slots_;
  std::mutex mu_;
  std::condition_variable wake_;  // music asked for, or quitting
  std::atomic<bool> stop_{false};
  int64_t plays_ = 0;
  std::thread thread_;
  double music_volume_ = 1, effects_volume_ = 1;
  std::vector<int> channel_sound_;  // by channel: the sound it was last given
};

}  // namespace zt
