// Big-integer arithmetic and printing at the sizes the game's money reaches: 30 digits (a
// long-running player) and 2,000 digits (past the last money unit).
#include <benchmark/benchmark.h>

#include "platform/bigint/BigInteger.h"

namespace {

// Builds a fixed number of exactly `digits` digits, so runs are comparable. After `first`, digit i
// is i * 7 % 10: Number(5, '3') parses "37418". A nonzero `first` keeps the length from shrinking
// in the parse.
Engine::BigInteger Number(std::size_t digits, char first) {
    std::string text(1, first);
    for (std::size_t i = 1; i < digits; ++i) text += static_cast<char>('0' + i * 7 % 10);
    return Engine::BigInteger::Parse(text);
}

void BM_BigIntegerAdd(benchmark::State& state) {
    const auto digits = static_cast<std::size_t>(state.range(0));
    Engine::BigInteger a = Number(digits, '3');
    const Engine::BigInteger b = Number(digits, '7');
    for (auto _ : state) {
        a += b;
        benchmark::DoNotOptimize(a);
        // Taking b off again brings a back to its starting value, so the operands keep their size
        // however many iterations run. One iteration therefore times an addition and a subtraction
        // together.
        a -= b;
    }
}
BENCHMARK(BM_BigIntegerAdd)->Arg(30)->Arg(2000);

void BM_BigIntegerMultiply(benchmark::State& state) {
    const auto digits = static_cast<std::size_t>(state.range(0));
    const Engine::BigInteger a = Number(digits, '3');
    const Engine::BigInteger b = Number(digits, '7');
    for (auto _ : state) benchmark::DoNotOptimize(a * b);
}
BENCHMARK(BM_BigIntegerMultiply)->Arg(30)->Arg(2000);

void BM_BigIntegerToString(benchmark::State& state) {
    const Engine::BigInteger a = Number(static_cast<std::size_t>(state.range(0)), '9');
    for (auto _ : state) benchmark::DoNotOptimize(a.ToString());
}
BENCHMARK(BM_BigIntegerToString)->Arg(30)->Arg(2000);

void BM_BigIntegerParse(benchmark::State& state) {
    // The text is made once, ahead of the loop, so only the parse is timed.
    const std::string text = Number(static_cast<std::size_t>(state.range(0)), '9').ToString();
    for (auto _ : state) benchmark::DoNotOptimize(Engine::BigInteger::Parse(text));
}
BENCHMARK(BM_BigIntegerParse)->Arg(30)->Arg(2000);

} // namespace
