/*
 * Builds a table from lower-case controller GUID to whole mapping line and looks controllers up in
 * it. load reads the file and hands its text to parse, which adds to what the table already holds.
 * find lowers its argument in the same way, so the case of the hex digits does not matter.
 */
#include "runtime/sdl/pad_mappings.h"
#include <cctype>
#include "runtime/files.h"

namespace zt {

void PadMappings::parse(std::string_view text, std::string_view platform) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const size_t comma = line.find(',');
    if (comma != 32) continue;  // a GUID is 32 hex digits
    std::string guid(line.substr(0, 32));
    bool hex = true;
    for (char& c : guid) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    }
    if (!hex) continue;
    const size_t at = line.find("platform:");
    if (at != std::string_view::npos) {
      // 9 is the length of "platform:", so p is the value up to the next comma; a line that names
      // no platform is kept.
      std::string_view p = line.substr(at + 9);
      p = p.substr(0, p.find(','));
      if (p != platform) continue;
    }
    by_guid_[guid] = std::string(line);
  }
}

std::string PadMappings::load(const std::string& path, std::string_view platform) {
  if (path.empty() || !file_exists(path)) return "";
  std::string why;
  auto text = read_file(path, kMaxBytes, &why);
  if (!text)
    return "the controller mappings " + path + " are not used: " +
           (why.empty() ? "the file cannot be read, or is over 4 MB" : why);
  parse(*text, platform);
  return "";
}

// The exact GUID is tried first, so a mapping written with the checksum wins over one without. The
// pointer is into the table and must not outlive it.
const std::string* PadMappings::find(const std::string& guid) const {
  std::string g = guid;
  for (char& c : g) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = by_guid_.find(g);
  // SDL puts a checksum of the name in the GUID's third and fourth bytes;
  // most mappings are written without it, as SDL itself then matches them.
  if (it == by_guid_.end() && g.size() == 32) it = by_guid_.find(g.replace(4, 4, "0000"));
  return it == by_guid_.end() ? nullptr : &it->second;
}

}  // namespace zt
