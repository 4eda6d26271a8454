// The save area: every file the game keeps lies in one folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zt {

// Reduces user text to a file-name stem that cannot leave its folder or form a
// special name: letters, digits, '_' and '-' stay, everything else becomes
// '_'; an empty result becomes "_"; names reserved on some systems get a
// leading '_'. The result is at most 64 characters.
std::string safe_file_stem(std::string_view text);

// CON, PRN, AUX, NUL, COM0..COM9, LPT0..LPT9 in any case, alone or before a '.'.
bool is_reserved_device_name(std::string_view stem);

// A profile name that is a safe file name on Linux and Windows as it is:
// ASCII letters, digits, spaces, '-', '_' and '.' (not first), no reserved
// device name, at most 64 bytes.
bool is_safe_profile_name(std::string_view name);

// The file-name stem of a profile's own files: the empty name gives the
// empty stem; a safe name stands as it is; any other name gets its safe
// stem, '~' and a 64-bit hash of its exact text, so names that differ only
// in characters the safe stem replaces (or beyond its 64 characters) keep
// files of their own.
std::string profile_file_stem(std::string_view name);
// The stem earlier versions gave: only letters, digits, '_' and '-' stood as
// they are, so "Ann Lee" had the hashed stem. Files kept under it still load.
std::string earlier_profile_file_stem(std::string_view name);

// True when `name` is a plain file name (no separators, not "." or "..").
bool is_plain_file_name(std::string_view name);

// Writes through a temporary file created afresh in the same folder (never
// one that already exists, never through a link), fsynced, renamed over the
// target, and the folder fsynced: a crash or a failed write leaves the old
// file whole, and nothing planted in the folder can redirect the write. A
// target that is a link or not a plain file is left alone and the write
// refused, with one line on standard error (once per path and run).
bool write_file_atomic(const std::string& path, std::string_view data);
// Called after each file the game writes has reached its place (a port
// whose storage needs telling, such as the browser's, sets it).
using SavedHook = void (*)(const std::string& path);
void set_saved_hook(SavedHook hook);
// The check write_file_atomic makes first: false (and the line on standard
// error) for an empty path, a link or anything but a plain file.
bool may_write_over(const std::string& path);

// Reads a whole regular file of at most `max_bytes`. Links are followed;
// anything that is not a regular file (a folder, a FIFO, a device) is refused
// without blocking. On failure `why`, if given, says what went wrong.
std::optional<std::string> read_file(const std::string& path, size_t max_bytes = 64u << 20,
                                     std::string* why = nullptr);
bool file_exists(const std::string& path);
// A path of the game's (UTF-8 text) as the file system's own kind of name.
std::filesystem::path fs_path(const std::string& utf8);
// The other way: a file system path as the game's UTF-8 text.
std::string utf8_path(const std::filesystem::path& path);
bool ensure_dir(const std::string& path);

// Removes the temporary files that writes of runs killed mid-save left in
// `dir` (those of runs still alive stay). Returns how many went.
int remove_stale_temp_files(const std::string& dir);

// Temporary files are "<target name>.zttmp-<pid>-<16 hex digits>": the pid
// tells a stale one (its run is gone) from one being written right now.
std::string temp_file_name(std::string_view target);
bool is_stale_temp_name(std::string_view name);
// True when no process `pid` runs (or it is this one, whose writes are done).
bool is_gone(long long pid);

#ifndef _WIN32
// Writes all of `data` to a file descriptor, through interrupted and short
// writes; false on an error.
bool write_all(int fd, std::string_view data);
#endif

}  // namespace zt
