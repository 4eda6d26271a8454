// A cheap look at JSON text before it is parsed: how deeply its arrays and
// objects nest. Parsing, copying and freeing a value nested a hundred
// thousand deep recurse that deep, so files from outside are measured first.
#pragma once
#include <string_view>

namespace zt {

// Layouts and save files nest a dozen levels at most.
inline constexpr int kMaxJsonDepth = 128;

// True when no array or object in `text` lies deeper than `max_depth`.
// Brackets inside strings do not count.
inline bool json_depth_within(std::string_view text, int max_depth = kMaxJsonDepth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace zt
