/*
 * Paints sprite frames into one tall image per sprite, on worker threads ahead of need or on the
 * calling thread when a frame is wanted now. Both routes claim a frame through its atomic state (0
 * unpainted, 1 being painted, 2 done), so two threads don't paint the same one at once. The mutex
 * guards the queue, the sheet table and each sheet's `next` cursor, but painting itself runs
 * outside it. A frame cut short goes back to 0 and can be claimed again.
 */
#include "runtime/sdl/sprite_sheets.h"
#include <algorithm>
#include "runtime/assets.h"

namespace zt {

// Threads start last, because they read the queue and `counted_` at once. A sprite with no frames
// counts as one, matching the sheet made for it later, so `left_` can come down to zero.
SpriteSheets::SpriteSheets(Form form, int workers, std::vector<bool> skip) : form_(form), skip_(std::move(skip)) {
  const auto& all = all_sprites();
  sheets_.resize(all.size());
  skip_.resize(all.size(), false);
  int64_t left = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (skip_[i]) continue;
    queue_.push_back(static_cast<int>(i));
    left += std::max(1, all[i].frames);
  }
  left_ = left;
  counted_ = all.size();
  for (int k = 0; k < workers; ++k) threads_.emplace_back([this] { work(); });
}

void SpriteSheets::stop() {
  {
    // Set under the lock, so a worker that has just found nothing to do can't miss the wake-up
    // before it sleeps.
    std::lock_guard<std::mutex> lk(mu_);
    stop_ = true;
  }
  wake_.notify_all();
}

SpriteSheets::~SpriteSheets() {
  stop();
  for (auto& t : threads_) t.join();
}

// The caller holds `mu_`. Sheets are made on first use and held by pointer, so growing the table
// leaves earlier Sheet pointers valid. Null means an unknown or skipped sprite.
SpriteSheets::Sheet* SpriteSheets::sheet_locked(int sprite) {
  if (sprite < 0 || !sprite_def(sprite)) return nullptr;
  if (static_cast<size_t>(sprite) >= sheets_.size()) {  // added to the catalogue since
    sheets_.resize(static_cast<size_t>(sprite) + 1);
    skip_.resize(sheets_.size(), false);
  }
  if (skip_[static_cast<size_t>(sprite)]) return nullptr;
  auto& slot = sheets_[static_cast<size_t>(sprite)];
  if (slot) return slot.get();
  const SpriteDef* d = sprite_def(sprite);
  if (!d) return nullptr;
  auto s = std::make_unique<Sheet>();
  s->frames = std::max(1, d->frames);
  s->fw = std::max(1, d->width);
  s->fh = std::max(1, d->height);
  s->img.w = s->fw;
  s->img.h = s->fh * s->frames;
  s->img.px.assign(static_cast<size_t>(s->img.w) * s->img.h, 0);
  if (form_ == Form::Soft) {
    // A zero entry reads as first 0, end 0: an empty row, so unpainted frames have nothing to
    // draw.
    s->img.rows.assign(static_cast<size_t>(s->img.h), 0);
    s->tight.assign(static_cast<size_t>(s->frames), soft::Cell{});
  }
  if (static_cast<size_t>(sprite) >= counted_) left_ += s->frames;  // not in the count made at the start
  s->state = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(s->frames));
  for (int f = 0; f < s->frames; ++f) s->state[static_cast<size_t>(f)] = 0;
  slot = std::move(s);
  return slot.get();
}

SpriteSheets::Sheet* SpriteSheets::sheet(int sprite) {
  std::lock_guard<std::mutex> lk(mu_);
  return sheet_locked(sprite);
}

bool SpriteSheets::claim(Sheet& s, int f) {
  uint8_t want = 0;
  return s.state[static_cast<size_t>(f)].compare_exchange_strong(want, 1, std::memory_order_acq_rel);
}

// Returns once the frame is ready. If another thread gives the frame up, the wait ends with state
// 0 and the loop claims it here.
void SpriteSheets::paint(int sprite, Sheet& s, int f) {
  if (f < 0 || f >= s.frames) return;
  while (!s.ready(f)) {
    if (claim(s, f)) {
      paint_frame(sprite, s, f);
      continue;
    }
    // A worker has it: wait for that frame (or for the worker to let it go).
    std::unique_lock<std::mutex> lk(mu_);
    painted_.wait(lk, [&] { return s.state[static_cast<size_t>(f)].load(std::memory_order_acquire) != 1; });
  }
}

