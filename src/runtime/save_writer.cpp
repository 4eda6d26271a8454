#include "runtime/save_writer.h"
#include <iostream>
#include "runtime/files.h"

namespace zt {

SaveWriter::~SaveWriter() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SaveWriter::put(std::string path, std::string bytes) {
  {
    std::lock_guard<std::mutex> lock(m_);
    bool replaced = false;
    for (auto& [p, b] : queue_)
      if (p == path) {
        b = std::move(bytes);
        replaced = true;
        break;
      }
    if (!replaced) queue_.emplace_back(std::move(path), std::move(bytes));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  work_.notify_one();
}

void SaveWriter::flush() {
  std::unique_lock<std::mutex> lock(m_);
  idle_.wait(lock, [&] { return queue_.empty() && !writing_; });
}

bool SaveWriter::busy() {
  std::lock_guard<std::mutex> lock(m_);
  return !queue_.empty() || writing_;
}

void SaveWriter::run() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is written
    auto [path, bytes] = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();
    const bool ok = write_file_atomic(path, bytes);
    lock.lock();
    writing_ = false;
    // A refused target has been named by the write itself; any other failure
    // (a full disk, a folder gone) is said here, once a run for each file.
    if (!ok && failed_.insert(path).second) std::cerr << "zantrel: could not save " << path << "\n";
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace zt
