// Writes finished byte buffers into the save area on a thread of its own, so
// that a frame which saves does not wait for the disk (the flush to the disk
// alone can take tens of milliseconds on a busy one). Each file is written as
// write_file_atomic writes it: a fresh temporary file, fsynced, renamed over
// the old one, the folder fsynced. A reader of the file therefore sees the
// old version or the new one, never a part.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zt {

class SaveReport;

class SaveWriter {
 public:
  // How a file is written; write_file_atomic unless a test or a benchmark
  // stands in a slow disk.
  using WriteFn = bool (*)(const std::string& path, std::string_view bytes);
  // Failures go to `report` as well when one is given (the world's screen).
  explicit SaveWriter(WriteFn write = nullptr, SaveReport* report = nullptr);
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;
  ~SaveWriter();  // everything handed over is written first

  // Hands `bytes` over to be written to `path`. A buffer for the same path
  // still waiting its turn is replaced: the newest one is what ends up there.
  void put(std::string path, std::string bytes);
  // Returns once everything handed over so far is written (or has failed),
  // with the paths whose writes failed since the last call.
  std::vector<std::string> flush();

 private:
  void run();
  void note_failure(const std::string& path, bool refused);  // with m_ held
  const WriteFn write_;
  SaveReport* const report_;
  std::mutex m_;
  std::condition_variable work_;  // something to write, or time to stop
  std::condition_variable idle_;  // nothing left to write
  std::deque<std::pair<std::string, std::string>> queue_;  // oldest first; one entry a path
  bool writing_ = false, stop_ = false;
  bool no_thread_ = false;  // none could be started: each save is written as it is handed over
  std::vector<std::string> failed_;  // since the last flush
  std::set<std::string> told_;       // failures already said on standard error
  std::thread thread_;
};

}  // namespace zt
