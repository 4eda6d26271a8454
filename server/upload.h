// A first look at what a client sends, before anything is checked: sizes,
// the proof's header lines (the level's hash, the frames it claims). Only a
// check of the whole proof by the game says whether an upload holds.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zs {

inline constexpr size_t kMaxLevelBytes = 2u << 20;   // 2 MB
inline constexpr size_t kMaxRunBytes = 2u << 20;
inline constexpr int64_t kMaxRunFrames = 15 * 60 * 50;  // 15 minutes at 50 frames a second

struct RunHeader {
  std::string hash;       // the level's hash the run was played on
  int64_t frames = -1;    // frames the record covers
  int64_t goal = -1;      // frames to the goal it claims
};

// The header of a run record (input script with "# key value" lines).
RunHeader read_run_header(const std::string& run);
// The proof a level file carries (its map property "zantrel_proof"), or nullopt.
std::optional<std::string> proof_of_level(const std::string& level_text);
// The level file with its proof replaced by `run`: what a submitted time is
// checked as, on exactly the stored level's layout. nullopt when the run is
// not text (the stored level always reads: it was checked when it came).
std::optional<std::string> level_with_proof(const std::string& level_text, const std::string& run);
// A level's shown name from the client: trimmed, control characters
// refused, at most 40 bytes; nullopt when it cannot be one.
std::optional<std::string> clean_name(const std::string& name, size_t max_bytes);

}  // namespace zs
