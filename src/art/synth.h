// Our small synthesiser: oscillators, envelopes, pitch sweeps and noise, and
// the loudness measures and levelling every sound goes through.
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

// Loudness, as our sounds are levelled and reported: RMS over the parts
// that sound (50 ms windows above -60 dBFS, so silence does not count) and
// the sample peak, both in dB of full scale.
double rms_db(const std::vector<float>& buf);
double peak_db(const std::vector<float>& buf);
// Scales the sound to the RMS `target_db`, then rounds off the peaks that
// would pass `ceiling_db` (a soft knee, sample by sample, so a loop stays
// seamless).
void level_to(std::vector<float>& buf, double target_db, double ceiling_db);
// Every effect and track is levelled to these.
inline constexpr double kLevelRmsDb = -18, kCeilingDb = -1;

}  // namespace zt::art