// The caller must have claimed frame `f`; that claim is what lets the pixels be written without
// the lock.
void SpriteSheets::paint_frame(int sprite, Sheet& s, int f) {
  const SpriteDef* d = sprite_def(sprite);
  Canvas cv(s.fw, s.fh);
  if (d && d->painter) {
    d->painter(cv, f);
  } else {
    // Nothing painted this sprite: a soft outlined box keeps it visible.
    for (int y = 0; y < s.fh; ++y)
      for (int x = 0; x < s.fw; ++x) {
        int e = std::min(std::min(x, s.fw - 1 - x), std::min(y, s.fh - 1 - y));
        uint32_t a = e == 0 ? 255 : e == 1 ? 120 : 40;
        cv.set(x, y, (a << 24) | 0xFFC080);
      }
  }
  if (asset_work_abandoned()) {  // cut short: not the picture; left to paint
    {
      std::lock_guard<std::mutex> lk(mu_);
      s.state[static_cast<size_t>(f)].store(0, std::memory_order_release);
    }
    painted_.notify_all();
    return;
  }
  // Frames are stacked downwards: frame 2 of a 16 x 16 sprite starts at pixel 512.
  const size_t at = static_cast<size_t>(f) * s.fw * s.fh;
  if (form_ == Form::Straight) {
    std::copy(cv.px.begin(), cv.px.end(), s.img.px.begin() + static_cast<long>(at));
  } else {
    soft::Image one = soft::from_abgr(cv.px.data(), s.fw, s.fh, s.fw);
    std::copy(one.px.begin(), one.px.end(), s.img.px.begin() + static_cast<long>(at));
    std::copy(one.rows.begin(), one.rows.end(), s.img.rows.begin() + static_cast<long>(f) * s.fh);
    // A glow leaves wide clear margins; draws skip them, turned ones above all.
    int x0 = s.fw, x1 = 0, y0 = s.fh, y1 = 0;
    for (int y = 0; y < s.fh; ++y) {
      uint32_t r = one.rows[static_cast<size_t>(y)];
      int a = static_cast<int>(r & 0xFFFF), b = static_cast<int>(r >> 16);
      if (a >= b) continue;
      x0 = std::min(x0, a), x1 = std::max(x1, b), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    }
    // Relative to the frame, not the sheet. Rows 3 and 4 filled over columns 4 to 8 and 2 to 6
    // give {2, 3, 7, 2}.
    s.tight[static_cast<size_t>(f)] = x0 < x1 ? soft::Cell{x0, y0, x1 - x0, y1 - y0} : soft::Cell{0, 0, 0, 0};
  }
  {
    std::lock_guard<std::mutex> lk(mu_);
    // Stored after the pixels, so a thread that sees 2 sees them too; under the lock, so a waiter
    // can't miss the notify.
    s.state[static_cast<size_t>(f)].store(2, std::memory_order_release);
    --left_;
  }
  painted_.notify_all();
}

void SpriteSheets::ahead(const std::vector<int>& sprites) {
  {
    std::lock_guard<std::mutex> lk(mu_);
    // Each sprite once, and none the workers are through with.
    std::vector<char> seen(sheets_.size(), 0);
    std::vector<int> todo;
    for (int i : sprites) {
      if (i < 0 || static_cast<size_t>(i) >= sheets_.size() || seen[static_cast<size_t>(i)] || skip_[static_cast<size_t>(i)])
        continue;
      seen[static_cast<size_t>(i)] = 1;
      const Sheet* sh = sheets_[static_cast<size_t>(i)].get();
      if (!sh || sh->next < sh->frames) todo.push_back(i);
    }
    // The given order is kept, ahead of older work. A sprite may now be queued twice; the later
    // entry is dropped once its frames are used up.
    queue_.insert(queue_.begin(), todo.begin(), todo.end());
  }
  wake_.notify_all();
}

bool SpriteSheets::pending() const { return left_.load() > 0; }

void SpriteSheets::work() {
  set_abandon_flag(&stop_);  // stopping cuts the frame being painted short
  std::unique_lock<std::mutex> lk(mu_);
  for (;;) {
    wake_.wait(lk, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const int sprite = queue_.front();
    Sheet* s = static_cast<size_t>(sprite) < counted_ ? sheet_locked(sprite) : nullptr;  // later ones: on demand
    int f = -1;
    // The cursor moves past a claimed frame too, so workers don't come back to it. The sprite
    // stays at the front meanwhile, letting several workers share its frames.
    for (; s && s->next < s->frames && f < 0; ++s->next)
      if (claim(*s, s->next)) f = s->next;
    if (f < 0) {  // every frame painted or being painted: on to the next sprite
      queue_.pop_front();
      continue;
    }
    lk.unlock();
    paint_frame(sprite, *s, f);
    lk.lock();
  }
}

}  // namespace zt
