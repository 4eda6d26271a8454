#include "runtime/files.h"
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <set>

namespace zt {

std::string safe_file_stem(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (out.size() >= 64) break;
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out.push_back(ok ? static_cast<char>(c) : '_');
  }
  if (out.empty()) out.push_back('_');
  if (is_reserved_device_name(out)) out.insert(out.begin(), '_');
  return out;
}

bool is_reserved_device_name(std::string_view stem) {
  // Device names some systems reserve, in any case, with or without an
  // extension, and with spaces before it, which those systems ignore.
  std::string upper;
  for (char c : stem.substr(0, stem.find('.')))
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  while (!upper.empty() && upper.back() == ' ') upper.pop_back();
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '0' && upper[3] <= '9';
}

bool is_safe_profile_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (unsigned char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return !is_reserved_device_name(name);
}

namespace {

// The safe form plus a hash of the exact name, after a '~' that no safe name
// holds: two different names never share a file.
std::string hashed_stem(std::string_view name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return safe_file_stem(name) + "~" + hex;
}

}  // namespace

std::string profile_file_stem(std::string_view name) {
  // No profile name yet (a level started straight from the command line):
  // the pause snapshot is just ".bin", the name followed by its extension.
  if (name.empty()) return "";
  if (is_safe_profile_name(name)) return std::string(name);  // the name itself
  return hashed_stem(name);
}

std::string earlier_profile_file_stem(std::string_view name) {
  if (name.empty()) return "";
  if (safe_file_stem(name) == name) return std::string(name);
  return hashed_stem(name);
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

// Windows writes, reads and tidies the save area through its own file API
// (files_windows.cpp); these are the POSIX forms.
namespace {
// Temporary files are "<target name>.zttmp-<pid>-<16 hex digits>": the pid
// tells a stale one (its run is gone) from one being written right now.
constexpr const char* kTempTag = ".zttmp-";
}  // namespace

#ifndef _WIN32
namespace {

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string random_hex16() {
  thread_local std::random_device dev;  // saves may be written on a thread of their own
  uint64_t v = (static_cast<uint64_t>(dev()) << 32) ^ dev();
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Each refused target is reported once a run, not at every autosave.
void report_refused(const std::string& path, const char* why) {
  static std::mutex m;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> lock(m);
  if (told.insert(path).second) std::cerr << "zantrel: not writing " << path << ": " << why << "\n";
}

void fsync_folder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// What stands under the target's name now: a link or a special file is never
// replaced by a plain copy behind the player's back. `old` is filled in when
// something is there.
bool target_may_be_replaced(const std::string& path, struct stat& old, bool& had_old) {
  if (path.empty()) return false;
  had_old = ::lstat(path.c_str(), &old) == 0;
  if (had_old && S_ISLNK(old.st_mode)) {
    report_refused(path, "it is a symbolic link");
    return false;
  }
  if (had_old && !S_ISREG(old.st_mode)) {
    report_refused(path, "it is not a regular file");
    return false;
  }
  return true;
}

}  // namespace

bool write_all(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool may_write_over(const std::string& path) {
  struct stat old {};
  bool had_old = false;
  return target_may_be_replaced(path, old, had_old);
}

namespace {
SavedHook saved_hook = nullptr;
}  // namespace

void set_saved_hook(SavedHook hook) { saved_hook = hook; }

bool write_file_atomic(const std::string& path, std::string_view data) {
  struct stat old {};
  bool had_old = false;
  if (!target_may_be_replaced(path, old, had_old)) return false;
  const std::string dir = folder_of(path);
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    tmp = temp_file_name(path);
    // Created here and now, never an existing file or a link planted under this name.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  if (had_old) ::fchmod(fd, old.st_mode & 07777);  // keep the permissions the player gave it
  bool ok = write_all(fd, data);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  fsync_folder(dir);  // the rename itself survives a power cut
  if (saved_hook) saved_hook(path);
  return true;
}

std::optional<std::string> read_file(const std::string& path, size_t max_bytes, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  // Non-blocking, so opening a FIFO returns at once instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return fail("larger than " + std::to_string(max_bytes) + " bytes");
  }
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return fail(std::strerror(errno));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > max_bytes) {  // grew while we read it
      ::close(fd);
      return fail("larger than " + std::to_string(max_bytes) + " bytes");
    }
  }
  ::close(fd);
  return data;
}

#endif  // !_WIN32

std::filesystem::path fs_path(const std::string& utf8) {
  // Read as UTF-8 everywhere; on Windows the narrow form would be the code page's.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(fs_path(path), ec);
}

bool ensure_dir(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(fs_path(path), ec)) return true;
  return std::filesystem::create_directories(fs_path(path), ec);
}

#ifndef _WIN32
std::string temp_file_name(std::string_view target) {
  return std::string(target) + kTempTag + std::to_string(::getpid()) + "-" + random_hex16();
}

#endif  // !_WIN32

bool is_stale_temp_name(std::string_view name) {
  const std::string_view tag = kTempTag;
  size_t at = name.rfind(tag);
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view rest = name.substr(at + tag.size());  // "<pid>-<16 hex>"
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || rest.size() - dash - 1 != 16) return false;
  long long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  if (pid <= 0 || pid > 0x7fffffff) return false;
  return is_gone(static_cast<long long>(pid));
}

#ifndef _WIN32
bool is_gone(long long pid) {
  // A writer that still runs may be about to rename its file: leave it.
  return pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

int remove_stale_temp_files(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* ent = ::readdir(d)) {
    std::string_view name = ent->d_name;
    if (!is_stale_temp_name(name)) continue;
    // unlink never follows a link: a planted one goes, its target stays.
    if (::unlink((dir + "/" + std::string(name)).c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}
#endif  // !_WIN32

}  // namespace zt
