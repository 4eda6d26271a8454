// The sound catalogue: every effect synthesised by our own code, and the six
// composed music tracks rendered by the same synthesiser; every sound
// levelled to one loudness.
#include "art/sounds.h"
#include <functional>
#include "art/music.h"
#include "art/synth.h"
#include "runtime/assets.h"

namespace zt::art {

namespace {

using Build = std::function<void(std::vector<float>&)>;

struct Effect {
  const char* name;
  int number;
  double seconds;
  Build build;
};

Note tone(double start, double len, double f0, double f1, Wave w, double vol, double att = 0.004, double rel = 0.05) {
  Note n;
  n.start = start, n.length = len, n.f0 = f0, n.f1 = f1, n.wave = w, n.volume = vol, n.attack = att, n.release = rel;
  return n;
}

// Effects: short, each shaped for its moment in the game.
const std::vector<Effect>& effects() {
  static const std::vector<Effect> e = {
      {"snd_die", 0, 0.6, [](auto& b) {  // a crushed downward zap with grit
         add_note(b, tone(0, 0.55, 880, 70, Wave::Square, 0.35, 0.002, 0.2));
         add_note(b, tone(0, 0.35, 3000, 400, Wave::Noise, 0.25, 0.001, 0.2), 3);
       }},
      {"snd_win", 1, 1.2, [](auto& b) {  // a rising major arpeggio
         const double n[] = {72, 76, 79, 84, 88};
         for (int i = 0; i < 5; ++i)
           add_note(b, tone(i * 0.11, i == 4 ? 0.6 : 0.2, midi_hz(n[i]), midi_hz(n[i]), Wave::Square, 0.22, 0.003, 0.15));
         add_note(b, tone(0.44, 0.7, midi_hz(76), midi_hz(76), Wave::Triangle, 0.2, 0.01, 0.4));
       }},
      {"snd_talk", 2, 0.06, [](auto& b) {  // a soft typewriter blip
         add_note(b, tone(0, 0.06, 900, 760, Wave::Square, 0.16, 0.002, 0.03));
       }},
      {"snd_fall", 3, 0.7, [](auto& b) {  // a long falling whistle
         add_note(b, tone(0, 0.7, 1400, 180, Wave::Triangle, 0.3, 0.01, 0.15));
       }},
      {"snd_found_item", 4, 0.5, [](auto& b) {  // a sparkle of two bright notes
         add_note(b, tone(0, 0.12, midi_hz(84), midi_hz(84), Wave::Square, 0.2, 0.002, 0.05));
         add_note(b, tone(0.1, 0.4, midi_hz(91), midi_hz(91), Wave::Square, 0.2, 0.002, 0.3));
       }},
      {"snd_checkpoint", 5, 0.45, [](auto& b) {  // a bell-like confirmation
         add_note(b, tone(0, 0.45, midi_hz(79), midi_hz(79), Wave::Sine, 0.35, 0.002, 0.4));
         add_note(b, tone(0, 0.3, midi_hz(91), midi_hz(91), Wave::Sine, 0.15, 0.002, 0.28));
       }},
      {"snd_time_travel", 6, 1.0, [](auto& b) {  // a wobbling reverse sweep
         Note n = tone(0, 1.0, 200, 1600, Wave::Saw, 0.22, 0.2, 0.3);
         n.vibrato = 1.5;
         add_note(b, n);
         add_note(b, tone(0, 1.0, 300, 2400, Wave::Sine, 0.15, 0.3, 0.3));
       }},
      {"snd_cancel", 7, 0.25, [](auto& b) {  // two falling notes
         add_note(b, tone(0, 0.1, midi_hz(76), midi_hz(76), Wave::Square, 0.2));
         add_note(b, tone(0.11, 0.14, midi_hz(69), midi_hz(69), Wave::Square, 0.2));
       }},
      {"snd_crunchy", 8, 0.3, [](auto& b) {  // a crumbling noise burst
         add_note(b, tone(0, 0.3, 1800, 300, Wave::Noise, 0.4, 0.001, 0.2), 9);
         add_note(b, tone(0, 0.12, 180, 60, Wave::Square, 0.2, 0.001, 0.08));
       }},
      {"snd_shoot", 9, 0.22, [](auto& b) {  // a laser chirp
         add_note(b, tone(0, 0.22, 1800, 220, Wave::Square, 0.25, 0.001, 0.1));
       }},
      {"snd_title_choose", 10, 0.08, [](auto& b) {  // a light hover tick
         add_note(b, tone(0, 0.08, 1320, 1500, Wave::Triangle, 0.25, 0.002, 0.05));
       }},
      {"snd_title_selected", 11, 0.35, [](auto& b) {  // a firm upward confirm
         add_note(b, tone(0, 0.08, midi_hz(72), midi_hz(72), Wave::Square, 0.22));
         add_note(b, tone(0.07, 0.28, midi_hz(79), midi_hz(84), Wave::Square, 0.22, 0.003, 0.15));
       }},
      {"snd_no_level", 12, 0.4, [](auto& b) {  // a low buzzer
         add_note(b, tone(0, 0.4, 110, 100, Wave::Saw, 0.3, 0.005, 0.08));
         add_note(b, tone(0, 0.4, 116, 106, Wave::Saw, 0.2, 0.005, 0.08));
       }},
      {"snd_choose", 13, 0.15, [](auto& b) {  // a crisp menu step
         add_note(b, tone(0, 0.15, 660, 990, Wave::Square, 0.2, 0.002, 0.08));
       }},
      {"snd_click", 14, 0.05, [](auto& b) {  // a key click
         add_note(b, tone(0, 0.05, 4000, 1500, Wave::Noise, 0.3, 0.001, 0.03), 5);
       }},
      {"snd_cannot", 15, 0.3, [](auto& b) {  // a double low blip
         add_note(b, tone(0, 0.12, 220, 200, Wave::Square, 0.25));
         add_note(b, tone(0.15, 0.15, 196, 180, Wave::Square, 0.25));
       }},
      {"snd_logo", 16, 1.6, [](auto& b) {  // the maker's shimmering chord
         const double n[] = {60, 67, 72, 76};
         for (int i = 0; i < 4; ++i) {
           Note t = tone(i * 0.08, 1.5 - i * 0.08, midi_hz(n[i]), midi_hz(n[i]), Wave::Triangle, 0.16, 0.05, 0.9);
           t.vibrato = 0.1;
           add_note(b, t);
         }
         add_note(b, tone(0, 0.8, 8000, 2000, Wave::Noise, 0.05, 0.3, 0.5), 11);
       }},
  };
  return e;
}

// The extra effects' sounds (heard only, never in the world's sound model),
// after the catalogue's own so that none of its numbers moves.
const std::vector<Effect>& feel_effects() {
  static const std::vector<Effect> e = {
      {"snd_feel_jump", 40, 0.12, [](auto& b) {  // a soft upward hop
         add_note(b, tone(0, 0.11, 330, 620, Wave::Triangle, 0.3, 0.003, 0.06));
         add_note(b, tone(0, 0.04, 2400, 1200, Wave::Noise, 0.05, 0.001, 0.03), 3);
       }},
      {"snd_feel_land", 41, 0.1, [](auto& b) {  // a muffled thud
         add_note(b, tone(0, 0.09, 180, 70, Wave::Sine, 0.4, 0.001, 0.07));
         add_note(b, tone(0, 0.05, 900, 300, Wave::Noise, 0.12, 0.001, 0.04), 3);
       }},
  };
  return e;
}

}  // namespace

void declare_sounds() {
  auto add_effect = [](const Effect& e) {
    int n = samples_for(e.seconds);
    Build build = e.build;
    add_sound({e.name, e.number, static_cast<double>(n) / kRate, false, [n, build] {
                 std::vector<float> b(static_cast<size_t>(n), 0.0f);
                 build(b);
                 level_to(b, kLevelRmsDb, kCeilingDb);
                 return b;
               }});
  };
  for (const Effect& e : effects()) add_effect(e);
  for (const Piece& p : pieces()) {
    const int n = piece_samples(p);
    add_sound({p.name, p.number, static_cast<double>(n) / kRate, true, [&p] {
                 std::vector<float> b = render_piece(p);
                 level_to(b, kLevelRmsDb, kCeilingDb);
                 return b;
               }});
  }
  for (const Effect& e : feel_effects()) add_effect(e);
}

}  // namespace zt::art
