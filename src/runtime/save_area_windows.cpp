// The save area on Windows: every folder below the save area is opened in
// turn without following a reparse point (a symbolic link or a junction) and
// held open without delete sharing while it is used, so no folder on the way
// can be swapped for a link during a write; names in UTF-16; temporaries
// created with CREATE_NEW and flushed with FlushFileBuffers; renames with
// MoveFileExW, write-through, replacing or (without MOVEFILE_REPLACE_EXISTING)
// only where nothing stands; the single-game lock with LockFileEx.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include "runtime/files.h"
#include "runtime/save_area.h"

namespace zt {

namespace {

constexpr int kDamagedCopies = 5;
constexpr int kCleanDepth = 6;  // records/<level>/… is as deep as the game goes

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

std::string narrow(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 1 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string error_text(DWORD err) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "no such file or folder";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_WRITE_PROTECT: return "the disk is write-protected";
    case ERROR_INVALID_NAME: return "not a valid file name";
    default: return "Windows error " + std::to_string(err);
  }
}

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  Handle() = default;
  explicit Handle(HANDLE v) : h(v) {}
  Handle(Handle&& o) noexcept : h(o.h) { o.h = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      h = o.h;
      o.h = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  ~Handle() { reset(); }
  void reset() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
  explicit operator bool() const { return h != INVALID_HANDLE_VALUE; }
};

enum class Kind { None, File, Folder, Link, Device, Unknown };

struct Stat {
  Kind kind = Kind::None;
  FILETIME written{};
};

// What stands under `path`, a reparse point taken as itself.
Stat stat_nofollow(const std::wstring& path) {
  Stat st;
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) {
    const DWORD err = GetLastError();
    st.kind = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? Kind::None : Kind::Unknown;
    return st;
  }
  if (GetFileType(h.h) != FILE_TYPE_DISK) {
    st.kind = Kind::Device;
    return st;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(h.h, FileAttributeTagInfo, &tag, sizeof tag)) {
    st.kind = Kind::Unknown;
    return st;
  }
  GetFileTime(h.h, nullptr, nullptr, &st.written);
  if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) st.kind = Kind::Link;
  else if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) st.kind = Kind::Folder;
  else st.kind = Kind::File;
  return st;
}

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

// An open folder: its path, and every folder from the save area down held
// open without delete sharing, so none can be renamed away or replaced by a
// link while the folder is used.
struct Folder {
  std::wstring path;
  std::vector<Handle> held;
  explicit operator bool() const { return !held.empty(); }
  std::wstring in(std::string_view name) const { return path + L"\\" + wide(name); }
};

Handle hold_folder(const std::wstring& path, bool follow) {
  return Handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                            nullptr));
}

