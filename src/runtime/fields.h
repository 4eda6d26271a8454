// A kind lists its own fields once, by name, through a visitor. Snapshots, the
// dump, layout properties and debug views all walk that one list.
#pragma once
#include <limits>
#include <string>
#include <vector>

namespace zt {

// A stored number as an integer: NaN gives 0, values beyond the type's range
// stop at its ends (a plain cast would be undefined for them).
template <class I>
I clamp_to(double d) {
  if (d != d) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
  if (d <= lo) return std::numeric_limits<I>::min();
  if (d >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(d);
}

// The range a number from outside the running game (a snapshot, a layout
// property) is held to where it enters the world: a value beyond it is
// brought to its nearer end. Every number gets at least kAnyNumber, which
// keeps whole-number casts and sums of positions defined; a field whose use
// needs less (a colour, a shape code, a count that drives a loop) names its
// own range in its kind's field list.
struct Range {
  double lo, hi;
  double clamp(double v) const { return v != v ? 0 : v < lo ? lo : v > hi ? hi : v; }
};
inline constexpr Range kAnyNumber{-1e9, 1e9};
inline constexpr Range kColourRange{0, 16777215};  // 24 bits: blue, green, red

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void field(const char* name, double& v) = 0;
  // A number with the range its use needs. Only visitors that bring values
  // in from outside look at the range; the rest see a plain number.
  virtual void field(const char* name, double& v, Range /*r*/) { field(name, v); }
  virtual void field(const char* name, int& v, Range r) {
    double d = v;
    field(name, d, r);
    v = clamp_to<int>(d);
  }
  virtual void field(const char* name, std::string& v) = 0;
  virtual void field(const char* name, std::vector<double>& v) = 0;
  // Integral and boolean fields travel as numbers.
  virtual void field(const char* name, int& v) {
    double d = v;
    field(name, d);
    v = clamp_to<int>(d);
  }
  virtual void field(const char* name, long long& v) {
    double d = static_cast<double>(v);
    field(name, d);
    v = clamp_to<long long>(d);
  }
  virtual void field(const char* name, bool& v) {
    double d = v ? 1 : 0;
    field(name, d);
    v = d != 0;
  }
};

// Something whose fields can be visited (GameState, entities).
class FieldHost {
 public:
  virtual ~FieldHost() = default;
  virtual void visit_fields(FieldVisitor& v) = 0;
};

}  // namespace zt
