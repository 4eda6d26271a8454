// Our small synthesiser: oscillators, envelopes, pitch sweeps and noise for
// effects, and a score renderer for the looping music tracks.
#pragma once
#include <cstdint>
#include <vector>

namespace zt::art {

inline constexpr int kRate = 44100;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Samples of `seconds` rounded to whole samples; sound lengths use this so
// the catalogue's length equals what the synthesiser makes.
inline int samples_for(double seconds) { return static_cast<int>(seconds * kRate + 0.5); }

struct Note {
  double start = 0, length = 0.1;  // seconds
  double f0 = 440, f1 = 440;       // pitch sweeps exponentially from f0 to f1
  Wave wave = Wave::Square;
  double volume = 0.3;
  double attack = 0.005, release = 0.05;  // seconds
  double duty = 0.5;      // square waves
  double vibrato = 0;     // depth in semitones (6 Hz)
};

// Mixes one note into buf (which must be long enough; the rest is cut).
void add_note(std::vector<float>& buf, const Note& n, uint32_t seed = 1);
// Soft clipping of the whole buffer to keep peaks below full scale.
void finish(std::vector<float>& buf, double gain = 1.0);
double midi_hz(double midi);

struct Score {
  double bpm = 120;
  int bars = 32;             // of four beats
  int root = 57;             // midi note of the key
  std::vector<int> scale;    // semitone steps of the mode
  std::vector<int> chords;   // scale degree of each bar's chord (cycled)
  Wave lead = Wave::Square, pad = Wave::Saw, bass = Wave::Triangle;
  int lead_density = 2;      // notes per beat at most
  bool drums = true, ticks = false;
  double swing = 0;
  uint32_t seed = 1;
};
double score_seconds(const Score& s);
std::vector<float> render_score(const Score& s);

}  // namespace zt::art
