// The game's six music tracks as composed pieces: sections of eight bars
// in a form (A A B A ...), each with its chord progression and a melody of
// call, answer, call and closing phrase; a bass line, pads, drums and an
// optional arpeggio. Repeats of a section vary its melody. Rendered by our
// own synthesiser so that the end flows into the start without a seam.
#pragma once
#include <string>
#include <vector>
#include "art/synth.h"

namespace zt::art {

struct Section {
  std::vector<int> chords;  // scale degree of each bar's chord (8 bars)
  // Melody phrases of two bars: "degree:eighths" tokens, "-" a rest;
  // degree 0 is the key's root an octave above the bass.
  std::string call, answer, ending;
  int drums = 2;            // 0 none, 1 hats only, 2 full kit
  bool lead = true;
};

struct Piece {
  const char* name;
  int number;
  const char* mood;          // what the piece is for, in a few words
  double bpm;
  int root;                  // midi note of the key (the bass octave)
  std::vector<int> scale;    // semitone steps of the mode
  std::vector<Section> sections;
  std::string form;          // section letters in order: "AABA"
  Wave lead = Wave::Square, pad = Wave::Saw, bass = Wave::Triangle;
  std::string bass_line;     // eight tokens a bar: R root, F fifth, O octave, T third, - hold, . rest
  std::string kick, snare, hat;  // sixteen steps a bar: x hit, o soft, . rest
  bool ticks = false;        // the hats are clock ticks (tick, tock)
  std::string arp;           // chord tones per sixteenth ("0 1 2 1"); empty for none
  double swing = 0;          // delay of every second eighth, in eighths
  double lead_volume = 0.16;
};

// The six pieces, with their sound numbers.
const std::vector<Piece>& pieces();
// A piece's length: its bars at its tempo, in whole samples.
int piece_samples(const Piece& p);
// The piece as samples, its end flowing into its start.
std::vector<float> render_piece(const Piece& p);

}  // namespace zt::art