bool is_plain_folder(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The folder `folders` names below `root`, opened without following a reparse
// point at any step below the root (the root is the player's own choice).
// Missing folders are made when `make`. On failure `why` and `where` (the
// folder that stopped it) are set.
Folder open_folder(const std::string& root, const std::vector<std::string_view>& folders, bool make, std::string& why,
                   std::string& where) {
  Folder f;
  f.path = wide(root);
  if (f.path.empty()) {
    why = "not a valid folder name";
    where = root;
    return Folder();
  }
  Handle h = hold_folder(f.path, true);
  if (!h && make) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(f.path), ec);
    h = hold_folder(f.path, true);
  }
  if (!h) {
    const DWORD err = GetLastError();
    why = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? "no such folder" : error_text(err);
    where = root;
    return Folder();
  }
  f.held.push_back(std::move(h));
  std::string at;
  for (std::string_view part : folders) {
    at += at.empty() ? std::string(part) : "/" + std::string(part);
    const std::wstring next = f.path + L"\\" + wide(part);
    Handle n = hold_folder(next, false);
    if (!n && make && (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
      if (!CreateDirectoryW(next.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        why = error_text(GetLastError());
        where = at;
        return Folder();
      }
      n = hold_folder(next, false);
    }
    if (!n) {
      const DWORD err = GetLastError();
      why = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? "no such folder" : error_text(err);
      where = at;
      return Folder();
    }
    if (!is_plain_folder(n.h)) {
      why = stat_nofollow(next).kind == Kind::Link ? "it is a link, which the game does not follow"
                                                  : "it is not a folder";
      where = at;
      return Folder();
    }
    f.path = next;
    f.held.push_back(std::move(n));
  }
  return f;
}

struct Place {
  Folder dir;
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

// Writes `data` to a fresh temporary file beside `target` in `dir`, flushed
// to the disk; its path in `tmp`.
bool write_temp(const Folder& dir, const std::string& target, std::string_view data, std::wstring& tmp,
                std::string& why) {
  Handle h;
  for (int attempt = 0; attempt < 8 && !h; ++attempt) {
    tmp = dir.in(temp_file_name(target));
    // CREATE_NEW: made here and now, never an existing file or a link planted under this name.
    h = Handle(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!h) {
    why = error_text(GetLastError());
    return false;
  }
  bool ok = true;
  const char* p = data.data();
  size_t left = data.size();
  while (ok && left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left), done = 0;
    ok = WriteFile(h.h, p, chunk, &done, nullptr) && done > 0;
    p += done;
    left -= done;
  }
  DWORD err = ok ? 0 : GetLastError();
  if (ok && !FlushFileBuffers(h.h)) ok = false, err = GetLastError();
  h.reset();
  if (!ok) {
    DeleteFileW(tmp.c_str());
    why = error_text(err);
  }
  return ok;
}

SaveStatus write_in(const Folder& dir, const std::string& name, std::string_view data, bool replace,
                    std::string& why) {
  const std::wstring target = dir.in(name);
  if (target.size() <= dir.path.size() + 1) {
    why = "not a valid file name";
    return SaveStatus::Refused;
  }
  const Stat old = stat_nofollow(target);
  if (old.kind != Kind::None && !replace) return SaveStatus::Exists;
  if (old.kind == Kind::Link) {
    why = "it is a symbolic link";
    return SaveStatus::Refused;
  }
  if (old.kind != Kind::None && old.kind != Kind::File) {
    why = "it is not a regular file";
    return SaveStatus::Refused;
  }
  std::wstring tmp;
  if (!write_temp(dir, name, data, tmp, why)) return SaveStatus::Failed;
  // Without MOVEFILE_REPLACE_EXISTING the rename happens only where nothing
  // stands, checked by the file system itself at that moment.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExW(tmp.c_str(), target.c_str(), flags)) {
    const DWORD err = GetLastError();
    DeleteFileW(tmp.c_str());
    if (!replace && (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)) return SaveStatus::Exists;
    why = error_text(err);
    return SaveStatus::Failed;
  }
  return SaveStatus::Ok;
}

std::optional<std::string> read_in(const Folder& dir, const std::string& name, size_t max_bytes, std::string* why) {
  const std::wstring w = dir.in(name);
  return read_file(utf8_path(std::filesystem::path(w)), max_bytes, why);
}

// Calls `each` with every name in `dir` but "." and "..", and its attributes.
template <typename F>
void list_folder(const std::wstring& dir, F each) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!std::wcscmp(found.cFileName, L".") || !std::wcscmp(found.cFileName, L"..")) continue;
    each(std::wstring(found.cFileName), found.dwFileAttributes);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// Removes what `path` holds, folders and all; a link or junction goes itself,
// what it points at stays.
void remove_tree(const std::wstring& path, int depth) {
  const Stat st = stat_nofollow(path);
  if (st.kind == Kind::Folder && depth <= 32) {
    list_folder(path, [&](const std::wstring& name, DWORD) { remove_tree(path + L"\\" + name, depth + 1); });
    RemoveDirectoryW(path.c_str());
  } else if (!DeleteFileW(path.c_str())) {
    RemoveDirectoryW(path.c_str());  // a junction: a folder's link
  }
}

