/*
 * Builds sounds by arithmetic in float buffers that the caller sizes and owns. Notes are added on
 * top of one another, so a buffer must start zeroed, and the sum may pass full scale. Levelling or
 * the tanh squash then works on the finished mix, in place.
 */
#include "art/synth.h"
#include <algorithm>
#include <cmath>
#include "runtime/assets.h"

namespace zt::art {

double midi_hz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

double peak_db(const std::vector<float>& buf) {
  float peak = 0;
  for (float v : buf) peak = std::max(peak, std::fabs(v));
  return peak > 0 ? 20 * std::log10(peak) : -200;
}

// Averages power only over windows whose mean square exceeds 1e-6 (-60 dB), so gaps don't drag the
// level down: half silence, half 0.1 RMS still reads about -20. Returns -200 when nothing passes.
double rms_db(const std::vector<float>& buf) {
  const size_t win = static_cast<size_t>(kRate / 20);
  double sum = 0;
  size_t count = 0;
  for (size_t a = 0; a < buf.size(); a += win) {
    const size_t b = std::min(buf.size(), a + win);
    double s = 0;
    for (size_t i = a; i < b; ++i) s += static_cast<double>(buf[i]) * buf[i];
    if (b > a && s / static_cast<double>(b - a) > 1e-6) sum += s, count += b - a;
  }
  return count > 0 && sum > 0 ? 10 * std::log10(sum / static_cast<double>(count)) : -200;
}

void level_to(std::vector<float>& buf, double target_db, double ceiling_db) {
  if (asset_work_abandoned()) return;
  const double now = rms_db(buf);
  if (now < -150) return;
  const double gain = std::pow(10.0, (target_db - now) / 20);
  const double ceiling = std::pow(10.0, ceiling_db / 20), knee = ceiling * 0.7;
  for (float& v : buf) {
    double x = v * gain, m = std::fabs(x);
    // Below the knee samples stay linear; above it they bend towards the ceiling. With a ceiling
    // of 1, 1.0 becomes 0.7 + 0.3 * tanh(1), about 0.93.
    if (m > knee) m = knee + (ceiling - knee) * std::tanh((m - knee) / (ceiling - knee));
    v = static_cast<float>(x < 0 ? -m : m);
  }
}

void add_note(std::vector<float>& buf, const Note& n, uint32_t seed) {
  if (asset_work_abandoned()) return;  // the sound will not be played: stop at once
  int s0 = samples_for(n.start);
  int len = samples_for(n.length);
  if (len <= 0 || s0 >= static_cast<int>(buf.size())) return;
  int end = std::min(static_cast<int>(buf.size()), s0 + len);
  int att = std::max(1, samples_for(n.attack)), rel = std::max(1, samples_for(n.release));
  double phase = 0;
  double ratio = n.f0 > 0 ? n.f1 / n.f0 : 1;
  uint32_t rng = seed * 2654435761u + 1;
  float held = 0;
  for (int i = std::max(0, s0); i < end; ++i) {
    int k = i - s0;
    double t = static_cast<double>(k) / len;
    double f = ratio == 1 ? n.f0 : n.f0 * std::pow(ratio, t);
    if (n.vibrato != 0) f *= std::pow(2.0, n.vibrato * std::sin(2 * 3.14159265 * 6 * k / kRate) / 12);
    // Accumulating phase keeps the wave continuous while glide and vibrato change f.
    phase += f / kRate;
    phase -= std::floor(phase);
    double v = 0;
    switch (n.wave) {
      case Wave::Sine: v = std::sin(2 * 3.14159265358979 * phase); break;
      case Wave::Square: v = phase < n.duty ? 0.8 : -0.8; break;
      case Wave::Saw: v = 2 * phase - 1; break;
      case Wave::Triangle: v = 4 * std::fabs(phase - 0.5) - 1; break;
      case Wave::Noise: {
        // Sample-and-hold noise: its "pitch" is how often it changes.
        if (phase < f / kRate || k == 0) {
          rng = rng * 1664525u + 1013904223u;
          held = static_cast<float>((rng >> 8) / 8388608.0 - 1.0);
        }
        v = held;
        break;
      }
    }
    // Release counts from the note's full length, so a note cut by the buffer's end may not fade
    // out.
    double env = std::min(1.0, static_cast<double>(k) / att) * std::min(1.0, static_cast<double>(len - k) / rel);
    buf[static_cast<size_t>(i)] += static_cast<float>(v * env * n.volume);
  }
}

void finish(std::vector<float>& buf, double gain) {
  for (float& s : buf) s = static_cast<float>(std::tanh(s * gain));
}

}  // namespace zt::art
