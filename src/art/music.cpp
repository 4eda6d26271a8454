/*
 * Holds the composed pieces as data and turns one into a loop of float samples. A Renderer walks
 * the form section by section, and its pad, bass, arp, drums and melody steps all add notes into
 * one shared buffer at absolute times in seconds. Three passes over the whole buffer then fold the
 * tail back, soften the sound and silence the two ends, in that order. Phrases, bass lines and
 * drum patterns stay as text until rendering, so a slip in them shows up only when the piece is
 * rendered.
 */
#include "art/music.h"
#include "runtime/assets.h"
#include <algorithm>
#include <cmath>
#include <sstream>

namespace zt::art {

namespace {

const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10}, kMajor = {0, 2, 4, 5, 7, 9, 11},
                       kDorian = {0, 2, 3, 5, 7, 9, 10}, kPhrygian = {0, 1, 3, 5, 7, 8, 10};

struct Tone {
  bool rest;
  int degree;
  int eighths;
};

// Splits a phrase at spaces: "4:2" is degree 4 for two eighths, "-1:2" is degree -1, and "-:4" is
// a rest. A token without a colon lasts two eighths. std::stoi throws on anything that is not a
// number.
std::vector<Tone> parse_phrase(const std::string& s) {
  std::vector<Tone> out;
  std::istringstream in(s);
  std::string tok;
  while (in >> tok) {
    const size_t colon = tok.find(':');
    const std::string d = tok.substr(0, colon);
    const int len = colon == std::string::npos ? 2 : std::stoi(tok.substr(colon + 1));
    out.push_back({d == "-", d == "-" ? 0 : std::stoi(d), len});
  }
  return out;
}

// A repeat of a section varies its melody: long notes step to their upper
// neighbour for their last eighth, and every other phrase gains a harmony
// a third below (added by the caller).
std::vector<Tone> ornamented(const std::vector<Tone>& p) {
  std::vector<Tone> out;
  bool flip = false;
  for (const Tone& t : p) {
    // flip changes only when a long note is met, so the first, third, fifth long note and so on
    // are split and the ones between stay plain. A split 4:4 becomes 4:3 and 5:1, which keeps the
    // phrase's total length.
    if (!t.rest && t.eighths >= 3 && (flip = !flip)) {
      out.push_back({false, t.degree, t.eighths - 1});
      out.push_back({false, t.degree + 1, 1});
    } else {
      out.push_back(t);
    }
  }
  return out;
}

// Renders one piece, once: run moves the buffer out at the end. It keeps a reference to the Piece,
// which must outlive it.
class Renderer {
 public:
  // An eighth is half a beat, so 30 / bpm seconds: 0.3 s at 100 bpm.
  explicit Renderer(const Piece& p) : p_(p), eighth_(30.0 / p.bpm) {
    length_ = piece_samples(p);
    // Room for the notes that ring past the end; folded back onto the start.
    buf_.assign(static_cast<size_t>(length_ + samples_for(4.0)), 0.0f);
  }

  std::vector<float> run() {
    int bar = 0;
    // Counts how often each letter has been played, so that the first time through a section is
    // plain and later ones are varied. Form letters must be capitals that have an entry in
    // sections, as both lookups use the letter as an index unchecked.
    std::vector<int> seen(26, 0);
    for (size_t si = 0; si < p_.form.size(); ++si) {
      const int letter = p_.form[si] - 'A';
      const Section& sec = p_.sections[static_cast<size_t>(letter)];
      const int repeat = seen[static_cast<size_t>(letter)]++;
      const bool last_section = si + 1 == p_.form.size();
      for (int b = 0; b < 8; ++b) {
        // A chord list shorter than eight bars starts over, but it must not be empty, since the
        // modulo would then divide by zero.
        const int chord = sec.chords[static_cast<size_t>(b) % sec.chords.size()];
        const double t0 = (bar + b) * 8 * eighth_;
        pad(t0, chord);
        bass(t0, chord);
        if (!p_.arp.empty()) arp(t0, chord);
        // The last bar of a full-kit section gets the snare fill. The bar number seeds the noise,
        // so bars differ from one another while the same bar gets the same seed on every
        // rendering.
        drums(t0, sec.drums, b == 7 && sec.drums == 2, static_cast<uint32_t>(bar + b));
      }
      if (sec.lead) {
        const std::string* phrases[4] = {&sec.call, &sec.answer, &sec.call, &sec.ending};
        for (int ph = 0; ph < 4; ++ph) {
          std::vector<Tone> tones = parse_phrase(*phrases[ph]);
          if (repeat > 0) tones = ornamented(tones);
          // The answer and the ending, phrases 1 and 3, carry the harmony in a repeat.
          const bool harmony = repeat > 0 && ph % 2 == 1;
          melody((bar + ph * 2) * 8 * eighth_, tones, harmony, last_section && ph == 3);
        }
      }
      bar += 8;
    }
    if (asset_work_abandoned()) return {};  // nobody will play it: skip the passes over the whole track
    // The order matters. smooth warms up on the end of the finished loop, so the tail must be
    // folded in first. The fade comes last because the filter's carried state would lift the
    // silenced start off zero again.
    fold();
    smooth();
    meet_at_silence();
    return std::move(buf_);
  }

