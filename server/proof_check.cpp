/*
 * Runs the game on an uploaded level in a confined child process and turns how it ended into a
 * verdict. check() writes the level into a scratch folder, prepares arguments and environment,
 * forks, and reads the child's output until it ends or the wall-clock deadline passes. Between
 * fork and exec the child enters its own namespaces, where the machine allows them, and sets its
 * limits. read_check_output() then sorts the exit status, signal and output into held, refused for
 * the upload's fault, or failed for the server's.
 */
#include "proof_check.h"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace zs {

std::vector<std::string> check_command(const std::string& game, const std::string& level_file) {
  return {game, "--check-level", level_file};
}

namespace {

// The last line the game wrote, without what it begins with.
std::string reason_of(const std::string& output) {
  std::string line;
  size_t end = output.size();
  while (end > 0 && (output[end - 1] == '\n' || output[end - 1] == '\r')) --end;
  // With the trailing line ends left out, what follows the last newline is the final line:
  // "a\nb\n" gives b.
  const size_t start = output.rfind('\n', end == 0 ? 0 : end - 1);
  line = output.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
  // Prefixes come off one after another, so their order here counts: "zantrel: refused: no goal"
  // becomes "no goal".
  for (const char* prefix : {"zantrel: ", "refused: ", "refused level.tmj: "})
    if (line.rfind(prefix, 0) == 0) line.erase(0, std::strlen(prefix));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  if (line.size() > 300) line.resize(300);
  return line;
}

// -1 means the words were not found; when they are found but no digits follow, strtoll gives 0.
int64_t number_after(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  if (at == std::string::npos) return -1;
  return std::strtoll(text.c_str() + at + what.size(), nullptr, 10);
}

// One check's folder, removed on whichever path check() returns. An empty path means it could not
// be made.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& root) {
    std::string tmpl = root + "/check-XXXXXX";
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What the child writes to map its own user (as `unshare -r` does), made
// before fork: after it only async-signal-safe calls are allowed.
struct Isolation {
  // One line each: id inside, id outside, how many. User 1000 gives "0 1000 1", so the child is
  // root within its own namespace alone.
  std::string uid_map, gid_map;
};

Isolation isolation_maps() {
  return {"0 " + std::to_string(geteuid()) + " 1\n", "0 " + std::to_string(getegid()) + " 1\n"};
}

bool write_all(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// In the child: namespaces of its own with no network and the hidden
// folders covered. False (and nothing changed) where the machine refuses.
bool isolate(const Isolation& maps, const std::vector<std::string>& hidden) {
  // The new user namespace is what lets an ordinary user make the other two and mount in them.
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
  // Must come before gid_map: the kernel refuses an unprivileged group map while setgroups is
  // still allowed.
  write_all("/proc/self/setgroups", "deny");
  if (!write_all("/proc/self/uid_map", maps.uid_map) || !write_all("/proc/self/gid_map", maps.gid_map)) return false;
  // Makes the mounts private, so that the covers below do not spread to the server's own view.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  for (const std::string& dir : hidden)
    if (mount("none", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC | MS_RDONLY, "size=4k,mode=000") != 0)
      return false;
  return true;
}

}  // namespace

bool ProofChecker::isolation_available() {
  // Tried once in a throwaway child and remembered, so a later change in the machine's settings is
  // not noticed.
  static const bool ok = [] {
    const Isolation maps = isolation_maps();
    const pid_t pid = fork();
    if (pid == 0) _exit(isolate(maps, {}) ? 0 : 1);
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) < 0) return false;
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }();
  return ok;
}

CheckResult read_check_output(int exit_status, bool signalled, int signal, const std::string& output) {
  CheckResult r;
  if (signalled) {
    r.kind = CheckResult::Refused;
    // Either signal can come from the processor limit; SIGKILL also stands for the deadline in
    // check().
    r.reason = signal == SIGXCPU || signal == SIGKILL ? "its proof check ran past the time it may take"
                                                      : "its proof check stopped (signal " + std::to_string(signal) + ")";
    return r;
  }
  if (exit_status == 0) {
    r.frames = number_after(output, "goal in ");
    if (r.frames < 0) {
      r.kind = CheckResult::Failed;
      r.reason = "the proof check said nothing of the goal";
      return r;
    }
    // A line such as "goal in 600 frames (10.0 s), 2 deaths" gives frames 600 and deaths 2;
    // without the second part deaths is 0.
    const size_t paren = output.find("frames (");
    const size_t comma = paren == std::string::npos ? std::string::npos : output.find("), ", paren);
    r.deaths = comma == std::string::npos ? 0 : static_cast<int>(std::strtol(output.c_str() + comma + 3, nullptr, 10));
    r.kind = CheckResult::Held;
    r.reason = "proof holds";
    return r;
  }
  // 1: refused; 2: a file the game could not take at all; 3 (no game data) and
  // anything else: the server's own fault, not the upload's.
  r.kind = exit_status == 1 || exit_status == 2 ? CheckResult::Refused : CheckResult::Failed;
  r.reason = reason_of(output);
  if (r.reason.empty()) r.reason = "its proof check ended with status " + std::to_string(exit_status);
  // Out of memory shows as a failed allocation in the child: the upload's doing.
  if (exit_status != 1 && exit_status != 2 && output.find("bad_alloc") != std::string::npos) {
    r.kind = CheckResult::Refused;
    r.reason = "its proof check ran out of the memory it may use";
  }
  return r;
}

