#include "runtime/sdl/sdl_audio.h"
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "runtime/assets.h"
#include "runtime/files.h"
#include "runtime/sdl/sdl_platform.h"

namespace zt {

namespace {

void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes lines of its own on standard error for each device it cannot
// open (eight on a machine with no sound card) before SDL gives up on it;
// the one line below says the same, so ALSA's reports are silenced. SDL
// loads ALSA itself when it is there; the game does not link it.
void silence_alsa_reports() {
  void* lib = SDL_LoadObject("libasound.so.2");
  if (!lib) return;  // kept loaded: the handler stays set while SDL uses ALSA
  using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  if (auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(lib, "snd_lib_error_set_handler"))) set(quiet_alsa);
  SDL_ClearError();
}

}  // namespace

Mixer::Mixer(bool open_device, std::string override_dir) : override_dir_(std::move(override_dir)) {
  if (!open_device) return;
  silence_alsa_reports();
  // Buffers of 512 frames (11.6 ms): an effect sounds sooner after its
  // cause, and closing the device at quit waits on SDL's audio thread for
  // half as long (it sleeps a buffer at a time).
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
    std::fprintf(stderr, "zantrel: no sound device (%s); playing silent\n", SDL_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(32);
  channel_sound_.assign(32, -1);
  slots_.resize(all_sounds().size());
  // Overrides load at once (they are files); our own sounds are synthesised
  // off the main thread, effects first since they are short.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (override_dir_.empty()) break;
    std::string path = override_dir_ + "/" + all_sounds()[i].name + ".wav";
    if (!file_exists(path)) continue;
    slots_[i].chunk = Mix_LoadWAV(path.c_str());
    if (slots_[i].chunk) slots_[i].ready = slots_[i].overridden = true;
  }
#ifndef __EMSCRIPTEN__
  thread_ = std::thread([this] { worker(); });
#endif
}

