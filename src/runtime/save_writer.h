// Writes finished byte buffers into the save area on a thread of its own, so
// that a frame which saves does not wait for the disk (the flush to the disk
// alone can take tens of milliseconds on a busy one). Each file is written as
// write_file_atomic writes it: a fresh temporary file, fsynced, renamed over
// the old one, the folder fsynced.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace zt {

class SaveWriter {
 public:
  SaveWriter() = default;
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;
  ~SaveWriter();  // everything handed over is written first

  // Hands `bytes` over to be written to `path`. A buffer for the same path
  // still waiting its turn is replaced: the newest one is what ends up there.
  void put(std::string path, std::string bytes);
  // Returns once everything handed over so far is written (or has failed).
  void flush();
  // Whether anything is waiting or being written.
  bool busy();

 private:
  void run();
  std::mutex m_;
  std::condition_variable work_;  // something to write, or time to stop
  std::condition_variable idle_;  // nothing left to write
  std::deque<std::pair<std::string, std::string>> queue_;
  bool writing_ = false, stop_ = false;
  std::set<std::string> failed_;  // paths already reported, once a run
  std::thread thread_;
};

}  // namespace zt