ProofChecker::ProofChecker(std::string game, std::string scratch_root, CheckLimits limits)
    : game_(std::move(game)), scratch_root_(std::move(scratch_root)), limits_(limits) {}

CheckResult ProofChecker::check(const std::string& level_text) const {
  CheckResult fail;
  ScratchDir dir(scratch_root_);
  if (dir.path().empty()) {
    fail.reason = "no scratch folder for the check";
    return fail;
  }
  const std::string level = dir.path() + "/level.tmj";
  {
    std::ofstream out(level, std::ios::binary);
    out << level_text;
    // Flushing here shows a full disk before the game is started on half a file.
    if (!out.flush()) {
      fail.reason = "the level could not be written for its check";
      return fail;
    }
  }
  // Everything the child needs is made before fork: after it, in a threaded
  // server, only async-signal-safe calls are allowed.
  const std::vector<std::string> args = check_command(game_, "level.tmj");
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Built from nothing rather than copied, so the server's own variables reach the game just where
  // they are named here.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir.path(), "TMPDIR=" + dir.path(), "LANG=C",
                                  "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  if (const char* a = std::getenv("ZANTREL_ASSETS")) env.push_back(std::string("ZANTREL_ASSETS=") + a);
  if (const char* a = std::getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + a);
  if (const char* a = std::getenv("LSAN_OPTIONS")) env.push_back(std::string("LSAN_OPTIONS=") + a);
  if (const char* a = std::getenv("TSAN_OPTIONS")) env.push_back(std::string("TSAN_OPTIONS=") + a);
  // Pointers are taken after the last push_back, since growing env can move its strings.
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string cwd = dir.path();
  const bool isolated = isolation_available();
  const Isolation maps = isolation_maps();
  const std::vector<std::string>& hidden = limits_.hidden;

  int fds[2];
  // Close-on-exec keeps a check started by another thread from holding this pipe's write end open,
  // which would delay the end of output.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    fail.reason = "no pipe for the check";
    return fail;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    fail.reason = "the check could not be started";
    return fail;
  }
  if (pid == 0) {
    // A process group of its own lets the kill below reach processes the game starts as well.
    setpgid(0, 0);
    // Checked to work when the server starts: a failure now is no check at all.
    if (isolated && !isolate(maps, hidden)) _exit(126);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(fds[1], 1) < 0 || dup2(fds[1], 2) < 0) _exit(127);
    close_range(3, ~0U, 0);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    auto limit = [](int what, rlim_t v) {
      const rlimit r{v, v};
      setrlimit(what, &r);
    };
    limit(RLIMIT_CPU, static_cast<rlim_t>(limits_.cpu_seconds));
    if (limits_.memory_bytes > 0) limit(RLIMIT_AS, limits_.memory_bytes);
    limit(RLIMIT_FSIZE, limits_.file_bytes);
    limit(RLIMIT_NOFILE, 64);
    limit(RLIMIT_CORE, 0);
    umask(077);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Without this the read below would not see the end of output, as the parent would still hold a
  // writing end.
  close(fds[1]);
  setpgid(pid, pid);  // either side may get there first

  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wall_seconds);
  bool timed_out = false;
  char buf[4096];
  for (;;) {
    // Worked out afresh each round, so a child that keeps printing gains no time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    const ssize_t got = read(fds[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Beyond the cap the output is read and dropped, so the child never blocks on it.
    if (output.size() < limits_.output_bytes)
      output.append(buf, std::min(static_cast<size_t>(got), limits_.output_bytes - output.size()));
  }
  close(fds[0]);
  // A negative id signals the whole group.
  if (timed_out) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The child leaves with 126 or 127 and no output when it fails before the game runs; with
  // output, the number is taken as the game's own.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 126 && output.empty()) {
    fail.reason = "the check's namespaces could not be made";
    return fail;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && output.empty()) {
    fail.reason = "the game's check program could not be run";
    return fail;
  }
  // The deadline decides even if the child managed to exit first.
  if (timed_out) return read_check_output(0, true, SIGKILL, output);
  return read_check_output(WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status),
                           WIFSIGNALED(status) ? WTERMSIG(status) : 0, output);
}

}  // namespace zs