 private:
  const Piece& p_;
  double eighth_;
  int length_ = 0;
  std::vector<float> buf_;

  // Semitones above the key's root for any scale degree, negative ones included. The octave is
  // rounded down, so the index stays within the scale: with seven steps, degree -1 gives octave -1
  // and index 6, which in kMinor is 10 - 12 = -2.
  double semis(int degree) const {
    const int n = static_cast<int>(p_.scale.size());
    const int oct = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    return p_.scale[static_cast<size_t>(degree - oct * n)] + 12.0 * oct;
  }
  double hz(double midi) const { return midi_hz(midi); }

  void note(double start, double len, double midi, Wave w, double vol, double att, double rel, double vib = 0,
            uint32_t seed = 1) {
    Note n;
    n.start = start, n.length = len, n.f0 = n.f1 = hz(midi), n.wave = w, n.volume = vol;
    n.attack = att, n.release = rel, n.vibrato = vib;
    add_note(buf_, n, seed);
  }

  // Three chord tones kept in one octave above the root, so the chords move
  // smoothly; a bar long with a slow swell.
  void pad(double t0, int chord) {
    // Stacks every other scale degree and folds high tones down. With root 57 in kMinor, chord 5
    // gives 77, 81 and 84, and the last two drop to 69 and 72. The length of 1.02 bars makes
    // neighbouring chords overlap slightly.
    for (int v = 0; v < 3; ++v) {
      double m = p_.root + 12 + semis(chord + 2 * v);
      while (m >= p_.root + 12 + 12) m -= 12;
      note(t0, 8 * eighth_ * 1.02, m, p_.pad, 0.035, 0.12, 0.35);
    }
  }

  void bass(double t0, int chord) {
    std::istringstream in(p_.bass_line);
    std::vector<std::string> toks;
    for (std::string t; in >> t;) toks.push_back(t);
    for (size_t i = 0; i < toks.size() && i < 8; ++i) {
      const std::string& t = toks[i];
      if (t == "-" || t == ".") continue;
      // A note takes in the "-" tokens right after it, so "R - - - F - - -" is two notes of four
      // eighths. A hold cannot reach across the bar line, because the line is read afresh for each
      // bar.
      size_t hold = 1;
      while (i + hold < toks.size() && toks[i + hold] == "-") ++hold;
      double m = p_.root + semis(chord);
      // Chords rooted more than a fifth above the key drop an octave to keep the bass low: with
      // root 57 in kMinor, chord 5 falls from 65 to 53, while chord 4 stays at 64.
      if (m > p_.root + 7) m -= 12;
      if (t == "F") m += 7;
      if (t == "O") m += 12;
      // The third is measured along the scale, so it fits the chord: in kMinor it is 3 semitones
      // over chord 0 and 4 over chord 2. The fifth above is a fixed 7.
      if (t == "T") m += semis(chord + 2) - semis(chord);
      note(t0 + static_cast<double>(i) * eighth_, eighth_ * static_cast<double>(hold) * 0.92, m, p_.bass, 0.2,
           0.004, 0.05);
    }
  }

  void arp(double t0, int chord) {
    std::istringstream in(p_.arp);
    std::vector<int> idx;
    for (int v; in >> v;) idx.push_back(v);
    if (idx.empty()) return;
    for (int s = 0; s < 16; ++s) {
      // The pattern wraps within the bar and restarts at the next one: six entries play twice and
      // then their first four. Index 3 is the chord's root again, an octave higher.
      const int k = idx[static_cast<size_t>(s) % idx.size()];
      const double m = p_.root + 24 + semis(chord + 2 * (k % 3)) + 12 * (k / 3);
      note(t0 + s * eighth_ / 2, eighth_ / 2 * 0.8, m, Wave::Triangle, 0.045, 0.003, 0.04);
    }
  }

