#include "runtime/ini.h"
#include "runtime/float_chars.h"
#include <cmath>
#include <cstdint>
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
  auto r = shortest_to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::optional<double> parse_number(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto r = shortest_from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Finding sections and keys goes through hash indexes, so reading a file
// and every lookup cost the same per line however many sections it holds.
const IniFile::Section* IniFile::section(std::string_view name) const {
  auto it = section_at_.find(std::string(name));
  return it == section_at_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section& IniFile::section_for_write(const std::string& name) {
  auto [it, fresh] = section_at_.try_emplace(name, sections_.size());
  if (fresh) sections_.push_back({name, {}, {}, {}});
  return sections_[it->second];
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
    if (line.empty()) continue;
    if (line[0] == ';') {  // a comment: kept where it stands
      if (cur) cur->comments.emplace_back(cur->entries.size(), clean);
      else f.preamble_.push_back(clean);
      continue;
    }
    if (line[0] == '[') {
      size_t close = line.rfind(']');
      if (close == std::string_view::npos || close == 0) {  // not a section: ignore
        ++f.skipped_lines;
        continue;
      }
      cur = &f.section_for_write(std::string(line.substr(1, close - 1)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !cur) {  // garbage line: skipped, kept out
      ++f.skipped_lines;
      continue;
    }
    std::string key(line.substr(0, eq));
    auto [it, fresh] = cur->key_at.try_emplace(key, cur->entries.size());
    if (fresh) cur->entries.push_back({std::move(key), std::string(line.substr(eq + 1))});
    else cur->entries[it->second].value = std::string(line.substr(eq + 1));  // the last of duplicate keys wins
  }
  return f;
}

std::string IniFile::serialise() const {
  std::string out;
  for (const auto& c : preamble_) {
    out += c;
    out += '\n';
  }
  for (const auto& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\n";
    size_t next_comment = 0;
    auto comments_before = [&](size_t i) {
      for (; next_comment < s.comments.size() && s.comments[next_comment].first <= i; ++next_comment) {
        out += s.comments[next_comment].second;
        out += '\n';
      }
    };
    for (size_t i = 0; i < s.entries.size(); ++i) {
      comments_before(i);
      out += s.entries[i].key;
      out += '=';
      out += s.entries[i].value;
      out += '\n';
    }
    comments_before(SIZE_MAX);
  }
  return out;
}

bool IniFile::section_exists(std::string_view name) const { return section(name) != nullptr; }

const IniFile::Entry* IniFile::find(std::string_view sec, std::string_view key) const {
  const Section* s = section(sec);
  if (!s) return nullptr;
  auto it = s->key_at.find(std::string(key));
  return it == s->key_at.end() ? nullptr : &s->entries[it->second];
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
  if (!k.empty() && (k[0] == '[' || k[0] == ';')) k[0] = '(';  // nor may it read as a section or a comment
  std::string v = strip_line_breaks(value);
  Section& cur = section_for_write(sec);
  auto [it, fresh] = cur.key_at.try_emplace(k, cur.entries.size());
  if (fresh) cur.entries.push_back({std::move(k), std::move(v)});
  else cur.entries[it->second].value = std::move(v);
}

void IniFile::write_number(std::string_view section, std::string_view key, double value) {
  write_text(section, key, format_number(value));
}

}  // namespace zt
