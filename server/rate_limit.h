// Per-key and per-address limits: a bucket per name that fills at a steady
// rate up to a burst; a request takes one token or is refused.
#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zs {

class RateLimit {
 public:
  // `per_minute` tokens a minute, at most `burst` saved up; 0 turns it off.
  RateLimit(double per_minute, double burst) : rate_(per_minute / 60.0), burst_(burst) {}
  // True when `who` may go on; the token is taken.
  bool take(const std::string& who);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  double rate_, burst_;
  std::mutex m_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::chrono::steady_clock::time_point swept_{};
};

}  // namespace zs
