// Where proof checks wait for a checker. The queue has a fixed length: work
// beyond it is refused at once (the client is told to come back) rather
// than piling up. In one process the checks run on its own worker slots;
// with PostgreSQL they are jobs in a table that every server process takes
// from, so more processes check more at once.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include "proof_check.h"

namespace zs {

struct QueueFull : std::runtime_error {
  QueueFull() : std::runtime_error("the check queue is full: try again in a little while") {}
};

class CheckQueue {
 public:
  virtual ~CheckQueue() = default;
  // Checks a level file (waiting for a checker); throws QueueFull.
  virtual CheckResult check(const std::string& level_text) = 0;
};

// Checks in this process: at most `workers` at once and `waiting` more queued.
class LocalCheckQueue : public CheckQueue {
 public:
  LocalCheckQueue(const ProofChecker& checker, int workers, int waiting)
      : checker_(checker), workers_(workers), max_waiting_(waiting) {}
  CheckResult check(const std::string& level_text) override;

 private:
  const ProofChecker& checker_;
  const int workers_, max_waiting_;
  std::mutex m_;
  std::condition_variable cv_;
  int running_ = 0, waiting_ = 0;
};

}  // namespace zs
