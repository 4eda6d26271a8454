// Loaders of outside files scale with the file: a Save.ini of many sections
// parses and answers lookups in time that grows with its lines, not with
// their square.
#include <benchmark/benchmark.h>
#include <string>
#include "runtime/ini.h"

namespace {

void BM_IniManySections(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < n; ++i) text += "[section " + std::to_string(i) + "]\nkey=" + std::to_string(i) + "\n";
  for (auto _ : state) {
    zt::IniFile f = zt::IniFile::parse(text);
    double sum = 0;
    for (int i = 0; i < n; i += 97) sum += f.read_number("section " + std::to_string(i), "key", 0);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_IniManySections)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
