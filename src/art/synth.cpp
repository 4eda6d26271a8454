#include "art/synth.h"
#include <algorithm>
#include <cmath>

namespace zt::art {

double midi_hz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

void add_note(std::vector<float>& buf, const Note& n, uint32_t seed) {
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
    double f = n.f0 * std::pow(ratio, t);
    if (n.vibrato != 0) f *= std::pow(2.0, n.vibrato * std::sin(2 * 3.14159265 * 6 * k / kRate) / 12);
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
    double env = std::min(1.0, static_cast<double>(k) / att) * std::min(1.0, static_cast<double>(len - k) / rel);
    buf[static_cast<size_t>(i)] += static_cast<float>(v * env * n.volume);
  }
}

void finish(std::vector<float>& buf, double gain) {
  for (float& s : buf) s = static_cast<float>(std::tanh(s * gain));
}

double score_seconds(const Score& s) { return s.bars * 4 * 60.0 / s.bpm; }

std::vector<float> render_score(const Score& s) {
  std::vector<float> buf(static_cast<size_t>(samples_for(score_seconds(s))), 0.0f);
  double beat = 60.0 / s.bpm;
  auto degree = [&](int d) {  // scale degree (may exceed the octave) to semitones
    int n = static_cast<int>(s.scale.size());
    int oct = d >= 0 ? d / n : -((-d + n - 1) / n);
    int idx = d - oct * n;
    return s.scale[static_cast<size_t>(idx)] + 12 * oct;
  };
  uint32_t rng = s.seed * 747796405u + 2891336453u;
  auto rnd = [&]() {
    rng = rng * 1664525u + 1013904223u;
    return (rng >> 8) / 16777216.0;
  };
  int prev = 4;
  for (int bar = 0; bar < s.bars; ++bar) {
    int chord = s.chords[static_cast<size_t>(bar) % s.chords.size()];
    double t0 = bar * 4 * beat;
    // The form: an intro and an outro of pads and bass, the melody between.
    bool intro = bar < 2 || bar >= s.bars - 1;
    for (int v = 0; v < 3; ++v) {
      double m = s.root + degree(chord + 2 * v);
      add_note(buf, {t0, 4 * beat, midi_hz(m), midi_hz(m), s.pad, 0.05, 0.3, 0.4, 0.5, 0.3});
    }
    for (int b = 0; b < 4; ++b) {
      double m = s.root - 12 + degree(chord) + (b == 3 && bar % 2 ? 7 : 0);
      add_note(buf, {t0 + b * beat, beat * 0.9, midi_hz(m), midi_hz(m), s.bass, 0.22, 0.005, 0.08});
    }
    if (s.drums && !intro) {
      for (int b = 0; b < 4; ++b) {
        double tb = t0 + b * beat;
        add_note(buf, {tb, 0.14, 150, 45, Wave::Sine, b % 2 ? 0.18 : 0.32, 0.002, 0.1});  // kick
        if (b % 2) add_note(buf, {tb, 0.12, 6000, 3000, Wave::Noise, 0.12, 0.001, 0.1}, static_cast<uint32_t>(bar * 4 + b));
        add_note(buf, {tb + beat / 2, 0.04, 12000, 12000, Wave::Noise, 0.05, 0.001, 0.03}, static_cast<uint32_t>(bar + b * 7));
      }
    }
    if (s.ticks) {
      for (int q = 0; q < 8; ++q)
        add_note(buf, {t0 + q * beat / 2, 0.02, q % 2 ? 2400.0 : 3200.0, 2000, Wave::Square, 0.05, 0.001, 0.015});
    }
    if (!intro) {
      // A melody of steps near the last note, leaning on the chord's tones.
      int steps = 4 * s.lead_density;
      double step = beat / s.lead_density;
      bool answer = (bar / 4) % 2 == 1;
      for (int i = 0; i < steps; ++i) {
        if (rnd() < (i % s.lead_density == 0 ? 0.15 : 0.55)) continue;
        int target = chord + (rnd() < 0.5 ? 0 : rnd() < 0.5 ? 2 : 4) + 7;
        int d = prev + static_cast<int>(std::lround((target - prev) * 0.5 + (rnd() - 0.5) * 3));
        d = std::clamp(d, 3, 13);
        prev = d;
        double m = s.root + degree(d) + (answer ? 0 : 0);
        double len = step * (rnd() < 0.3 ? 2 : 1) * 0.95;
        double sw = (i % 2) ? s.swing * step : 0;
        add_note(buf, {t0 + i * step + sw, len, midi_hz(m), midi_hz(m), s.lead, 0.14, 0.004, 0.06, 0.3, 0.15});
      }
    }
  }
  finish(buf, 1.1);
  return buf;
}

}  // namespace zt::art