  void drums(double t0, int level, bool fill, uint32_t seed) {
    if (level == 0 && p_.hat.empty()) return;
    const double step = eighth_ / 2;
    const std::string snare = fill ? std::string("....x...x.x.xxxx") : p_.snare;
    for (int s = 0; s < 16; ++s) {
      // Swing delays the second eighth of each beat, for the drums alone. At 112 bpm a swing of
      // 0.18 is about 0.048 s.
      const double t = t0 + s * step + (s % 4 == 2 ? p_.swing * eighth_ : 0);
      // Steps past the end of a pattern count as rests, so an empty pattern is silent.
      auto hit = [&](const std::string& pat) { return s < static_cast<int>(pat.size()) ? pat[static_cast<size_t>(s)] : '.'; };
      const char h = hit(p_.hat);
      if (h != '.' && level >= 1) {
        const double v = h == 'x' ? 0.07 : 0.04;
        // With ticks on, the steps that open each half bar sound lower, at note 96 against 103.
        if (p_.ticks) note(t, 0.018, s % 8 == 0 ? 96 : 103, Wave::Square, v * 0.8, 0.001, 0.014);
        else note(t, h == 'o' ? 0.14 : 0.035, 130, Wave::Noise, v, 0.001, 0.03, 0, seed * 31 + s);
      }
      if (level < 2) continue;
      const char k = hit(p_.kick);
      if (k != '.') {
        Note n;
        // The kick is a sine whose frequency goes from 140 down to 42 Hz.
        n.start = t, n.length = 0.16, n.f0 = 140, n.f1 = 42, n.wave = Wave::Sine, n.volume = k == 'x' ? 0.42 : 0.25;
        n.attack = 0.002, n.release = 0.1;
        add_note(buf_, n);
      }
      const char sn = hit(snare);
      if (sn != '.') {
        const double v = sn == 'x' ? 0.16 : 0.08;
        // The snare is two notes at once: a noise burst and a short falling triangle tone that
        // gives it body.
        note(t, 0.13, 127, Wave::Noise, v, 0.001, 0.1, 0, seed * 17 + s);
        Note body;
        body.start = t, body.length = 0.08, body.f0 = 200, body.f1 = 150, body.wave = Wave::Triangle;
        body.volume = v * 0.8, body.attack = 0.001, body.release = 0.06;
        add_note(buf_, body);
      }
    }
  }

  void melody(double t0, const std::vector<Tone>& tones, bool harmony, bool closing) {
    double t = t0;
    for (size_t i = 0; i < tones.size(); ++i) {
      const Tone& tone = tones[i];
      const double len = tone.eighths * eighth_;
      if (!tone.rest) {
        const bool last = closing && i + 1 == tones.size();
        const double m = p_.root + 12 + semis(tone.degree);
        // Vibrato is kept for notes longer than three eighths, so a four-eighth note loses it when
        // ornamented cuts it to three.
        const double vib = len > 3 * eighth_ ? 0.12 : 0;
        // The piece's very last note fades by its end, so the loop returns
        // to the start with nothing cut off.
        note(t, len * 0.94, m, p_.lead, p_.lead_volume, 0.008, last ? len * 0.8 : 0.07, vib);
        if (harmony) note(t, len * 0.94, p_.root + 12 + semis(tone.degree - 2), p_.lead, p_.lead_volume * 0.45,
                          0.01, 0.07);
      }
      // Time moves on by the full length, for rests too. The sounding part is only 0.94 of it,
      // which leaves a small gap between notes.
      t += len;
    }
  }

  // What rang past the end is added onto the start: played as a loop, the
  // last bar's tails carry on into the first bar as they would into a next.
  void fold() {
    for (size_t i = static_cast<size_t>(length_); i < buf_.size(); ++i)
      buf_[i - static_cast<size_t>(length_)] += buf_[i];
    buf_.resize(static_cast<size_t>(length_));
  }

  // The very ends meet at silence over 3 ms: a track the music keeper plays
  // once stops without a tick, and a looping one dips for 6 ms at most.
  void meet_at_silence() {
    // Half the buffer is the most each fade may take, so the two never overlap. The gain starts at
    // 0, which makes the first and last samples exactly zero.
    const size_t n = std::min(buf_.size() / 2, static_cast<size_t>(kRate * 0.003));
    for (size_t i = 0; i < n; ++i) {
      const float g = static_cast<float>(0.5 - 0.5 * std::cos(3.14159265358979 * static_cast<double>(i) / n));
      buf_[i] *= g;
      buf_[buf_.size() - 1 - i] *= g;
    }
  }

