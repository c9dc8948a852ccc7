// The money text of every label that shows money, redrawn whenever the amount changes: 30 digits
// (a long-running player), 300 digits (two-letter units) and 2,000 digits (near the last unit).
#include <benchmark/benchmark.h>

#include <string>

#include "game/roster/StarTools.h"

namespace {

void BM_Money2Str(benchmark::State& state) {
    std::string digits(1, '7');
    while (digits.size() < static_cast<std::size_t>(state.range(0))) digits += static_cast<char>('0' + digits.size() * 7 % 10);
    for (auto _ : state) benchmark::DoNotOptimize(Star::StarTools::Money2Str(digits));
}
BENCHMARK(BM_Money2Str)->Arg(30)->Arg(300)->Arg(2000);

} // namespace
