#include "runtime/ini.h"
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zt {

std::string strip_line_breaks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\n' && c != '\r' && c != '\0') out.push_back(c);
  return out;
}

std::string format_number(double v) {
  if (std::isnan(v)) return "0";
  if (std::isinf(v)) return v > 0 ? "1e308" : "-1e308";
  char buf[64];
  // Shortest text that reads back as exactly the same double.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::optional<double> parse_number(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

IniFile IniFile::parse(std::string_view text) {
  IniFile f;
  Section* cur = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // Stray carriage returns and NULs are dropped before the line is read,
    // as a write would drop them, so a file reads the same after we write it.
    const std::string clean =
        strip_line_breaks(text.substr(pos, nl == std::string_view::npos ? text.size() - pos : nl - pos));
    std::string_view line = clean;
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.rfind(']');
      if (close == std::string_view::npos || close == 0) {  // not a section: ignore
        ++f.skipped_lines;
        continue;
      }
      std::string name(line.substr(1, close - 1));
      cur = nullptr;
      for (auto& s : f.sections_)
        if (s.name == name) cur = &s;
      if (!cur) {
        f.sections_.push_back({name, {}});
        cur = &f.sections_.back();
      }
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !cur) {  // garbage line: skipped, kept out
      ++f.skipped_lines;
      continue;
    }
    std::string key(line.substr(0, eq));
    std::string value(line.substr(eq + 1));
    bool found = false;
    for (auto& e : cur->entries)
      if (e.key == key) {
        e.value = value;  // the last of duplicate keys wins
        found = true;
      }
    if (!found) cur->entries.push_back({key, value});
  }
  return f;
}

std::string IniFile::serialise() const {
  std::string out;
  for (const auto& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\n";
    for (const auto& e : s.entries) {
      out += e.key;
      out += '=';
      out += e.value;
      out += '\n';
    }
  }
  return out;
}

bool IniFile::section_exists(std::string_view section) const {
  for (const auto& s : sections_)
    if (s.name == section) return true;
  return false;
}

const IniFile::Entry* IniFile::find(std::string_view section, std::string_view key) const {
  for (const auto& s : sections_)
    if (s.name == section)
      for (const auto& e : s.entries)
        if (e.key == key) return &e;
  return nullptr;
}

bool IniFile::key_exists(std::string_view section, std::string_view key) const {
  return find(section, key) != nullptr;
}

std::string IniFile::read_text(std::string_view section, std::string_view key, std::string_view def) const {
  const Entry* e = find(section, key);
  return e ? e->value : std::string(def);
}

double IniFile::read_number(std::string_view section, std::string_view key, double def) const {
  const Entry* e = find(section, key);
  if (!e) return def;
  auto v = parse_number(e->value);
  return v ? *v : def;
}

void IniFile::write_text(std::string_view section, std::string_view key, std::string_view value) {
  std::string sec = strip_line_breaks(section);
  // A ']' would end the section name early; an '=' would end the key early.
  for (char& c : sec) if (c == ']') c = ')';
  std::string k = strip_line_breaks(key);
  for (char& c : k) if (c == '=') c = '-';
  if (!k.empty() && k[0] == '[') k[0] = '(';
  std::string v = strip_line_breaks(value);
  Section* cur = nullptr;
  for (auto& s : sections_)
    if (s.name == sec) cur = &s;
  if (!cur) {
    sections_.push_back({sec, {}});
    cur = &sections_.back();
  }
  for (auto& e : cur->entries)
    if (e.key == k) {
      e.value = v;
      return;
    }
  cur->entries.push_back({k, v});
}

void IniFile::write_number(std::string_view section, std::string_view key, double value) {
  write_text(section, key, format_number(value));
}

}  // namespace zt
