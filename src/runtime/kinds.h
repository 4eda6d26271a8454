// The registry of kinds: one entry per kind with its defaults and the partner
// kinds it has touch handlers for.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include "runtime/entity.h"

namespace zt {

struct KindInfo {
  std::string name;
  std::vector<std::string> families;  // e.g. "master", "time_back_parent"
  bool solid = false;
  bool persistent = false;
  std::string sprite;  // default sprite name ("" none)
  double depth = 0;
  std::vector<std::string> touches;  // partner kinds or families
  std::function<std::unique_ptr<Entity>()> make;

  // Filled by the registry.
  int index = -1;
  // Whether the kind has draw / overlay handlers of its own. The default
  // draw only draws the sprite, so a run that builds no draw lists skips it;
  // a kind's own handlers always run, as they may type text, start sounds...
  // unless its class says `static constexpr bool draws_only = true` (its
  // draw handler changes nothing but the picture).
  bool own_draw = true, own_overlay = true;
  // Whether the kind has input / frame / end-of-frame handlers of its own:
  // the phases of a frame call only those that do (the default does nothing).
  bool own_input = true, own_frame = true, own_end_frame = true;
  std::vector<int> touch_kinds;  // resolved partner kind indices
  std::vector<int> family_ids;
};

class Kinds {
 public:
  static Kinds& get();

  template <class T>
  const KindInfo& add(KindInfo info) {
    info.make = [] { return std::make_unique<T>(); };
    constexpr bool draws_only = requires { requires T::draws_only; };
    info.own_draw = !draws_only && !std::is_same_v<decltype(&T::on_draw), decltype(&Entity::on_draw)>;
    info.own_overlay = !std::is_same_v<decltype(&T::on_overlay), decltype(&Entity::on_overlay)>;
    info.own_input = !std::is_same_v<decltype(&T::on_input), decltype(&Entity::on_input)>;
    info.own_frame = !std::is_same_v<decltype(&T::on_frame), decltype(&Entity::on_frame)>;
    info.own_end_frame = !std::is_same_v<decltype(&T::on_end_frame), decltype(&Entity::on_end_frame)>;
    const KindInfo& k = add_info(std::move(info));
    by_type_[std::type_index(typeid(T))] = k.index;
    return k;
  }
  const KindInfo& add_info(KindInfo info);

  const KindInfo* find(std::string_view name) const;
  template <class T>
  const KindInfo* of() const {
    auto it = by_type_.find(std::type_index(typeid(T)));
    return it == by_type_.end() ? nullptr : &kinds_[it->second];
  }
  int family_id(std::string_view name) const;  // -1 if no kind has it
  // Kind indices matching a kind or family name.
  const std::vector<int>& matching(std::string_view name) const;
  size_t size() const { return kinds_.size(); }
  const KindInfo& at(int i) const { return kinds_[static_cast<size_t>(i)]; }
  // Resolves touch partners; call after every kind is registered.
  void finalise();
  void clear();

 private:
  std::vector<KindInfo> kinds_;  // reserve()d, so references stay valid
  std::unordered_map<std::string, int> by_name_;
  std::unordered_map<std::type_index, int> by_type_;
  std::vector<std::string> families_;
  // Every kind and family name's matches, made by finalise() and then only
  // read (worlds on other threads ask too); names asked later (a kind added
  // after it, a name no kind has) are worked out under the lock.
  std::unordered_map<std::string, std::vector<int>> matching_;
  mutable std::unordered_map<std::string, std::vector<int>> late_matching_;
  mutable std::mutex late_mutex_;
  std::vector<int> compute_matching(std::string_view name) const;
};

}  // namespace zt
