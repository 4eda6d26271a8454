// One program runs the whole performance suite:
//   zantrel_bench            (all of it; --benchmark_filter=REGEX for a part)
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