  // A gentle low-pass (one pole, about 6 kHz) to take the edge off the raw
  // waves. It runs over the loop's end first, so its state at the start is
  // what the end leaves: no seam.
  void smooth() {
    const double a = 1 - std::exp(-2 * 3.14159265358979 * 6000.0 / kRate);
    double y = 0;
    const size_t n = buf_.size(), warm = std::min(n, static_cast<size_t>(kRate));
    // The warm-up reads at most the last second and writes nothing, so the pass below still finds
    // the end unfiltered.
    for (size_t i = n - warm; i < n; ++i) y += a * (buf_[i] - y);
    for (size_t i = 0; i < n; ++i) {
      y += a * (buf_[i] - y);
      buf_[i] = static_cast<float>(y);
    }
  }
};

Section sec(std::vector<int> chords, std::string call, std::string answer, std::string ending, int drums = 2,
            bool lead = true) {
  return Section{std::move(chords), std::move(call), std::move(answer), std::move(ending), drums, lead};
}

}  // namespace

// Four beats to a bar and eight bars to a section: "AABACBA" at 128 bpm is 7 * 32 * 60 / 128 = 105
// s. It must agree with the eight eighths a bar that run counts, or the loop would end off the
// beat.
int piece_samples(const Piece& p) {
  return samples_for(static_cast<double>(p.form.size()) * 8 * 4 * 60.0 / p.bpm);
}

std::vector<float> render_piece(const Piece& p) { return Renderer(p).run(); }

