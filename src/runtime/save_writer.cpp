#include "runtime/save_writer.h"
#include <iostream>
#include <system_error>
#include "runtime/files.h"
#include "runtime/save_area.h"

namespace zt {

SaveWriter::SaveWriter(WriteFn write, SaveReport* report)
    : write_(write ? write : write_file_atomic), report_(report) {}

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
#ifdef __EMSCRIPTEN__
    no_thread_ = true;  // the page has one thread: saves are written as they come
#endif
    if (!thread_.joinable() && !no_thread_) {
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        no_thread_ = true;  // the system has no thread to spare: saves are written here, as they come
      }
    }
    if (!no_thread_) {
      bool replaced = false;
      // Only a buffer still waiting is replaced; one being written now is
      // followed by this one, so the file ends up holding the newest.
      for (auto& [p, b] : queue_)
        if (p == path) {
          b = std::move(bytes);
          replaced = true;
          break;
        }
      if (!replaced) queue_.emplace_back(std::move(path), std::move(bytes));
    }
  }
  if (!no_thread_) {
    work_.notify_one();
    return;
  }
  const bool refused = !may_write_over(path);
  if (!refused && write_(path, bytes)) return;
  std::lock_guard<std::mutex> lock(m_);
  note_failure(path, refused);
}

void SaveWriter::note_failure(const std::string& path, bool refused) {
  failed_.push_back(path);
  // A full disk or a folder gone: said once a run for each file, not at
  // every autosave. A refused target has been named by the check itself.
  if (!refused && told_.insert(path).second) std::cerr << "zantrel: could not save " << path << "\n";
  if (report_) {
    const size_t slash = path.rfind('/');
    report_->show(path, "Could not save " + path.substr(slash == std::string::npos ? 0 : slash + 1));
  }
}

std::vector<std::string> SaveWriter::flush() {
  std::unique_lock<std::mutex> lock(m_);
  idle_.wait(lock, [&] { return queue_.empty() && !writing_; });
  return std::exchange(failed_, {});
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
    // A target turned into a link or a special file since the save was made
    // is refused.
    const bool refused = !may_write_over(path);
    const bool ok = !refused && write_(path, bytes);
    lock.lock();
    writing_ = false;
    if (!ok) note_failure(path, refused);
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace zt
