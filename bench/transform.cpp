// SPDX-License-Identifier: GPL-3.0-or-later
// The buffer transform against memcpy of the same buffer: a few MiB (cache-near) and 256 MiB
// (memory-bound), both directions, with the default key and each rotation moment.
#include "Codec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {
constexpr std::int64_t MiB = 1024 * 1024;

TAlgorithm Settings(std::uint8_t kind, std::uint8_t time) {
    return TAlgorithm{{0x3C, 0x7E, 0x14, 0xA9}, kind, time, 3};
}

std::vector<std::uint8_t> Buffer(std::int64_t size) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return buffer;
}

void Memcpy(benchmark::State& state) {
    const std::vector<std::uint8_t> source = Buffer(state.range(0));
    std::vector<std::uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// range(1): rotation kind, range(2): rotation time, range(3): 1 to scramble, 0 to unscramble.
void Transform(benchmark::State& state) {
    const TAlgorithm settings =
        Settings(static_cast<std::uint8_t>(state.range(1)), static_cast<std::uint8_t>(state.range(2)));
    std::vector<std::uint8_t> buffer = Buffer(state.range(0));
    std::int32_t position = 0;
    for (auto _ : state) {
        TransformBuffer(settings, buffer.data(), buffer.size(), position, state.range(3) != 0);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The converter's and the player's block size.
void TransformSmallBlocks(benchmark::State& state) {
    const TAlgorithm settings = Settings(1, 1);
    std::vector<std::uint8_t> buffer = Buffer(4 * MiB);
    std::int32_t position = 0;
    for (auto _ : state) {
        for (std::size_t done = 0; done < buffer.size(); done += 1024)
            TransformBuffer(settings, buffer.data() + done, 1024, position, false);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * MiB);
}
} // namespace

BENCHMARK(Memcpy)->Arg(4 * MiB)->Arg(256 * MiB);
BENCHMARK(Transform)->ArgsProduct({{4 * MiB, 256 * MiB}, {0, 1}, {0, 1}, {1, 0}});
BENCHMARK(TransformSmallBlocks);

BENCHMARK_MAIN();
