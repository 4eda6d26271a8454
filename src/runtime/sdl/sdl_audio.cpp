#include "runtime/sdl/sdl_audio.h"
#include <SDL.h>
#include <cstdio>
#include "runtime/assets.h"
#include "runtime/files.h"
#include "runtime/sdl/sdl_platform.h"

namespace zt {

Mixer::Mixer(bool open_device, std::string override_dir) : override_dir_(std::move(override_dir)) {
  if (!open_device) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "zantrel: no sound device (%s); playing silent\n", SDL_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(32);
  slots_.resize(all_sounds().size());
  // Overrides load at once (they are files); our own sounds are synthesised
  // off the main thread, effects first since they are short.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (override_dir_.empty()) break;
    std::string path = override_dir_ + "/" + all_sounds()[i].name + ".wav";
    if (!file_exists(path)) continue;
    slots_[i].chunk = Mix_LoadWAV(path.c_str());
    if (slots_[i].chunk) slots_[i].ready = true;
  }
  thread_ = std::thread([this] { worker(); });
}

Mixer::~Mixer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& s : slots_)
    if (s.chunk) Mix_FreeChunk(s.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Mixer::worker() {
  const auto& defs = all_sounds();
  for (int pass = 0; pass < 2 && !stop_; ++pass) {
    for (size_t i = 0; i < defs.size() && !stop_; ++i) {
      if (defs[i].music != (pass == 1)) continue;
      {
        std::lock_guard<std::mutex> lk(mu_);
        if (slots_[i].ready) continue;
      }
      std::vector<float> smp = defs[i].synth ? defs[i].synth() : std::vector<float>{};
      std::lock_guard<std::mutex> lk(mu_);
      if (slots_[i].ready) continue;
      slots_[i].samples = std::move(smp);
      slots_[i].ready = true;
    }
  }
}

Mix_Chunk* Mixer::chunk_of(int sound) {
  if (sound < 0 || sound >= static_cast<int>(slots_.size())) return nullptr;
  Slot& s = slots_[static_cast<size_t>(sound)];
  if (s.chunk) return s.chunk;
  std::vector<float> smp;
  {
    std::lock_guard<std::mutex> lk(mu_);
    if (!s.ready) {
      // A short effect is quicker to make here than to wait for.
      const SoundDef& d = all_sounds()[static_cast<size_t>(sound)];
      if (d.music || !d.synth) return nullptr;
      s.samples = d.synth();
      s.ready = true;
    }
    smp = std::move(s.samples);
    s.samples.clear();
  }
  if (smp.empty()) smp.assign(64, 0.0f);
  std::vector<uint8_t> wav = wav_bytes(smp);
  s.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  return s.chunk;
}

void Mixer::play(int sound, bool loop) {
  if (!open_ || sound < 0 || sound >= static_cast<int>(slots_.size())) return;
  Mix_Chunk* c = chunk_of(sound);
  if (!c) {
    Slot& s = slots_[static_cast<size_t>(sound)];
    s.pending = true;
    s.pending_loop = loop;
    return;
  }
  Mix_PlayChannel(-1, c, loop ? -1 : 0);
}

void Mixer::stop(int sound) {
  if (!open_ || sound < 0 || sound >= static_cast<int>(slots_.size())) return;
  Slot& s = slots_[static_cast<size_t>(sound)];
  s.pending = false;
  if (!s.chunk) return;
  int n = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < n; ++ch)
    if (Mix_Playing(ch) && Mix_GetChunk(ch) == s.chunk) Mix_HaltChannel(ch);
}

void Mixer::stop_all() {
  if (!open_) return;
  for (auto& s : slots_) s.pending = false;
  Mix_HaltChannel(-1);
}

void Mixer::update() {
  if (!open_) return;
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.pending) continue;
    if (Mix_Chunk* c = chunk_of(static_cast<int>(i))) {
      s.pending = false;
      Mix_PlayChannel(-1, c, s.pending_loop ? -1 : 0);
    }
  }
}

}  // namespace zt
