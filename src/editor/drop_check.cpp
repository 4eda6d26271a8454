/*
 * Passes each dropped file through a queue, a worker thread and back to the frame thread. poll
 * drives it: it joins a finished worker, keeps the level, then starts the next file. While a check
 * runs, text and result belong to the worker, and poll reads them only after finished is set.
 */
#include "editor/drop_check.h"
#include <cmath>
#include <deque>
#include <thread>
#include "editor/share.h"
#include "runtime/world.h"

namespace zt {

struct DroppedLevels::Impl {
  World& w;
  std::deque<std::string> queue;
  // The check in progress.
  std::thread worker;
  std::string path, text;
  CheckProgress progress;
  SharedCheck result;
  std::atomic<bool> finished{false};
  bool running = false;

  explicit Impl(World& world) : w(world) {}

  void start(const std::string& file) {
    path = file;
    progress.done = 0;
    progress.cancel = false;
    // Cleared before the thread starts, or poll would take the last check's flag for this one's.
    finished = false;
    running = true;
    worker = std::thread([this] {
      // Reads and replays off the frame: a proof may take seconds.
      SharedCheck c;
      auto t = read_shared_level(path, c.message);
      if (t) c = check_shared_level_text(*t, &progress);
      text = t.value_or("");
      result = std::move(c);
      // Set last, so text and result are complete when poll sees it.
      finished = true;
    });
  }

  void stop() {
    // Cancelling first keeps the join short; destroying a thread still joinable would end the
    // program.
    progress.cancel = true;
    if (worker.joinable()) worker.join();
  }
};

DroppedLevels::DroppedLevels(World& w) : impl_(std::make_shared<Impl>(w)) {
  // Escape and the pad's B cancel a check and go no further into the game.
  std::weak_ptr<Impl> weak = impl_;
  // The weak pointer lets the filter outlive Impl without keeping it alive.
  w.live_input_filter = [weak](InputState& in) {
    auto i = weak.lock();
    if (!i || !i->running) return;
    if (in.pressed[K_ESCAPE] || in.pad_pressed[PB_EAST]) i->progress.cancel = true;
    if (in.pressed[K_ESCAPE]) {
      in.pressed[K_ESCAPE] = in.held[K_ESCAPE] = false;
      in.up_due[K_ESCAPE] = false;
    }
    if (in.pad_pressed[PB_EAST]) {
      in.pad_pressed[PB_EAST] = in.pad_held[PB_EAST] = false;
      for (auto& dev : in.pad_dev) dev[PB_EAST] = false;
    }
  };
}

DroppedLevels::~DroppedLevels() {
  impl_->stop();
  impl_->w.live_input_filter = nullptr;
}

void DroppedLevels::drop(const std::string& path) { impl_->queue.push_back(path); }

bool DroppedLevels::busy() const { return impl_->running || !impl_->queue.empty(); }

double DroppedLevels::progress() const { return impl_->progress.done; }

void DroppedLevels::poll() {
  Impl& i = *impl_;
  if (i.running && i.finished) {
    i.worker.join();
    i.running = false;
    show_notice(i.w, keep_shared_level(i.w.save_area(), i.path, i.text, i.result).message);
  }
  // Not an else: the next check can start in the same poll that ended the last.
  if (!i.running && !i.queue.empty()) {
    i.start(i.queue.front());
    i.queue.pop_front();
  }
  if (i.running) {
    // Rounded down, so 0.996 shows 99 and not 100.
    const int percent = static_cast<int>(std::floor(i.progress.done * 100));
    show_notice(i.w, "Checking " + i.path + ": " + std::to_string(percent) + " % (Escape cancels)");
  }
}

}  // namespace zt
