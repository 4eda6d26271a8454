/*
 * Supplies the current time, either the system's or a fixed value held in one shared clock, and
 * turns epoch seconds into local date and time text. The text function has two platform versions;
 * each falls back to the bare number of seconds when the conversion to local time fails.
 */
#include "services/clock.h"
#include <chrono>
#include <ctime>
#ifdef _WIN32
#include <windows.h>
#endif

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

#ifdef _WIN32
std::string local_time_text(double epoch_seconds) {
  // Windows' own local time (its time zone rules, daylight saving included)
  // in the player's short date and long time forms.
  const long long secs = static_cast<long long>(epoch_seconds);
  // FILETIME counts 100-nanosecond ticks from 1601, 11644473600 seconds before the Unix epoch:
  // second 1 becomes 116444736010000000.
  const unsigned long long ticks = (static_cast<unsigned long long>(secs) + 11644473600ull) * 10000000ull;
  FILETIME ft{static_cast<DWORD>(ticks & 0xffffffffu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  // The sign test comes first, so negative seconds skip both conversions.
  if (secs < 0 || !FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return std::to_string(secs);
  wchar_t date[80], time[80];
  if (!GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 80, nullptr) ||
      !GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &local, nullptr, time, 80))
    return std::to_string(secs);
  const std::wstring both = std::wstring(date) + L" " + time;
  char out[320];
  // The length is passed without the terminator, so `n` counts text bytes only.
  int n = WideCharToMultiByte(CP_UTF8, 0, both.c_str(), static_cast<int>(both.size()), out, sizeof out, nullptr, nullptr);
  return n > 0 ? std::string(out, static_cast<size_t>(n)) : std::to_string(secs);
}
#else
std::string local_time_text(double epoch_seconds) {
  std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::to_string(static_cast<long long>(t));
  char buf[64];
  // %x %X: the locale's own date and time forms.
  size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
  return std::string(buf, n);
}
#endif

}  // namespace zt::services