// Stale temporaries in `dir` and every folder below it (links not followed).
int clean_folder(const std::wstring& dir, int depth) {
  int removed = 0;
  std::vector<std::wstring> folders;
  list_folder(dir, [&](const std::wstring& name, DWORD attrs) {
    if (is_stale_temp_name(narrow(name.c_str()))) {
      if (!(attrs & FILE_ATTRIBUTE_DIRECTORY) && DeleteFileW((dir + L"\\" + name).c_str())) ++removed;
      return;
    }
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) && !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(name);
  });
  if (depth >= kCleanDepth) return removed;
  for (const std::wstring& f : folders) {
    Handle h = hold_folder(dir + L"\\" + f, false);
    if (h && is_plain_folder(h.h)) removed += clean_folder(dir + L"\\" + f, depth + 1);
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
  return pid > 0 && pid <= 0xffffffffll && is_gone(pid);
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

bool earlier(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) < 0; }

}  // namespace

SaveKind SaveArea::kind(std::string_view rel) const {
  if (!valid(rel)) return SaveKind::Unreachable;
  auto parts = split(rel);
  const std::string name(parts.back());
  parts.pop_back();
  std::string why, where;
  Folder dir = open_folder(root_, parts, false, why, where);
  if (!dir) return why == "no such folder" ? SaveKind::None : SaveKind::Unreachable;
  const std::wstring path = dir.in(name);
  switch (stat_nofollow(path).kind) {
    case Kind::None: return SaveKind::None;
    case Kind::File: return SaveKind::File;
    case Kind::Folder: return SaveKind::Folder;
    case Kind::Link: {
      // A link to a regular file reads as one, as every file read follows it.
      Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      BY_HANDLE_FILE_INFORMATION info{};
      const bool file = h && GetFileType(h.h) == FILE_TYPE_DISK && GetFileInformationByHandle(h.h, &info) &&
                        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
      return file ? SaveKind::File : SaveKind::Link;
    }
    default: return SaveKind::Other;
  }
}

std::optional<std::string> SaveArea::read(std::string_view rel, size_t max_bytes, std::string* why) const {
  auto p = open_place(*this, rel, false);
  if (!p) {
    if (why) *why = "no such file";
    return std::nullopt;
  }
  return read_in(p->dir, p->name, max_bytes, why);
}

SaveStatus SaveArea::write(std::string_view rel, std::string_view data) const {
  auto p = open_place(*this, rel, true);
  if (!p) return SaveStatus::Refused;
  std::string why;
  const SaveStatus s = write_in(p->dir, p->name, data, true, why);
  if (s != SaveStatus::Ok) say_failure(rel, why);
  return s;
}

SaveStatus SaveArea::write_new(std::string_view rel, std::string_view data) const {
  auto p = open_place(*this, rel, true);
  if (!p) return SaveStatus::Refused;
  std::string why;
  const SaveStatus s = write_in(p->dir, p->name, data, false, why);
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
  if (!MoveFileExW(a->dir.in(a->name).c_str(), a->dir.in(name).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) say_failure(to, error_text(err));
    return false;
  }
  return true;
}

bool SaveArea::remove(std::string_view rel) const {
  auto p = open_place(*this, rel, false);
  return p && DeleteFileW(p->dir.in(p->name).c_str());
}

bool SaveArea::make_folder(std::string_view rel) const {
  const bool root = rel == ".";
  if (!root && !valid(rel)) return false;
  std::string why, where;
  Folder f = open_folder(root_, root ? std::vector<std::string_view>{} : split(rel), true, why, where);
  if (!f) say_failure(where == root_ ? std::string_view(".") : std::string_view(where), why, true);
  return static_cast<bool>(f);
}

