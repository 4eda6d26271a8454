// The proof check of an upload: the game's own headless replay (zantrel
// --check-level, the same check its import makes), run as a
// child process in a scratch folder of its own, with limits on its processor
// time, wall time, memory, file size, open files and output, a clean
// environment and no inherited file descriptors. A hostile upload costs at
// most those limits and never runs inside the server.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zs {

struct CheckLimits {
  int cpu_seconds = 20;
  int wall_seconds = 30;
  size_t memory_bytes = size_t{1} << 30;  // 0: no limit (sanitizer builds reserve terabytes)
  size_t output_bytes = 64 * 1024;
  size_t file_bytes = 8u << 20;
  // Where the machine allows it (user namespaces), the check also runs with
  // no network and with these folders (the server's data) covered by an
  // empty one.
  std::vector<std::string> hidden;
};

struct CheckResult {
  enum Kind {
    Held,     // the proof holds
    Refused,  // the level or its proof is refused (reason says why)
    Failed,   // the check could not be run: the server's fault, not the upload's
  } kind = Failed;
  std::string reason;   // one line
  int64_t frames = -1;  // frames to the goal, when it held
  int deaths = 0;
};

// The command that checks a shared level file: the game's own one check
// (the import's, keeping nothing), which prints one line.
std::vector<std::string> check_command(const std::string& game, const std::string& level_file);

class ProofChecker {
 public:
  // `game`: the game's program; `scratch_root`: where each check gets a folder.
  ProofChecker(std::string game, std::string scratch_root, CheckLimits limits);
  CheckResult check(const std::string& level_text) const;
  const std::string& game() const { return game_; }
  // Whether checks run in namespaces of their own (no network, data hidden).
  static bool isolation_available();

 private:
  std::string game_, scratch_root_;
  CheckLimits limits_;
};

// What the game's check printed, read into a result.
CheckResult read_check_output(int exit_status, bool signalled, int signal, const std::string& output);

}  // namespace zs
