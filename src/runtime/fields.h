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

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void field(const char* name, double& v) = 0;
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