void SaveArea::keep_damaged_copy(std::string_view rel, std::string_view content) const {
  auto p = open_place(*this, rel, true);
  if (!p) return;
  std::string free_name, oldest;
  FILETIME oldest_time{};
  bool have_oldest = false;
  for (int i = 1; i <= kDamagedCopies; ++i) {
    const std::string name = p->name + ".damaged" + (i == 1 ? "" : "." + std::to_string(i));
    const Stat st = stat_nofollow(p->dir.in(name));
    if (st.kind == Kind::None) {
      if (free_name.empty()) free_name = name;
      continue;
    }
    if (st.kind == Kind::File && read_in(p->dir, name, content.size(), nullptr) == content) return;
    if (!have_oldest || earlier(st.written, oldest_time)) {
      have_oldest = true;
      oldest_time = st.written;
      oldest = name;
    }
  }
  std::string why;
  if (!free_name.empty()) {
    // Another game setting aside at the same moment takes another number.
    if (write_in(p->dir, free_name, content, false, why) != SaveStatus::Exists) return;
  }
  if (!oldest.empty()) write_in(p->dir, oldest, content, true, why);
}

void SaveArea::set_aside_damaged(std::string_view rel) const {
  auto p = open_place(*this, rel, false);
  if (!p) return;
  constexpr size_t kMaxKept = 64u << 20;
  std::string why;
  auto content = read_in(p->dir, p->name, kMaxKept, &why);
  if (content) keep_damaged_copy(rel, *content);
  // Too large to keep a copy of is kept under the first free name as it is.
  if (!content) {
    for (int i = 1; i <= kDamagedCopies; ++i) {
      const std::string name = p->name + ".damaged" + (i == 1 ? "" : "." + std::to_string(i));
      if (MoveFileExW(p->dir.in(p->name).c_str(), p->dir.in(name).c_str(), MOVEFILE_WRITE_THROUGH)) return;
    }
    return;  // nowhere to keep it: it stays where it is rather than go
  }
  DeleteFileW(p->dir.in(p->name).c_str());
}

int SaveArea::clean() const {
  std::string why, where;
  Folder root = open_folder(root_, {}, false, why, where);
  if (!root) return 0;
  int removed = clean_folder(root.path, 0);
  const std::wstring scratch = root.path + L"\\" + wide(kScratchFolder);
  Handle sc = hold_folder(scratch, false);
  if (sc && is_plain_folder(sc.h)) {
    std::vector<std::wstring> gone;
    list_folder(scratch, [&](const std::wstring& name, DWORD) {
      if (stale_scratch_name(narrow(name.c_str()))) gone.push_back(name);
    });
    for (const std::wstring& g : gone) {
      remove_tree(scratch + L"\\" + g, 0);
      ++removed;
    }
  }
  return removed;
}

// ---- The lock -----------------------------------------------------------------------

// The lock covers one byte far past the file's end, so the process number
// written at its start stays readable to the game that is refused.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

std::unique_ptr<SaveAreaLock> SaveAreaLock::take(const std::string& root, std::string& why) {
  const std::wstring path = wide(root + "/" + std::string(kLockFile));
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Nothing can be kept in a save area that cannot hold this file: play
    // on, and let each failed write say so.
    return std::unique_ptr<SaveAreaLock>(new SaveAreaLock(-1));
  }
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD err = GetLastError();
    char buf[32] = {};
    DWORD got = 0;
    std::string holder;
    if (ReadFile(h, buf, sizeof buf - 1, &got, nullptr) && got > 0) holder.assign(buf, got);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r' || holder.back() == ' '))
      holder.pop_back();
    CloseHandle(h);
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
      why = "another game is using the save area " + root +
            (holder.empty() ? std::string() : " (process " + holder + ")") + "; close it first";
      return nullptr;
    }
    // A file system without locks: nothing to hold, nothing to wait for.
    return std::unique_ptr<SaveAreaLock>(new SaveAreaLock(-1));
  }
  // Who holds it, for the message the next game gives.
  const std::string pid = std::to_string(GetCurrentProcessId()) + "\n";
  DWORD wrote = 0;
  if (SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(h))
    WriteFile(h, pid.data(), static_cast<DWORD>(pid.size()), &wrote, nullptr);
  // Windows keeps kernel handles within 32 bits (so 32- and 64-bit programs
  // can share them): the int the lock holds carries it whole.
  return std::unique_ptr<SaveAreaLock>(new SaveAreaLock(static_cast<int>(reinterpret_cast<intptr_t>(h))));
}

