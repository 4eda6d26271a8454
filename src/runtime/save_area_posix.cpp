// The save area on POSIX systems: every folder opened from the save area down
// with openat(O_NOFOLLOW | O_DIRECTORY), files written through temporaries
// created with O_EXCL, create-only renames with renameat2(RENAME_NOREPLACE)
// (link then unlink where the file system has no such rename), and the
// single-game lock with flock.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include "runtime/files.h"
#include "runtime/save_area.h"

namespace zt {

namespace {

constexpr int kDamagedCopies = 5;
constexpr int kCleanDepth = 6;  // records/<level>/… is as deep as the game goes

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd = o.fd;
      o.fd = -1;
    }
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  explicit operator bool() const { return fd >= 0; }
};

std::vector<std::string_view> split(std::string_view rel) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= rel.size()) {
    size_t j = rel.find('/', i);
    if (j == std::string_view::npos) j = rel.size();
    parts.push_back(rel.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// Why `name` in `dir` could not be opened as a folder, in words.
std::string why_not_folder(int dir, std::string_view name, int err) {
  struct stat st {};
  if (::fstatat(dir, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return "it is a link, which the game does not follow";
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  }
  return std::strerror(err);
}

// The folder `folders` names below `root`, opened without following a link
// at any step below the root (the root is the player's own choice). Missing
// folders are made when `make`. On failure `why` and `where` (the folder that
// stopped it) are set.
Fd open_folder(const std::string& root, const std::vector<std::string_view>& folders, bool make, std::string& why,
               std::string& where) {
  Fd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd && errno == ENOENT && make) {
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    fd = Fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!fd) {
    why = errno == ENOENT ? "no such folder" : std::strerror(errno);
    where = root;
    return Fd();
  }
  std::string at;
  for (std::string_view part : folders) {
    at += at.empty() ? std::string(part) : "/" + std::string(part);
    const std::string name(part);
    Fd next(::openat(fd.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next && errno == ENOENT && make) {
      if (::mkdirat(fd.fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        where = at;
        return Fd();
      }
      next = Fd(::openat(fd.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!next) {
      const int err = errno;
      why = err == ENOENT ? "no such folder" : why_not_folder(fd.fd, part, err);
      where = at;
      return Fd();
    }
    fd = std::move(next);
  }
  return fd;
}

struct Place {
  Fd dir;
  std::string name;  // the last part
};

// Opens the folder of `rel`; refusals other than a missing folder are said.
std::optional<Place> open_place(const SaveArea& area, std::string_view rel, bool make, bool quiet_missing = true) {
  if (!SaveArea::valid(rel)) {
    area.say_failure(rel, "not a name in the save area");
    return std::nullopt;
  }
  auto parts = split(rel);
  Place p;
  p.name = std::string(parts.back());
  parts.pop_back();
  std::string why, where;
  p.dir = open_folder(area.root(), parts, make, why, where);
  if (!p.dir) {
    if (!(quiet_missing && why == "no such folder"))
      area.say_failure(where == area.root() ? std::string_view(".") : std::string_view(where), why, true);
    return std::nullopt;
  }
  return p;
}

// Writes `data` to a fresh temporary file in `dir`, flushed to the disk; its
// name in `tmp`. `mode` the permissions to give it (-1: the default).
bool write_temp(int dir, const std::string& target, std::string_view data, int mode, std::string& tmp,
                std::string& why) {
  Fd fd;
  for (int attempt = 0; attempt < 8 && !fd; ++attempt) {
    tmp = temp_file_name(target);
    // Created here and now, never an existing file or a link planted under this name.
    fd = Fd(::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) {
    why = std::strerror(errno);
    return false;
  }
  if (mode >= 0) ::fchmod(fd.fd, static_cast<mode_t>(mode));  // keep the permissions the player gave it
  bool ok = write_all(fd.fd, data);
  int err = ok ? 0 : errno;
  if (ok && ::fsync(fd.fd) != 0) ok = false, err = errno;
  const int f = fd.fd;
  fd.fd = -1;
  if (::close(f) != 0 && ok) ok = false, err = errno;
  if (!ok) {
    ::unlinkat(dir, tmp.c_str(), 0);
    why = std::strerror(err);
  }
  return ok;
}

// Renames `tmp` to `name` in `dir` only where nothing stands under `name`.
// False with EEXIST in errno when something does.
bool rename_no_replace(int dir, const std::string& tmp, const std::string& name) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(dir, tmp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system without the flag: a hard link is made only where nothing
  // stands, and the temporary name then goes.
  if (::linkat(dir, tmp.c_str(), dir, name.c_str(), 0) != 0) return false;
  ::unlinkat(dir, tmp.c_str(), 0);
  return true;
}

SaveStatus write_in(const SaveArea* area, int dir, const std::string& name, std::string_view data, bool replace,
                    std::string& why) {
  struct stat old {};
  const bool had_old = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (had_old && !replace) return SaveStatus::Exists;
  if (had_old && S_ISLNK(old.st_mode)) {
    why = "it is a symbolic link";
    return SaveStatus::Refused;
  }
  if (had_old && !S_ISREG(old.st_mode)) {
    why = "it is not a regular file";
    return SaveStatus::Refused;
  }
  std::string tmp;
  if (!write_temp(dir, name, data, had_old ? static_cast<int>(old.st_mode & 07777) : -1, tmp, why))
    return SaveStatus::Failed;
  const bool moved = replace ? ::renameat(dir, tmp.c_str(), dir, name.c_str()) == 0 : rename_no_replace(dir, tmp, name);
  if (!moved) {
    const int err = errno;
    ::unlinkat(dir, tmp.c_str(), 0);
    if (!replace && err == EEXIST) return SaveStatus::Exists;
    why = std::strerror(err);
    return SaveStatus::Failed;
  }
  ::fsync(dir);  // the rename itself survives a power cut
  (void)area;
  return SaveStatus::Ok;
}

std::optional<std::string> read_in(int dir, const std::string& name, size_t max_bytes, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  // Non-blocking, so a FIFO returns at once instead of waiting for a writer.
  Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > max_bytes)
    return fail("larger than " + std::to_string(max_bytes) + " bytes");
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > max_bytes) return fail("larger than " + std::to_string(max_bytes) + " bytes");
  }
  return data;
}

// Removes what `name` in `dir` holds, folders and all, never following a link.
void remove_tree(int dir, const char* name, int depth) {
  if (::unlinkat(dir, name, 0) == 0 || depth > 32) return;
  Fd sub(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!sub) return;
  if (DIR* d = ::fdopendir(::dup(sub.fd))) {
    while (dirent* e = ::readdir(d)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      remove_tree(sub.fd, e->d_name, depth + 1);
    }
    ::closedir(d);
  }
  ::unlinkat(dir, name, AT_REMOVEDIR);
}

// Stale temporaries in `dir` and every folder below it (links not followed).
int clean_folder(int dir, int depth) {
  int removed = 0;
  DIR* d = ::fdopendir(::dup(dir));
  if (!d) return 0;
  std::vector<std::string> folders;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (is_stale_temp_name(name)) {
      // unlinkat never follows a link: a planted one goes, its target stays.
      if (::unlinkat(dir, e->d_name, 0) == 0) ++removed;
      continue;
    }
    if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN) folders.emplace_back(name);
  }
  ::closedir(d);
  if (depth >= kCleanDepth) return removed;
  for (const std::string& f : folders) {
    Fd sub(::openat(dir, f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub) removed += clean_folder(sub.fd, depth + 1);
  }
  return removed;
}

// Scratch folders are "<pid>-<16 hex digits>".
bool stale_scratch_name(std::string_view name) {
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10) return false;
  long long pid = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && pid <= 0x7fffffff && is_gone(pid);
}

std::string random_hex() {
  std::random_device rd;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
  return buf;
}

std::string& scratch_root_slot() {
  static std::string root;  // set once, as the game starts, before any second world
  return root;
}

}  // namespace

SaveKind SaveArea::kind(std::string_view rel) const {
  if (!valid(rel)) return SaveKind::Unreachable;
  auto parts = split(rel);
  const std::string name(parts.back());
  parts.pop_back();
  std::string why, where;
  Fd dir = open_folder(root_, parts, false, why, where);
  if (!dir) return why == "no such folder" ? SaveKind::None : SaveKind::Unreachable;
  struct stat st {};
  if (::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return SaveKind::None;
  if (S_ISREG(st.st_mode)) return SaveKind::File;
  if (S_ISDIR(st.st_mode)) return SaveKind::Folder;
  if (S_ISLNK(st.st_mode)) {
    // A link to a regular file reads as one, as every file read follows it.
    struct stat to {};
    return ::fstatat(dir.fd, name.c_str(), &to, 0) == 0 && S_ISREG(to.st_mode) ? SaveKind::File : SaveKind::Link;
  }
  return SaveKind::Other;
}

std::optional<std::string> SaveArea::read(std::string_view rel, size_t max_bytes, std::string* why) const {
  auto p = open_place(*this, rel, false);
  if (!p) {
    if (why) *why = "no such file";
    return std::nullopt;
  }
  return read_in(p->dir.fd, p->name, max_bytes, why);
}

SaveStatus SaveArea::write(std::string_view rel, std::string_view data) const {
  auto p = open_place(*this, rel, true);
  if (!p) return SaveStatus::Refused;
  std::string why;
  const SaveStatus s = write_in(this, p->dir.fd, p->name, data, true, why);
  if (s != SaveStatus::Ok) say_failure(rel, why);
  return s;
}

SaveStatus SaveArea::write_new(std::string_view rel, std::string_view data) const {
  auto p = open_place(*this, rel, true);
  if (!p) return SaveStatus::Refused;
  std::string why;
  const SaveStatus s = write_in(this, p->dir.fd, p->name, data, false, why);
  if (s != SaveStatus::Ok && s != SaveStatus::Exists) say_failure(rel, why);
  return s;
}

int SaveArea::write_numbered(std::string_view folder, std::string_view prefix, std::string_view suffix, int first,
                             int last, std::string_view data, SaveStatus* status) const {
  SaveStatus s = SaveStatus::Exists;
  for (int n = first; n <= last; ++n) {
    const std::string rel = std::string(folder) + "/" + std::string(prefix) + std::to_string(n) + std::string(suffix);
    s = write_new(rel, data);
    if (s == SaveStatus::Ok) {
      if (status) *status = s;
      return n;
    }
    if (s != SaveStatus::Exists) break;
  }
  if (status) *status = s;
  return 0;
}

bool SaveArea::rename(std::string_view from, std::string_view to) const {
  auto a = open_place(*this, from, false);
  if (!a || !valid(to)) return false;
  auto b = split(to);
  auto f = split(from);
  b.pop_back();
  f.pop_back();
  if (b != f) return false;  // within one folder only
  const std::string name(split(to).back());
  if (::renameat(a->dir.fd, a->name.c_str(), a->dir.fd, name.c_str()) != 0) {
    if (errno != ENOENT) say_failure(to, std::strerror(errno));
    return false;
  }
  return true;
}

bool SaveArea::remove(std::string_view rel) const {
  auto p = open_place(*this, rel, false);
  return p && ::unlinkat(p->dir.fd, p->name.c_str(), 0) == 0;
}

bool SaveArea::make_folder(std::string_view rel) const {
  const bool root = rel == ".";
  if (!root && !valid(rel)) return false;
  std::string why, where;
  Fd fd = open_folder(root_, root ? std::vector<std::string_view>{} : split(rel), true, why, where);
  if (!fd) say_failure(where == root_ ? std::string_view(".") : std::string_view(where), why, true);
  return static_cast<bool>(fd);
}

void SaveArea::keep_damaged_copy(std::string_view rel, std::string_view content) const {
  auto p = open_place(*this, rel, true);
  if (!p) return;
  std::string free_name, oldest;
  struct timespec oldest_time {};
  bool have_oldest = false;
  for (int i = 1; i <= kDamagedCopies; ++i) {
    const std::string name = p->name + ".damaged" + (i == 1 ? "" : "." + std::to_string(i));
    struct stat st {};
    if (::fstatat(p->dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (free_name.empty()) free_name = name;
      continue;
    }
    if (S_ISREG(st.st_mode) && read_in(p->dir.fd, name, content.size(), nullptr) == content) return;
    if (!have_oldest || st.st_mtim.tv_sec < oldest_time.tv_sec ||
        (st.st_mtim.tv_sec == oldest_time.tv_sec && st.st_mtim.tv_nsec < oldest_time.tv_nsec)) {
      have_oldest = true;
      oldest_time = st.st_mtim;
      oldest = name;
    }
  }
  std::string why;
  if (!free_name.empty()) {
    // Another game setting aside at the same moment takes another number.
    if (write_in(this, p->dir.fd, free_name, content, false, why) != SaveStatus::Exists) return;
  }
  if (!oldest.empty()) write_in(this, p->dir.fd, oldest, content, true, why);
}

void SaveArea::set_aside_damaged(std::string_view rel) const {
  auto p = open_place(*this, rel, false);
  if (!p) return;
  constexpr size_t kMaxKept = 64u << 20;
  std::string why;
  auto content = read_in(p->dir.fd, p->name, kMaxKept, &why);
  if (content) keep_damaged_copy(rel, *content);
  // Too large to keep a copy of is kept under the first free name as it is.
  if (!content) {
    for (int i = 1; i <= kDamagedCopies; ++i) {
      const std::string name = p->name + ".damaged" + (i == 1 ? "" : "." + std::to_string(i));
      if (rename_no_replace(p->dir.fd, p->name, name)) return;
    }
    return;  // nowhere to keep it: it stays where it is rather than go
  }
  ::unlinkat(p->dir.fd, p->name.c_str(), 0);
}

int SaveArea::clean() const {
  Fd root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) return 0;
  int removed = clean_folder(root.fd, 0);
  const std::string scratch(kScratchFolder);
  Fd sc(::openat(root.fd, scratch.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (sc) {
    std::vector<std::string> gone;
    if (DIR* d = ::fdopendir(::dup(sc.fd))) {
      while (dirent* e = ::readdir(d))
        if (stale_scratch_name(e->d_name)) gone.emplace_back(e->d_name);
      ::closedir(d);
    }
    for (const std::string& g : gone) {
      remove_tree(sc.fd, g.c_str(), 0);
      ++removed;
    }
  }
  return removed;
}

// ---- The lock -----------------------------------------------------------------------

std::unique_ptr<SaveAreaLock> SaveAreaLock::take(const std::string& root, std::string& why) {
  const std::string path = root + "/" + std::string(kLockFile);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Nothing can be kept in a save area that cannot hold this file: play
    // on, and let each failed write say so.
    return std::unique_ptr<SaveAreaLock>(new SaveAreaLock(-1));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    std::string holder;
    char buf[32] = {};
    if (::pread(fd, buf, sizeof buf - 1, 0) > 0) holder = buf;
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    ::close(fd);
    if (err == EWOULDBLOCK) {
      why = "another game is using the save area " + root +
            (holder.empty() ? std::string() : " (process " + holder + ")") + "; close it first";
      return nullptr;
    }
    // A file system without locks: nothing to hold, nothing to wait for.
    return std::unique_ptr<SaveAreaLock>(new SaveAreaLock(-1));
  }
  // Who holds it, for the message the next game gives.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  return std::unique_ptr<SaveAreaLock>(new SaveAreaLock(fd));
}

SaveAreaLock::~SaveAreaLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file ends the lock
}

// ---- Scratch folders ----------------------------------------------------------------

ScratchFolder::ScratchFolder(const std::string& save_root) {
  std::string why, where;
  Fd sc = save_root.empty() ? Fd() : open_folder(save_root, {kScratchFolder}, true, why, where);
  if (!sc) {
    // No scratch folder to be had there: the system's temporary folder.
    std::error_code ec;
    path_ = (std::filesystem::temp_directory_path(ec) /
             ("zantrel-scratch-" + std::to_string(::getpid()) + "-" + random_hex()))
                .string();
    std::filesystem::create_directories(path_, ec);
    return;
  }
  // Those of killed runs go first, wherever the scratch folder is.
  std::vector<std::string> gone;
  if (DIR* d = ::fdopendir(::dup(sc.fd))) {
    while (dirent* e = ::readdir(d))
      if (stale_scratch_name(e->d_name)) gone.emplace_back(e->d_name);
    ::closedir(d);
  }
  for (const std::string& g : gone) remove_tree(sc.fd, g.c_str(), 0);
  const std::string name = std::to_string(::getpid()) + "-" + random_hex();
  ::mkdirat(sc.fd, name.c_str(), 0700);
  path_ = save_root + "/" + std::string(kScratchFolder) + "/" + name;
}

ScratchFolder::~ScratchFolder() {
  const size_t slash = path_.rfind('/');
  if (slash == std::string::npos) return;
  Fd parent(::open(path_.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent) remove_tree(parent.fd, path_.c_str() + slash + 1, 0);
}

void use_scratch_of(const std::string& save_root) { scratch_root_slot() = save_root; }

std::string scratch_root() {
  if (!scratch_root_slot().empty()) return scratch_root_slot();
  // No game said where (a tool, a test): a folder of this user's own in the
  // system's temporary folder, made private; one that is a link or another
  // user's is not used, and the scratch folder then falls back on a fresh
  // random one there.
  std::error_code ec;
  const std::string root = (std::filesystem::temp_directory_path(ec) / ("zantrel-" + std::to_string(::getuid()))).string();
  ::mkdir(root.c_str(), 0700);
  struct stat st {};
  if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return "";
  return root;
}

// ---- Outside the save area ----------------------------------------------------------

SaveStatus write_new_file(const std::string& path, std::string_view data, std::string* why) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string reason;
  SaveStatus s = SaveStatus::Refused;
  if (!is_plain_file_name(name)) {
    reason = "not a file name";
  } else if (Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); !d) {
    reason = std::strerror(errno);
    s = SaveStatus::Failed;
  } else {
    // Temporaries of killed exports beside it, then the file.
    if (DIR* dd = ::fdopendir(::dup(d.fd))) {
      std::vector<std::string> stale;
      while (dirent* e = ::readdir(dd)) {
        const std::string_view n = e->d_name;
        if (n.size() > name.size() && n.substr(0, name.size()) == name && is_stale_temp_name(n)) stale.emplace_back(n);
      }
      ::closedir(dd);
      for (const std::string& n : stale) ::unlinkat(d.fd, n.c_str(), 0);
    }
    s = write_in(nullptr, d.fd, name, data, false, reason);
    if (s == SaveStatus::Exists) reason = "something exists there already";
  }
  if (why) *why = reason;
  return s;
}

std::string describe_non_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      struct stat l {};
      if (::lstat(path.c_str(), &l) == 0 && S_ISLNK(l.st_mode)) return "a link to nothing";
      return "no such file";
    }
    return std::strerror(errno);
  }
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISFIFO(st.st_mode)) return "a named pipe (FIFO), not a file";
  if (S_ISDIR(st.st_mode)) return "a folder, not a file";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a file";
  return "not a regular file";
}

}  // namespace zt
