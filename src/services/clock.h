// The game's clock for dates and times (notification fire times). The
// simulation never reads the wall clock itself: it asks this object, which
// tests can fix at a chosen moment.
#pragma once
#include <optional>
#include <string>

namespace zt::services {

class Clock {
 public:
  // Seconds since the Unix epoch: the fixed time if one is set, else the
  // system's current time.
  double now() const;
  void set(double epoch_seconds) { fixed_ = epoch_seconds; }
  void advance(double seconds) { fixed_ = now() + seconds; }
  void use_system() { fixed_.reset(); }
  bool fixed() const { return fixed_.has_value(); }

 private:
  std::optional<double> fixed_;
};

// The one clock of the run.
Clock& game_clock();

// A moment written as a date and time in the system's local format.
std::string local_time_text(double epoch_seconds);

}  // namespace zt::services