SaveAreaLock::~SaveAreaLock() {
  if (fd_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd_)));  // closing ends the lock
}

// ---- Scratch folders ----------------------------------------------------------------

ScratchFolder::ScratchFolder(const std::string& save_root) {
  std::string why, where;
  Folder sc = save_root.empty() ? Folder() : open_folder(save_root, {kScratchFolder}, true, why, where);
  if (!sc) {
    // No scratch folder to be had there: the system's temporary folder.
    std::error_code ec;
    path_ = utf8_path(std::filesystem::temp_directory_path(ec) /
                      ("zantrel-scratch-" + std::to_string(GetCurrentProcessId()) + "-" + random_hex()));
    std::filesystem::create_directories(fs_path(path_), ec);
    return;
  }
  // Those of killed runs go first, wherever the scratch folder is.
  std::vector<std::wstring> gone;
  list_folder(sc.path, [&](const std::wstring& name, DWORD) {
    if (stale_scratch_name(narrow(name.c_str()))) gone.push_back(name);
  });
  for (const std::wstring& g : gone) remove_tree(sc.path + L"\\" + g, 0);
  const std::string name = std::to_string(GetCurrentProcessId()) + "-" + random_hex();
  CreateDirectoryW(sc.in(name).c_str(), nullptr);
  path_ = save_root + "/" + std::string(kScratchFolder) + "/" + name;
}

ScratchFolder::~ScratchFolder() {
  if (!path_.empty()) remove_tree(wide(path_), 0);
}

void use_scratch_of(const std::string& save_root) { scratch_root_slot() = save_root; }

std::string scratch_root() {
  if (!scratch_root_slot().empty()) return scratch_root_slot();
  // No game said where (a tool, a test): a folder in this user's own
  // temporary folder (Windows gives each user one); one that is a link is
  // not used, and the scratch folder then falls back on a fresh random one.
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::temp_directory_path(ec) / "zantrel";
  CreateDirectoryW(root.c_str(), nullptr);
  if (stat_nofollow(root.wstring()).kind != Kind::Folder) return "";
  return utf8_path(root);
}

// ---- Outside the save area ----------------------------------------------------------

SaveStatus write_new_file(const std::string& path, std::string_view data, std::string* why) {
  const size_t slash = path.find_last_of("/\\");
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string reason;
  SaveStatus s = SaveStatus::Refused;
  Folder d;
  std::string where;
  if (!is_plain_file_name(name)) {
    reason = "not a file name";
  } else if (d = open_folder(dir, {}, false, reason, where); !d) {
    s = SaveStatus::Failed;
  } else {
    // Temporaries of killed exports beside it, then the file.
    std::vector<std::wstring> stale;
    list_folder(d.path, [&](const std::wstring& w, DWORD attrs) {
      const std::string n = narrow(w.c_str());
      if (!(attrs & FILE_ATTRIBUTE_DIRECTORY) && n.size() > name.size() && n.compare(0, name.size(), name) == 0 &&
          is_stale_temp_name(n))
        stale.push_back(w);
    });
    for (const std::wstring& n : stale) DeleteFileW((d.path + L"\\" + n).c_str());
    s = write_in(d, name, data, false, reason);
    if (s == SaveStatus::Exists) reason = "something exists there already";
  }
  if (why) *why = reason;
  return s;
}

std::string describe_non_file(const std::string& path) {
  const std::wstring w = wide(path);
  if (w.empty()) return "no such file";
  Handle h(CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
      return stat_nofollow(w).kind == Kind::Link ? "a link to nothing" : "no such file";
    return error_text(err);
  }
  switch (GetFileType(h.h)) {
    case FILE_TYPE_PIPE: return "a named pipe, not a file";
    case FILE_TYPE_CHAR: return "a device, not a file";
    case FILE_TYPE_DISK: break;
    default: return "not a regular file";
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.h, &info)) return "not a regular file";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "a folder, not a file";
  return "";
}

}  // namespace zt
