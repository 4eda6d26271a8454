// The catalogue's sprites painted frame by frame, ahead of need on worker
// threads and at once on demand. A frame is painted once, by whichever
// thread comes to it first; a thread that needs a frame another is painting
// waits for that one frame. Painting never touches the simulation, so runs
// stay the same whatever the threads do.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "runtime/sdl/soft_raster.h"

namespace zt {

class SpriteSheets {
 public:
  // Soft: frames in our rasteriser's form (premultiplied, rows indexed, the
  // box around each frame's visible pixels). Straight: the painters' own
  // 0xAABBGGRR, for a texture to be made from.
  enum class Form { Soft, Straight };

  // One sprite: its frames stacked one under another in `img`.
  struct Sheet {
    int fw = 0, fh = 0, frames = 1;
    soft::Image img;                // Straight: px only, no rows
    std::vector<soft::Cell> tight;  // Soft: per frame, the box around its visible pixels
    std::unique_ptr<std::atomic<uint8_t>[]> state;  // per frame: 0 to paint, 1 being painted, 2 painted
    int next = 0;  // the first frame a worker has not taken or passed (under the lock)
    bool ready(int f) const { return state[static_cast<size_t>(f)].load(std::memory_order_acquire) == 2; }
  };

  // `workers` threads paint ahead (0: only on demand); sprites marked in
  // `skip` (replaced by a picture file) are never painted. Workers read the
  // catalogue, which must not change while they run (the game registers
  // every sprite before the platform starts); a sprite added later is
  // painted by whoever draws it.
  SpriteSheets(Form form, int workers, std::vector<bool> skip = {});
  ~SpriteSheets();  // stop(), then waits for the workers
  // Asks the workers to stop after the frame each is painting, without
  // waiting for them (the game quitting lets the rest of it go meanwhile).
  void stop();
  SpriteSheets(const SpriteSheets&) = delete;
  SpriteSheets& operator=(const SpriteSheets&) = delete;

  // The sheet of a sprite of the catalogue (nullptr: none, or skipped); its
  // frames may not be painted yet.
  Sheet* sheet(int sprite);
  // Makes sure frame `f` of the sheet is painted (painting it now, or
  // waiting for the worker painting it).
  void paint(int sprite, Sheet& s, int f);
  void paint_all(int sprite, Sheet& s) {
    for (int f = 0; f < s.frames; ++f) paint(sprite, s, f);
  }
  // These sprites go to the front of the workers' queue, in this order;
  // the rest of the catalogue follows in its own order.
  void ahead(const std::vector<int>& sprites);
  // Whether some frame of the catalogue is not painted yet.
  bool pending() const;

 private:
  void work();
  void paint_frame(int sprite, Sheet& s, int f);
  bool claim(Sheet& s, int f);
  Sheet* sheet_locked(int sprite);

  const Form form_;
  std::vector<bool> skip_;
  std::vector<std::unique_ptr<Sheet>> sheets_;  // made on first use, never moved
  std::deque<int> queue_;                       // sprites to paint, front first
  mutable std::mutex mu_;
  std::condition_variable painted_, wake_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> left_{0};  // frames of the catalogue not painted
  size_t counted_ = 0;            // sprites the catalogue had at the start (in left_)
  std::vector<std::thread> threads_;
};

}  // namespace zt
