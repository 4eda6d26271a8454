#include "rate_limit.h"
#include <algorithm>

namespace zs {

bool RateLimit::take(const std::string& who) {
  if (rate_ <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(m_);
  // Full buckets carry nothing: dropped now and then so the map stays small.
  if (now - swept_ > std::chrono::minutes(1)) {
    swept_ = now;
    std::erase_if(buckets_, [&](const auto& kv) {
      return kv.second.tokens + std::chrono::duration<double>(now - kv.second.at).count() * rate_ >= burst_;
    });
  }
  auto [it, fresh] = buckets_.try_emplace(who, Bucket{burst_, now});
  Bucket& b = it->second;
  b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * rate_);
  b.at = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace zs
