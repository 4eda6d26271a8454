/*
 * Gives the game its time, fixed or from the system, and writes a moment as local text.
 */
#include "services/clock.h"
#include <chrono>
#include <ctime>

namespace zt::services {

double Clock::now() const {
  if (fixed_) return *fixed_;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

Clock& game_clock() {
  static Clock c;
  return c;
}

std::string local_time_text(double epoch_seconds) {
  std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  // If the moment cannot be broken into local date fields, the text is the plain count of seconds.
  if (!localtime_r(&t, &tm)) return std::to_string(static_cast<long long>(t));
  char buf[64];
  // %x %X: the locale's own date and time forms.
  size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
  return std::string(buf, n);
}

}  // namespace zt::services
