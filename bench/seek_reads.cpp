// SPDX-License-Identifier: GPL-3.0-or-later
// A player seeking: reads of 64 KiB, each at a new random offset, from each file named on the
// command line (for example a file of the folder view and the same bytes on disk).
//
// Usage: bench_seek_reads [--benchmark options] FILE...
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::size_t ReadSize = 64 * 1024;

void SeekAndRead(benchmark::State& state, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat attributes {};
    if (fd < 0 || ::fstat(fd, &attributes) != 0 || attributes.st_size <= static_cast<off_t>(ReadSize)) {
        state.SkipWithError((path + ": " + std::strerror(errno ? errno : EINVAL)).c_str());
        if (fd >= 0)
            ::close(fd);
        return;
    }
    std::vector<char> buffer(ReadSize);
    std::mt19937_64 random(42);
    std::uniform_int_distribution<off_t> offsets(0, attributes.st_size - static_cast<off_t>(ReadSize));
    for (auto _ : state) {
        if (::pread(fd, buffer.data(), buffer.size(), offsets(random)) != static_cast<ssize_t>(buffer.size())) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ReadSize));
    ::close(fd);
}
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--benchmark options] FILE...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        benchmark::RegisterBenchmark(("SeekAndRead/" + std::string(argv[i])).c_str(), SeekAndRead, std::string(argv[i]))
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(1000); // a fixed count, so that the view has not cached most of the file by the end
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
