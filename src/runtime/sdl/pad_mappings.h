// The player's own controller mappings (gamecontrollerdb.txt in the save
// area). SDL takes each mapping it is given in time that grows with those it
// holds, so tens of thousands of lines would hold the start for many
// seconds: the file is read into a table by controller GUID, and SDL is given
// only the mapping of each controller that is plugged in, as it appears.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace zt {

class PadMappings {
 public:
  // The mappings of `text` for `platform` (SDL's name of it: "Linux"): one a
  // line, "GUID,name,binding,...", '#' lines and other platforms' left out;
  // a later line for a GUID replaces an earlier one.
  void parse(std::string_view text, std::string_view platform);
  // Reads `path` (a regular file within the cap). "" when it was read or is
  // not there; else the one line that says why it is not used.
  std::string load(const std::string& path, std::string_view platform);
  // The mapping line for a controller GUID (32 hex digits; also found
  // without the name checksum SDL puts in it), or nullptr.
  const std::string* find(const std::string& guid) const;
  size_t size() const { return by_guid_.size(); }

  static constexpr size_t kMaxBytes = 4u << 20;

 private:
  std::unordered_map<std::string, std::string> by_guid_;
};

}  // namespace zt
