// The save area's writes, reads and tidying through the Windows file API:
// names in UTF-16, a fresh temporary file flushed with FlushFileBuffers and
// put in place by MoveFileExW (replace, write through), and
// reparse points (symbolic links, junctions) refused where a POSIX build
// refuses links.
#ifdef _WIN32
#include <windows.h>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <random>
#include <set>
#include "runtime/files.h"

namespace zt {

namespace {

// Temporary files are "<target name>.zttmp-<pid>-<16 hex digits>", as on
// every system: the pid tells a stale one (its run is gone) from one being
// written right now.
constexpr const char* kTempTag = ".zttmp-";

// UTF-8 to the UTF-16 the W functions take; separators become '\'. Text that
// is not UTF-8 gives no name at all rather than a guessed one.
bool widen(const std::string& utf8, std::wstring& out) {
  out.clear();
  if (utf8.empty()) return false;
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return out.find(L'\0') == std::wstring::npos;
}

std::string narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string error_text(DWORD err) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "No such file or directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_INVALID_NAME: return "not a valid file name";
    default: return "Windows error " + std::to_string(err);
  }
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

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit Handle(HANDLE v) : h(v) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (ok()) CloseHandle(h);
  }
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

// What stands under the target's name now, looked at without following a
// reparse point: a link, a junction, a folder or a device is never replaced
// by a plain copy behind the player's back.
bool target_may_be_replaced(const std::string& path, const std::wstring& wpath) {
  Handle h(CreateFileW(wpath.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return true;  // nothing there (or nothing readable): the write says how it goes
  if (GetFileType(h.h) != FILE_TYPE_DISK) {
    report_refused(path, "it is a device, not a regular file");
    return false;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(h.h, FileAttributeTagInfo, &tag, sizeof tag)) {
    report_refused(path, "its kind cannot be read");
    return false;
  }
  if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    report_refused(path, "it is a link (a reparse point)");
    return false;
  }
  if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    report_refused(path, "it is not a regular file");
    return false;
  }
  return true;
}

bool write_all(HANDLE h, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left), done = 0;
    if (!WriteFile(h, p, chunk, &done, nullptr) || done == 0) return false;
    p += done;
    left -= done;
  }
  return true;
}

}  // namespace

bool may_write_over(const std::string& path) {
  std::wstring w;
  if (!widen(path, w)) return false;
  return target_may_be_replaced(path, w);
}

bool write_file_atomic(const std::string& path, std::string_view data) {
  std::wstring target;
  if (!widen(path, target)) return false;
  if (!target_may_be_replaced(path, target)) return false;
  std::wstring tmp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 8 && h == INVALID_HANDLE_VALUE; ++attempt) {
    if (!widen(temp_file_name(path), tmp)) return false;
    // CREATE_NEW: made here and now, never an existing file or a link planted under this name.
    h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = write_all(h, data);
  ok = FlushFileBuffers(h) && ok;  // on the disk before it takes the target's name
  ok = CloseHandle(h) && ok;
  // One rename over the old name, flushed through to the disk before it
  // returns: a reader sees the old file or the new one. Not ReplaceFileW: it
  // works on what the old name resolves to, and a link it failed to see as
  // one (Wine shows a Unix link as a plain file) would lose the file linked.
  if (ok && MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileW(tmp.c_str());  // the old file is as it was: the failed write leaves no trace
  return false;
}

std::optional<std::string> read_file(const std::string& path, size_t max_bytes, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::wstring w;
  if (!widen(path, w)) return fail(path.empty() ? "No such file or directory" : "not a valid file name");
  // Backup semantics lets a folder open, so that it is refused as one rather
  // than as a permission fault; links are followed, as on every system.
  Handle h(CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.ok()) return fail(error_text(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return fail("not a regular file");
  const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > max_bytes) return fail("larger than " + std::to_string(max_bytes) + " bytes");
  std::string data;
  data.reserve(static_cast<size_t>(size));
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.h, buf, sizeof buf, &n, nullptr)) return fail(error_text(GetLastError()));
    if (n == 0) break;
    data.append(buf, n);
    if (data.size() > max_bytes) return fail("larger than " + std::to_string(max_bytes) + " bytes");  // grew
  }
  return data;
}

std::string temp_file_name(std::string_view target) {
  return std::string(target) + kTempTag + std::to_string(GetCurrentProcessId()) + "-" + random_hex16();
}

bool is_gone(long long pid) {
  // A writer that still runs may be about to rename its file: leave it.
  if (pid == static_cast<long long>(GetCurrentProcessId())) return true;
  HANDLE proc = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!proc) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(proc, &code) && code != STILL_ACTIVE;
  CloseHandle(proc);
  return ended;
}

int remove_stale_temp_files(const std::string& dir) {
  std::wstring wdir;
  if (!widen(dir, wdir)) return 0;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((wdir + L"\\*.zttmp-*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !is_stale_temp_name(narrow(found.cFileName))) continue;
    // DeleteFileW removes a link itself, never what it points at.
    if (DeleteFileW((wdir + L"\\" + found.cFileName).c_str())) ++removed;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return removed;
}

}  // namespace zt
#endif  // _WIN32
