// SPDX-License-Identifier: GPL-3.0-or-later
// How well the MP3 check notices near-miss keys, over a corpus of real MP3 files (made by
// tests/convert/make-mp3-corpus.sh; bench/wrong_keys.sh runs both). Each file is scrambled, for
// every key length 1 to 64, with a random key and random rotation settings, then unscrambled with
// keys that differ from that key at one position: for every position, one random non-zero XOR of
// the key byte and one random single bit (or, with --all, every XOR and every bit). A near miss is
// noticed when the verdict on the result is "not MP3": by the converter, which sees the whole file,
// and by `check` (Mp3FileProbe), which reads the start and windows of it; a file too short to tell
// is left out. Prints, per file and in all, the shares noticed, and any genuine file that either
// calls "not MP3" (a false alarm).
//
// Usage: bench_wrong_keys [--all] [--misses] FILE...   (--misses: lists the near misses either missed)
#include "Codec.h"
#include "Mp3FileProbe.h"
#include "Mp3Sniffer.h"

#include <QString>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr std::size_t MaxKeyLength = 64;

struct Tally {
    std::uint64_t keys = 0;
    std::uint64_t noticed = 0;       // by the converter
    std::uint64_t checkNoticed = 0;  // by check
    std::vector<std::string> misses; // near misses one of them did not notice, with --misses
};

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the converter's sniffer makes of the whole file unscrambled with key.
Mp3Sniffer::Tally Unscrambled(const std::vector<std::uint8_t>& bytes, const TAlgorithm& key) {
    std::vector<std::uint8_t> unscrambled = bytes;
    std::int32_t position = 0;
    TransformBuffer(key, unscrambled.data(), unscrambled.size(), position, false);
    Mp3Sniffer sniffer;
    sniffer.Feed(unscrambled);
    return sniffer.Ended();
}

Tally NearMisses(const std::vector<std::uint8_t>& plain, bool all, bool misses, std::mt19937& random,
                 const std::string& scratch) {
    Tally tally;
    for (std::size_t length = 1; length <= MaxKeyLength; ++length) {
        TAlgorithm key;
        for (std::size_t i = 0; i < length; ++i)
            key.Key.push_back(std::uint8_t(random()));
        key.RotateKind = std::uint8_t(random() % 3);
        key.RotateTime = std::uint8_t(random() % 2);
        key.RotateCount = std::uint8_t(random() % 9);
        std::vector<std::uint8_t> scrambled = plain;
        std::int32_t position = 0;
        TransformBuffer(key, scrambled.data(), scrambled.size(), position, true);
        WriteFile(scratch, scrambled);
        Mp3FileProbe probe(QString::fromStdString(scratch));
        for (std::size_t at = 0; at < length; ++at) {
            std::vector<std::uint8_t> changes;
            if (all) {
                for (unsigned change = 1; change < 256; ++change)
                    changes.push_back(std::uint8_t(change));
                for (unsigned bit = 0; bit < 8; ++bit)
                    changes.push_back(std::uint8_t(1u << bit));
            } else {
                changes = {std::uint8_t(random() % 255 + 1), std::uint8_t(1u << (random() % 8))};
            }
            for (const std::uint8_t change : changes) {
                TAlgorithm wrong = key;
                wrong.Key[at] ^= change;
                ++tally.keys;
                const Mp3Sniffer::Tally unscrambled = Unscrambled(scrambled, wrong);
                const bool noticed = unscrambled.Verdict() == Mp3Verdict::NotMp3;
                const bool checkNoticed = probe.Verdict(wrong) == Mp3Verdict::NotMp3;
                tally.noticed += noticed;
                tally.checkNoticed += checkNoticed;
                if (misses && !(noticed && checkNoticed))
                    tally.misses.push_back("length " + std::to_string(length) + " at " + std::to_string(at) + " xor " +
                                           std::to_string(change) + ": missed by" + (noticed ? "" : " converter") +
                                           (checkNoticed ? "" : " check") +
                                           " (converter: " + std::to_string(unscrambled.frames) + " frames, " +
                                           std::to_string(unscrambled.damaged) + " damaged, " +
                                           std::to_string(unscrambled.breaks) + " breaks, " +
                                           std::to_string(unscrambled.junk) + " bytes unrecognised)");
            }
        }
    }
    return tally;
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files(argv + 1, argv + argc);
    const auto option = [&files](const char* name) {
        const bool given = !files.empty() && files.front() == name;
        if (given)
            files.erase(files.begin());
        return given;
    };
    const bool all = option("--all");
    const bool misses = option("--misses");
    std::vector<Tally> tallies(files.size());
    std::vector<Mp3Verdict> genuine(files.size());
    std::vector<Mp3Verdict> checkGenuine(files.size());
    char scratchFolder[] = "/tmp/tolvane-wrong-keys.XXXXXX";
    if (!::mkdtemp(scratchFolder))
        return 1;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned worker = 0; worker < std::max(1u, std::min(4u, std::thread::hardware_concurrency())); ++worker) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < files.size();) {
                std::mt19937 random(unsigned(i) * 7919u + 1u);
                const std::vector<std::uint8_t> plain = ReadFile(files[i]);
                genuine[i] = Mp3Sniffer::Verdict(plain);
                checkGenuine[i] = Mp3FileProbe(QString::fromStdString(files[i])).Verdict();
                if (genuine[i] == Mp3Verdict::CannotTell)
                    continue; // too short to tell a near miss either
                const std::string scratch = std::string(scratchFolder) + "/" + std::to_string(i) + ".smp";
                tallies[i] = NearMisses(plain, all, misses, random, scratch);
                ::unlink(scratch.c_str());
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    ::rmdir(scratchFolder);
    Tally total;
    std::size_t falseAlarms = 0;
    const auto name = [](Mp3Verdict verdict) {
        return verdict == Mp3Verdict::Mp3 ? "MP3" : verdict == Mp3Verdict::NotMp3 ? "NOT MP3" : "CANNOT TELL";
    };
    const auto percent = [](std::uint64_t part, std::uint64_t whole) {
        return whole ? 100.0 * double(part) / double(whole) : 0.0;
    };
    std::printf("%-44s %-13s %-13s %s\n", "file", "converter", "check", "near misses noticed (converter, check)");
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::printf("%-44s %-13s %-13s %6.2f %%  %6.2f %%  of %llu\n", files[i].c_str(), name(genuine[i]),
                    name(checkGenuine[i]), percent(tallies[i].noticed, tallies[i].keys),
                    percent(tallies[i].checkNoticed, tallies[i].keys),
                    static_cast<unsigned long long>(tallies[i].keys));
        for (const std::string& miss : tallies[i].misses)
            std::printf("  %s\n", miss.c_str());
        total.keys += tallies[i].keys;
        total.noticed += tallies[i].noticed;
        total.checkNoticed += tallies[i].checkNoticed;
        falseAlarms += (genuine[i] == Mp3Verdict::NotMp3) + (checkGenuine[i] == Mp3Verdict::NotMp3);
    }
    std::printf("%zu files, %zu false alarms; near-miss keys (lengths 1-%zu, every position, %llu keys) noticed "
                "by the converter: %.3f %%, by check: %.3f %%\n",
                files.size(), falseAlarms, MaxKeyLength, static_cast<unsigned long long>(total.keys),
                percent(total.noticed, total.keys), percent(total.checkNoticed, total.keys));
    return falseAlarms == 0 ? 0 : 1;
}
