// INI files: "[section]" lines open sections, "key=value" lines follow.
// Section and key names may hold spaces and colons; a key ends at the first
// equals sign. Numbers are written in shortest round-trip form so they read
// back as the same double. Writes go through a temporary file and a rename.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zt {

class IniFile {
 public:
  struct Entry { std::string key, value; };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Comment lines (";" first), each kept before the entry it stood before
    // (at entries.size(): after the last one).
    std::vector<std::pair<size_t, std::string>> comments;
    std::unordered_map<std::string, size_t> key_at;  // key -> index in entries
  };

  static IniFile parse(std::string_view text);
  std::string serialise() const;

  bool section_exists(std::string_view section) const;
  bool key_exists(std::string_view section, std::string_view key) const;
  std::string read_text(std::string_view section, std::string_view key, std::string_view def) const;
  // A value that does not read as a number yields the default.
  double read_number(std::string_view section, std::string_view key, double def) const;
  // Line breaks are stripped from names and values so a write can never add
  // a line, a section or a key.
  void write_text(std::string_view section, std::string_view key, std::string_view value);
  void write_number(std::string_view section, std::string_view key, double value);

  const std::vector<Section>& sections() const { return sections_; }
  // Lines parse() could not read (kept out of what we write back).
  int skipped_lines = 0;

 private:
  const Entry* find(std::string_view section, std::string_view key) const;
  const Section* section(std::string_view name) const;
  Section& section_for_write(const std::string& name);
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> section_at_;  // name -> index in sections_
  std::vector<std::string> preamble_;  // comment lines before the first section
};

std::string format_number(double v);
std::optional<double> parse_number(std::string_view s);
std::string strip_line_breaks(std::string_view s);

}  // namespace zt