// Built on the first call and kept for the rest of the program, so references to the pieces stay
// valid.
const std::vector<Piece>& pieces() {
  static const std::vector<Piece> all = [] {
    std::vector<Piece> v;
    {
      Piece p{"track_a", 23, "driving minor run: the levels' own theme", 128, 57, kMinor};
      // Letter A in the form is the first entry here, B the second. A phrase should total sixteen
      // eighths: a shorter one leaves silence before the next, a longer one runs over it.
      p.sections = {
          sec({0, 5, 2, 6, 0, 5, 3, 4}, "4:2 4:1 5:1 4:2 2:2 0:2 2:1 4:1 5:2 4:2",
              "2:2 2:1 4:1 2:2 1:2 0:4 -:2 6:1 7:1", "4:2 5:2 4:2 2:2 1:2 -1:2 0:4"),
          sec({3, 3, 0, 0, 5, 6, 0, 4}, "7:3 6:1 5:2 4:2 5:3 4:1 3:4", "4:3 3:1 2:2 0:2 1:2 2:2 4:4",
              "7:2 6:2 5:2 4:2 3:2 1:2 4:4"),
          sec({5, 6, 0, 0, 5, 6, 4, 4}, "-:4 9:4 7:4 -:4", "-:4 8:4 7:2 6:2 4:4", "-:4 9:2 8:2 7:4 6:4", 1),
      };
      // C comes once, so it is never varied, and its drum level of 1 leaves only the hats playing.
      p.form = "AABACBA";
      p.lead = Wave::Square, p.pad = Wave::Saw, p.bass = Wave::Triangle;
      p.bass_line = "R R O R R R O R";
      p.kick = "x...x...x...x...", p.snare = "....x.......x...", p.hat = "..x...x...x...x.";
      v.push_back(p);
    }
    {
      Piece p{"track_b", 24, "fast and tense, arpeggios over a broken beat", 140, 52, kMinor};
      p.sections = {
          sec({0, 0, 5, 6, 0, 0, 5, 6}, "0:1 -:1 0:1 2:1 4:2 3:1 2:1 1:2 2:2 -:4",
              "0:1 -:1 0:1 2:1 4:2 5:2 6:2 7:2 -:4", "7:2 6:1 5:1 4:2 2:2 1:2 0:6"),
          sec({3, 4, 0, 0, 5, 6, 4, 4}, "5:2 4:2 5:2 7:2 6:4 4:4", "4:2 3:2 4:2 6:2 5:4 -:4",
              "2:2 1:2 2:2 3:2 1:4 -:4"),
      };
      p.form = "AABABBA";
      p.lead = Wave::Saw, p.pad = Wave::Square, p.bass = Wave::Square;
      p.bass_line = "R . R R . R F .";
      p.kick = "x.....x...x.....", p.snare = "....x.......x..o", p.hat = "xoxoxoxoxoxoxoxo";
      p.arp = "0 1 2 3 2 1";
      p.lead_volume = 0.13;
      v.push_back(p);
    }
    {
      Piece p{"track_c", 25, "bright title theme with a lilt", 112, 60, kMajor};
      p.sections = {
          sec({0, 4, 5, 3, 0, 4, 3, 4}, "0:2 2:2 4:2 7:2 6:3 4:1 5:4", "4:2 3:2 2:2 1:2 2:3 4:1 4:4",
              "4:2 5:2 4:2 2:2 1:2 2:2 0:4"),
          sec({5, 3, 0, 4, 5, 3, 1, 4}, "5:3 4:1 5:2 7:2 9:4 7:4", "8:3 7:1 5:2 3:2 4:8",
              "5:2 4:2 3:2 2:2 1:4 4:4"),
      };
      p.form = "AABABA";
      p.lead = Wave::Square, p.pad = Wave::Triangle, p.bass = Wave::Triangle;
      p.bass_line = "R - F - O - F -";
      p.kick = "x.......x.x.....", p.snare = "....x.......x...", p.hat = "x.x.x.x.x.x.x.x.";
      p.swing = 0.18;
      v.push_back(p);
    }
    {
      Piece p{"snd_unity", 26, "calm and warm, no drums but a soft shaker", 84, 53, kMajor};
      p.sections = {
          sec({0, 2, 3, 0, 5, 3, 1, 4}, "4:4 2:2 3:2 4:6 5:2", "3:4 2:2 1:2 2:8", "4:4 3:2 2:2 1:4 0:4", 1),
          sec({3, 4, 2, 5, 3, 4, 0, 0}, "5:4 6:2 7:2 5:8", "6:4 5:2 4:2 2:8", "3:4 4:2 5:2 4:4 2:2 0:2", 1),
      };
      p.form = "ABAB";
      p.lead = Wave::Triangle, p.pad = Wave::Sine, p.bass = Wave::Sine;
      p.bass_line = "R - - - F - - -";
      // Neither kick nor snare is set, and both sections use drum level 1, so these soft hats are
      // the only percussion.
      p.hat = "..o...o...o...o.";
      p.lead_volume = 0.2;
      v.push_back(p);
    }
    {
      Piece p{"snd_timelapse", 27, "clockwork: ticks, a music box and a steady pulse", 100, 50, kDorian};
      p.sections = {
          sec({0, 3, 0, 6, 0, 3, 0, 6}, "0:1 2:1 4:1 2:1 0:1 2:1 4:1 5:1 6:2 5:2 4:4",
              "0:1 2:1 4:1 2:1 0:1 2:1 4:1 2:1 1:4 -:4", "4:2 5:2 6:2 7:2 5:4 4:4"),
          sec({2, 3, 4, 0, 2, 3, 4, 0}, "7:2 -:1 7:1 6:2 5:2 4:4 -:4", "5:2 -:1 5:1 4:2 3:2 2:4 -:4",
              "2:2 3:2 4:2 5:2 4:2 2:2 0:4"),
      };
      p.form = "AABABA";
      p.lead = Wave::Triangle, p.pad = Wave::Saw, p.bass = Wave::Triangle;
      p.bass_line = "R . F . R . T .";
      p.kick = "x.......x.......", p.snare = "........x.......", p.hat = "x.x.x.x.x.x.x.x.";
      p.ticks = true;
      p.arp = "0 2 1 2";
      p.lead_volume = 0.18;
      v.push_back(p);
    }
    {
      // In kPhrygian degree 1 lies one semitone above the root, so chord 1 here sits on note 50
      // against the key's 49.
      Piece p{"snd_Wolm", 28, "dark and slow, a heavy beat under a low lead", 76, 49, kPhrygian};
      p.sections = {
          sec({0, 1, 0, 6, 0, 1, 0, 6}, "0:4 1:2 0:2 -1:8", "0:4 1:2 3:2 1:8", "3:4 1:2 0:2 -2:4 0:4"),
          sec({3, 3, 1, 1, 0, 1, 6, 0}, "3:4 4:2 3:2 1:8", "1:4 3:2 1:2 0:8", "0:4 1:4 -1:4 0:4"),
      };
      p.form = "ABAB";
      p.lead = Wave::Saw, p.pad = Wave::Saw, p.bass = Wave::Square;
      p.bass_line = "R - - - - - R .";
      p.kick = "x.........x.....", p.snare = "........x.......", p.hat = "....o.......o...";
      p.lead_volume = 0.14;
      v.push_back(p);
    }
    return v;
  }();
  return all;
}

}  // namespace zt::art
