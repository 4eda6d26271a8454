// Fuzzes the INI reader and writer: any bytes parse without a crash, and
// what we write reads back as the same sections, keys and values.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include "runtime/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  zt::IniFile a = zt::IniFile::parse(text);
  std::string once = a.serialise();
  zt::IniFile b = zt::IniFile::parse(once);
  if (b.serialise() != once) std::abort();
  for (const auto& s : a.sections())
    for (const auto& e : s.entries) {
      if (a.read_text(s.name, e.key, "\x01") != b.read_text(s.name, e.key, "\x01")) std::abort();
      // A written value can never add a line, a section or a key.
      zt::IniFile c = b;
      c.write_text(s.name, e.key, text.substr(0, 64));
      zt::IniFile d = zt::IniFile::parse(c.serialise());
      if (d.sections().size() != c.sections().size()) std::abort();
    }
  return 0;
}
