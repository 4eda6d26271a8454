// Players have no accounts: each game makes a random key once and sends it
// in the X-Zantrel-Player header. The server keeps only the key's SHA-256,
// so a stolen database gives no key to act as anyone with.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zs {

inline constexpr const char* kPlayerHeader = "X-Zantrel-Player";

// The hash the server keeps, or nullopt when `key` is not a key a game makes
// (32 to 128 hexadecimal digits).
std::optional<std::string> player_hash(std::string_view key);
// SHA-256 of any text, as 64 hex digits.
std::string sha256_hex(std::string_view text);
// A fresh random level id: 12 letters and digits.
std::string new_level_id();
// True when `id` has the form of a level id (so it is looked up at all).
bool is_level_id(std::string_view id);

}  // namespace zs