Mixer::~Mixer() {
  {
    std::lock_guard<std::mutex> lk(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& s : slots_) {
    free_partials(s, true);
    if (s.chunk) Mix_FreeChunk(s.chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* Mixer::make_chunk(const std::vector<float>& samples) const {
  std::vector<uint8_t> wav = wav_bytes(samples.empty() ? std::vector<float>(64, 0.0f) : samples);
  return Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
}

// Effects first, all of them (they are short); then each track the game
// asks for, as it asks. Chunks are made here too: turning a whole track
// into the device's form is itself a stall the frame should not take.
void Mixer::worker() {
  // Quitting sets stop_: the sound being made then ends at its next note
  // instead of holding the game's exit up for a whole track.
  set_abandon_flag(&stop_);
  const auto& defs = all_sounds();
  for (size_t i = 0; i < defs.size() && !stop_; ++i) {
    if (defs[i].music) continue;
    {
      std::lock_guard<std::mutex> lk(mu_);
      if (slots_[i].ready) continue;
    }
    Mix_Chunk* c = make_chunk(defs[i].synth ? defs[i].synth() : std::vector<float>{});
    std::lock_guard<std::mutex> lk(mu_);
    if (slots_[i].ready) {  // the main thread made it first
      Mix_FreeChunk(c);
      continue;
    }
    slots_[i].chunk = c;
    slots_[i].ready = true;
  }
  for (;;) {
    size_t want = defs.size();
    {
      std::unique_lock<std::mutex> lk(mu_);
      wake_.wait(lk, [&] {
        if (stop_) return true;
        for (size_t i = 0; i < slots_.size(); ++i)
          if (slots_[i].wanted && !slots_[i].ready) return want = i, true;
        return false;
      });
      if (stop_) return;
    }
    std::vector<float> smp = defs[want].synth ? defs[want].synth() : std::vector<float>{};
    if (stop_) return;  // cut short: not the track
    Mix_Chunk* c = make_chunk(smp);
    std::lock_guard<std::mutex> lk(mu_);
    slots_[want].chunk = c;
    slots_[want].ready = true;
  }
}

Mix_Chunk* Mixer::chunk_of(int sound) {
  if (sound < 0 || sound >= static_cast<int>(slots_.size())) return nullptr;
  Slot& s = slots_[static_cast<size_t>(sound)];
  std::lock_guard<std::mutex> lk(mu_);
  if (s.ready) return s.chunk;
  const SoundDef& d = all_sounds()[static_cast<size_t>(sound)];
#ifdef __EMSCRIPTEN__
  constexpr bool kWorker = false;  // the page has no thread: a track is made when first played
#else
  constexpr bool kWorker = true;
#endif
  if (d.music && kWorker) {
    if (!s.wanted) {
      s.wanted = true;
      wake_.notify_all();
    }
    return nullptr;
  }
  // A short effect is quicker to make here than to wait for.
  s.chunk = make_chunk(d.synth ? d.synth() : std::vector<float>{});
  s.ready = true;
  return s.chunk;
}

// Tracks are the memory: all of them made would hold over 100 MB. The
// `keep` most recently started stay, and any still sounding; the others go
// and are made again if asked for.
void Mixer::release_old_music(size_t keep) {
  const auto& defs = all_sounds();
  std::vector<size_t> tracks;
  {
    std::lock_guard<std::mutex> lk(mu_);  // the worker may be filling a slot
    for (size_t i = 0; i < slots_.size(); ++i)
      if (defs[i].music && slots_[i].ready && slots_[i].chunk && !slots_[i].overridden) tracks.push_back(i);
  }
  if (tracks.size() <= keep) return;
  std::sort(tracks.begin(), tracks.end(), [&](size_t a, size_t b) { return slots_[a].last_used > slots_[b].last_used; });
  for (size_t k = keep; k < tracks.size(); ++k) {
    Slot& s = slots_[tracks[k]];
    if (playing(s.chunk) || s.pending) continue;
    free_partials(s, true);
    std::lock_guard<std::mutex> lk(mu_);
    Mix_FreeChunk(s.chunk);
    s.chunk = nullptr;
    s.ready = s.wanted = false;
  }
}

bool Mixer::playing(const Mix_Chunk* c) const {
  const int n = Mix_AllocateChannels(-1);
  // Mix_GetChunk still returns the last chunk of a finished channel, hence the Mix_Playing test.
  for (int ch = 0; ch < n; ++ch)
    if (Mix_Playing(ch) && Mix_GetChunk(ch) == c) return true;
  return false;
}

// A part-way chunk shares or owns its samples, never the sound's chunk
// itself: freed once silent (or stopped), the sound's own chunk stays.
void Mixer::free_partials(Slot& s, bool all) {
  std::erase_if(s.partials, [&](const std::unique_ptr<Partial>& p) {
    if (!all && playing(p->chunk)) return false;
    Mix_FreeChunk(p->chunk);  // a quick-loaded chunk: its samples are not freed
    return true;
  });
}

void Mixer::start(Slot& s, Mix_Chunk* c, bool loop, double from) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  const Uint32 frame_bytes = static_cast<Uint32>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
  Uint32 offset = 0;
  if (from > 0 && frame_bytes > 0 && freq > 0) {
    const double frames = std::floor(from * freq);
    const double whole = static_cast<double>(c->alen / frame_bytes);
    offset = static_cast<Uint32>(std::min(frames, whole)) * frame_bytes;
  }
  if (offset == 0 || offset >= c->alen) {
    play_channel(static_cast<int>(&s - slots_.data()), c, loop);
    return;
  }
  auto p = std::make_unique<Partial>();
  if (loop) {
    // The rest and then the beginning, looped: each round is the sound's own
    // length, begun where it was.
    p->rotated.resize(c->alen);
    std::memcpy(p->rotated.data(), c->abuf + offset, c->alen - offset);
    std::memcpy(p->rotated.data() + (c->alen - offset), c->abuf, offset);
    p->chunk = Mix_QuickLoad_RAW(p->rotated.data(), c->alen);
  } else {
    p->chunk = Mix_QuickLoad_RAW(c->abuf + offset, c->alen - offset);
  }
  if (!p->chunk) {
    play_channel(static_cast<int>(&s - slots_.data()), c, loop);
    return;
  }
  p->chunk->volume = c->volume;
  play_channel(static_cast<int>(&s - slots_.data()), p->chunk, loop);
  s.partials.push_back(std::move(p));
}

int Mixer::volume_of(int sound) const {
  const auto& defs = all_sounds();
  const bool music = sound >= 0 && sound < static_cast<int>(defs.size()) && defs[static_cast<size_t>(sound)].music;
  const double v = std::clamp(music ? music_volume_ : effects_volume_, 0.0, 1.0);
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

void Mixer::play_channel(int sound, Mix_Chunk* c, bool loop) {
  const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0) return;
  if (ch >= static_cast<int>(channel_sound_.size())) channel_sound_.resize(static_cast<size_t>(ch) + 1, -1);
  channel_sound_[static_cast<size_t>(ch)] = sound;
  Mix_Volume(ch, volume_of(sound));
}

void Mixer::set_volume(double music, double effects) {
  music_volume_ = music;
  effects_volume_ = effects;
  if (!open_) return;
  for (size_t ch = 0; ch < channel_sound_.size(); ++ch)
    if (channel_sound_[ch] >= 0) Mix_Volume(static_cast<int>(ch), volume_of(channel_sound_[ch]));
}

void Mixer::play(int sound, bool loop, double from) {
  if (!open_ || sound < 0 || sound >= static_cast<int>(slots_.size())) return;
  Slot& s = slots_[static_cast<size_t>(sound)];
  Mix_Chunk* c = chunk_of(sound);
  s.last_used = ++plays_;
  if (!c) {
    s.pending = true;
    s.pending_loop = loop;
    s.pending_from = from;
    return;
  }
  start(s, c, loop, from);
}

void Mixer::stop(int sound) {
  if (!open_ || sound < 0 || sound >= static_cast<int>(slots_.size())) return;
  Slot& s = slots_[static_cast<size_t>(sound)];
  s.pending = false;
  Mix_Chunk* own = nullptr;
  {
    std::lock_guard<std::mutex> lk(mu_);
    own = s.ready ? s.chunk : nullptr;
  }
  if (!own) return;
  int n = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < n; ++ch) {
    if (!Mix_Playing(ch)) continue;
    const Mix_Chunk* c = Mix_GetChunk(ch);
    bool mine = c == own;
    for (const auto& p : s.partials) mine = mine || c == p->chunk;
    if (mine) Mix_HaltChannel(ch);
  }
  free_partials(s, true);
}

void Mixer::stop_all() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& s : slots_) {
    s.pending = false;
    free_partials(s, true);
  }
}

void Mixer::update() {
  if (!open_) return;
  release_old_music(2);
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.partials.empty()) free_partials(s, false);
    if (!s.pending) continue;
    if (Mix_Chunk* c = chunk_of(static_cast<int>(i))) {
      s.pending = false;
      start(s, c, s.pending_loop, s.pending_from);
    }
  }
}

}  // namespace zt
