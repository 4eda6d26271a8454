/*
 * Registers kinds and resolves a name, of a kind or a family, to the indices of the kinds it
 * matches. add_info fills kinds_ and drops both match maps; finalise then rebuilds matching_ and
 * each kind's touch_kinds. Register first and finalise after, since matching answers without the
 * lock only for names known by then.
 */
#include "runtime/kinds.h"
#include <algorithm>
#include <stdexcept>

namespace zt {

Kinds& Kinds::get() {
  static Kinds k;
  return k;
}

const KindInfo& Kinds::add_info(KindInfo info) {
  // Room is taken once; the capacity test below throws rather than let push_back move the entries
  // and break references already handed out.
  if (kinds_.capacity() == 0) kinds_.reserve(1024);
  if (by_name_.count(info.name)) throw std::logic_error("kind registered twice: " + info.name);
  if (kinds_.size() == kinds_.capacity()) throw std::logic_error("too many kinds");
  info.index = static_cast<int>(kinds_.size());
  for (const auto& f : info.families) {
    auto it = std::find(families_.begin(), families_.end(), f);
    if (it == families_.end()) {
      families_.push_back(f);
      it = families_.end() - 1;
    }
    info.family_ids.push_back(static_cast<int>(it - families_.begin()));
  }
  by_name_[info.name] = info.index;
  kinds_.push_back(std::move(info));
  // The new kind may belong to a family already looked up, so old answers are dropped; references
  // that matching returned end here.
  matching_.clear();
  late_matching_.clear();
  return kinds_.back();
}

const KindInfo* Kinds::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : &kinds_[static_cast<size_t>(it->second)];
}

int Kinds::family_id(std::string_view name) const {
  auto it = std::find(families_.begin(), families_.end(), name);
  return it == families_.end() ? -1 : static_cast<int>(it - families_.begin());
}

// A name may be both a kind's and a family's: the kind comes first, then the members in index
// order, each once.
std::vector<int> Kinds::compute_matching(std::string_view name) const {
  std::vector<int> out;
  if (const KindInfo* k = find(name)) out.push_back(k->index);
  int fam = family_id(name);
  if (fam >= 0)
    for (const auto& k : kinds_)
      if (std::find(k.family_ids.begin(), k.family_ids.end(), fam) != k.family_ids.end() &&
          std::find(out.begin(), out.end(), k.index) == out.end())
        out.push_back(k.index);
  return out;
}

const std::vector<int>& Kinds::matching(std::string_view name) const {
  std::string key(name);
  auto it = matching_.find(key);
  if (it != matching_.end()) return it->second;
  // The map's nodes stay where they are: a reference handed out stays good.
  std::lock_guard<std::mutex> lock(late_mutex_);
  auto late = late_matching_.find(key);
  if (late != late_matching_.end()) return late->second;
  return late_matching_.emplace(key, compute_matching(name)).first->second;
}

void Kinds::finalise() {
  matching_.clear();
  late_matching_.clear();
  // Filled before the touches are resolved below, because matching reads it. A family sharing a
  // kind's name keeps the first entry, which is the same list.
  for (const auto& k : kinds_) matching_.emplace(k.name, compute_matching(k.name));
  for (const auto& f : families_) matching_.emplace(f, compute_matching(f));
  for (auto& k : kinds_) {
    k.touch_kinds.clear();
    for (const auto& t : k.touches)
      for (int i : matching(t))
        if (std::find(k.touch_kinds.begin(), k.touch_kinds.end(), i) == k.touch_kinds.end())
          k.touch_kinds.push_back(i);
    std::sort(k.touch_kinds.begin(), k.touch_kinds.end());
  }
}

void Kinds::clear() {
  kinds_.clear();
  by_name_.clear();
  by_type_.clear();
  families_.clear();
  matching_.clear();
  late_matching_.clear();
}

}  // namespace zt
