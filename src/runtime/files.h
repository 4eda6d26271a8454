// The save area: every file the game keeps lies in one folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zt {

// Reduces user text to a file-name stem that cannot leave its folder or form a
// special name: letters, digits, '_' and '-' stay, everything else becomes
// '_'; an empty result becomes "_"; names reserved on some systems get a
// leading '_'. The result is at most 64 characters.
std::string safe_file_stem(std::string_view text);

// True when `name` is a plain file name (no separators, not "." or "..").
bool is_plain_file_name(std::string_view name);

// Writes through a temporary file in the same folder, then renames it over
// the target, so a crash or a failed write leaves the old file whole.
bool write_file_atomic(const std::string& path, std::string_view data);
std::optional<std::string> read_file(const std::string& path, size_t max_bytes = 64u << 20);
bool file_exists(const std::string& path);
bool ensure_dir(const std::string& path);

}  // namespace zt
