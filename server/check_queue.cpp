/*
 * Runs each check on its caller's own thread, holding a counted slot for it.
 */
#include "check_queue.h"

namespace zs {

CheckResult LocalCheckQueue::check(const std::string& level_text) {
  {
    std::unique_lock lock(m_);
    if (running_ >= workers_ && waiting_ >= max_waiting_) throw QueueFull();
    ++waiting_;
    cv_.wait(lock, [&] { return running_ < workers_; });
    --waiting_;
    ++running_;
  }
  // Gives the slot back even when the checker throws, then wakes one waiter.
  struct Release {
    LocalCheckQueue& q;
    ~Release() {
      {
        std::lock_guard lock(q.m_);
        --q.running_;
      }
      q.cv_.notify_one();
    }
  } release{*this};
  return checker_.check(level_text);
}

}  // namespace zs
