/*
 * Turns a player's key into the hash kept for them, and makes and recognises random level ids.
 */
#include "player_key.h"
#include <openssl/evp.h>
#include <sys/random.h>
#include <array>
#include <stdexcept>

namespace zs {

std::string sha256_hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int n = 0;
  if (EVP_Digest(text.data(), text.size(), md.data(), &n, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

std::optional<std::string> player_hash(std::string_view key) {
  if (key.size() < 32 || key.size() > 128) return std::nullopt;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return std::nullopt;
  // Upper and lower case spell the same key, so they must give the same hash.
  std::string lower(key);
  for (char& c : lower)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  // Stored hashes depend on this prefix: with another one, known players would no longer match
  // theirs.
  return sha256_hex("zantrel player " + lower);
}

std::string new_level_id() {
  static const char* abc = "abcdefghijkmnpqrstuvwxyz23456789";  // no 0/o or 1/l to mix up
  std::array<unsigned char, 12> bytes{};
  size_t got = 0;
  // getrandom may return fewer bytes than asked.
  while (got < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n <= 0) throw std::runtime_error("no random bytes");
    got += static_cast<size_t>(n);
  }
  std::string id;
  // The alphabet has 32 characters, so the low five bits choose evenly: 0 gives a and 255 gives 9.
  for (unsigned char b : bytes) id += abc[b & 31];
  return id;
}

bool is_level_id(std::string_view id) {
  if (id.size() != 12) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= '2' && c <= '9'))) return false;
  return true;
}

}  // namespace zs
