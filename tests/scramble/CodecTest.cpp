// SPDX-License-Identifier: GPL-3.0-or-later
#include "Codec.h"
#include "ScrambleTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {
using Bytes = std::vector<std::uint8_t>;
// Four key bytes shared by the tests below; the dialog tests show these same values as the key of
// a first start.
const Bytes DefaultKey{0x3C, 0x7E, 0x14, 0xA9};

// Runs TransformByte over each byte in order and threads one position through all of them, so the
// result matches a stream scrambled from that position and the caller sees where the key position
// ends.
Bytes TransformEach(const TAlgorithm& settings, Bytes bytes, std::int32_t& position, bool scramble) {
    for (auto& byte : bytes)
        byte = TransformByte(settings, byte, position, scramble);
    return bytes;
}

// Starts at key position 0, the position of a file's first byte, and discards the final position.
Bytes TransformEach(const TAlgorithm& settings, const Bytes& bytes, bool scramble) {
    std::int32_t position = 0;
    return TransformEach(settings, bytes, position, scramble);
}

// Every value 0..255 once, so a round trip or a comparison covers the whole byte range.
Bytes AllByteValues() {
    Bytes bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

// 0x41 is 01000001: rotating right by 3 moves the low bits 001 to the top, giving 00101000 = 0x28,
// and rotating left by 3 gives 00001010 = 0x0A.
TEST(Rotate, ShiftsBitsAroundTheByte) {
    EXPECT_EQ(RotateRight(0x41, 3), 0x28);
    EXPECT_EQ(RotateLeft(0x41, 3), 0x0A);
    EXPECT_EQ(RotateRight(0x01, 1), 0x80);
    EXPECT_EQ(RotateLeft(0x80, 1), 0x01);
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        // A count of 0 or 8 leaves every byte unchanged, and each count from 1 to 7 is undone by
        // the opposite rotation.
        for (int count : {0, 8}) {
            EXPECT_EQ(RotateRight(byte, count), byte);
            EXPECT_EQ(RotateLeft(byte, count), byte);
        }
        for (int count = 1; count < 8; ++count)
            EXPECT_EQ(RotateLeft(RotateRight(byte, count), count), byte);
    }
}

TEST(Rotate, RotateByteFollowsTheKind) {
    // Only the count 3 is taken from the settings; the third argument of RotateByte picks the
    // kind: 0 none, 1 right, 2 left, and 3 leaves the byte as it is.
    const TAlgorithm settings{{}, 0, 0, 3};
    EXPECT_EQ(RotateByte(settings, 0x41, 0), 0x41);
    EXPECT_EQ(RotateByte(settings, 0x41, 1), 0x28);
    EXPECT_EQ(RotateByte(settings, 0x41, 2), 0x0A);
    EXPECT_EQ(RotateByte(settings, 0x41, 3), 0x41);
}

// Without a key only the rotation applies, whatever its moment, and the position is not touched.
TEST(TransformByte, RotatesLettersWithoutKey) {
    // Kind 1 rotates each letter right by 3 (0x42 becomes 0x48), kind 2 left by 3 (0x42 becomes
    // 0x12), kind 0 leaves the letters unchanged.
    const Bytes letters{0x41, 0x42, 0x43};
    const struct {
        std::uint8_t kind;
        Bytes scrambled;
    } cases[] = {{0, letters}, {1, {0x28, 0x48, 0x68}}, {2, {0x0A, 0x12, 0x1A}}};
    for (const auto& c : cases) {
        for (std::uint8_t time : {0, 1}) {
            const TAlgorithm settings{{}, c.kind, time, 3};
            // Position 5 lies beyond the empty key; it must come back as 5 after both scrambling
            // and unscrambling.
            std::int32_t position = 5;
            const Bytes scrambled = TransformEach(settings, letters, position, true);
            EXPECT_EQ(scrambled, c.scrambled) << int(c.kind) << "/" << int(time);
            EXPECT_EQ(TransformEach(settings, scrambled, position, false), letters);
            EXPECT_EQ(position, 5);
        }
    }
}

// The scrambling formulas of both moments: R(in) ^ K before, R(in ^ K) after.
TEST(TransformByte, AppliesRotationBeforeOrAfterTheXor) {
    const TAlgorithm before{DefaultKey, 1, 0, 3};
    const TAlgorithm after{DefaultKey, 2, 1, 5};
    for (std::size_t i = 0; i < DefaultKey.size(); ++i) {
        // Position i selects DefaultKey[i]; it is set again before the second call because
        // TransformByte advances it.
        std::int32_t position = static_cast<std::int32_t>(i);
        EXPECT_EQ(TransformByte(before, 0x41, position, true), RotateRight(0x41, 3) ^ DefaultKey[i]);
        position = static_cast<std::int32_t>(i);
        EXPECT_EQ(TransformByte(after, 0x41, position, true), RotateLeft(0x41 ^ DefaultKey[i], 5));
    }
}

TEST(TransformByte, RoundTripsEveryByteForEverySetting) {
    const Bytes plain = AllByteValues();
    for (std::uint8_t kind = 0; kind <= 2; ++kind)
        for (std::uint8_t time = 0; time <= 1; ++time)
            for (std::uint8_t count = 0; count <= 8; ++count)
                for (const Bytes& key : {Bytes{}, DefaultKey}) {
                    const TAlgorithm settings{key, kind, time, count};
                    const Bytes scrambled = TransformEach(settings, plain, true);
                    EXPECT_EQ(TransformEach(settings, scrambled, false), plain)
                        << int(kind) << "/" << int(time) << "/" << int(count) << " key " << key.size();
                    // A count that is a multiple of 8, or kind 0, must reduce to the plain XOR;
                    // any other rotation must give a different stream, so a rotation that did
                    // nothing would fail here.
                    if (count % 8 == 0 || kind == 0)
                        EXPECT_EQ(scrambled, TransformEach(TAlgorithm{key, 0, 0, 0}, plain, true));
                    else
                        EXPECT_NE(scrambled, TransformEach(TAlgorithm{key, 0, 0, 0}, plain, true));
                }
}

// Settings outside the defined ranges: a kind above 2 or a time above 1 rotates nothing either way
// (files scrambled that way were only XORed), counts of 9 or more rotate by the count modulo 8.
TEST(TransformByte, OutOfRangeSettingsStillRoundTrip) {
    const Bytes plain = AllByteValues();
    const struct {
        TAlgorithm settings;
        TAlgorithm sameAs;
    } cases[] = {
        {{DefaultKey, 3, 0, 3}, {DefaultKey, 0, 0, 0}},   {{DefaultKey, 255, 1, 3}, {DefaultKey, 0, 0, 0}},
        {{DefaultKey, 1, 2, 3}, {DefaultKey, 0, 0, 0}},   {{DefaultKey, 2, 255, 3}, {DefaultKey, 0, 0, 0}},
        {{DefaultKey, 1, 0, 9}, {DefaultKey, 1, 0, 1}},   {{DefaultKey, 2, 1, 15}, {DefaultKey, 2, 1, 7}},
        {{DefaultKey, 1, 1, 255}, {DefaultKey, 1, 1, 7}}, {{DefaultKey, 2, 0, 16}, {DefaultKey, 2, 0, 0}},
    };
    // Each odd setting must scramble and unscramble exactly like its equivalent: count 255 is
    // 31·8+7 and behaves as 7, count 16 as 0.
    for (const auto& c : cases) {
        const Bytes scrambled = TransformEach(c.settings, plain, true);
        EXPECT_EQ(scrambled, TransformEach(c.sameAs, plain, true));
        EXPECT_EQ(TransformEach(c.settings, scrambled, false), plain);
        EXPECT_EQ(TransformEach(c.settings, scrambled, false), TransformEach(c.sameAs, scrambled, false));
    }
}

TEST(TransformByte, KeyPositionWrapsAndMatchesTheFileOffset) {
    // With a one-byte key the position wraps from 0 back to 0 after every byte.
    const TAlgorithm oneByte{{0x5A}, 0, 0, 0};
    std::int32_t position = 0;
    for (int value = 0; value < 256; ++value) {
        EXPECT_EQ(TransformByte(oneByte, static_cast<std::uint8_t>(value), position, true), value ^ 0x5A);
        EXPECT_EQ(position, 0);
    }

    const TAlgorithm settings{{1, 2, 3, 4, 5, 6, 7}, 2, 1, 3};
    const Bytes plain = RandomBytes(100, 1);
    position = 0;
    const Bytes whole = TransformEach(settings, plain, position, true);
    // 100 bytes through a 7-byte key leave the position at 100 mod 7 = 2.
    EXPECT_EQ(position, 100 % 7);
    // Starting part-way with the position set to the offset modulo the key length must give the
    // same tail as the whole run, and end at the same position.
    for (std::size_t offset : {1u, 6u, 7u, 8u, 50u, 99u}) {
        position = static_cast<std::int32_t>(offset % settings.Key.size());
        const Bytes part = TransformEach(settings, Bytes(plain.begin() + offset, plain.end()), position, true);
        EXPECT_EQ(part, Bytes(whole.begin() + offset, whole.end())) << offset;
        EXPECT_EQ(position, 100 % 7);
    }
}

TEST(TransformByte, StrayPositionIsTakenModuloTheKeyLength) {
    const TAlgorithm settings{{1, 2, 3}, 0, 0, 0};
    for (std::int32_t stray : {3, 7, -1, -5, INT32_MAX, INT32_MIN}) {
        std::int32_t position = stray;
        // The expected index is the non-negative remainder: -1 gives 2, INT32_MIN gives (-2 + 3) %
        // 3 = 1, INT32_MAX gives 1; the position then moves to the next index.
        std::int32_t expected = ((stray % 3) + 3) % 3;
        EXPECT_EQ(TransformByte(settings, 0, position, true), settings.Key[expected]);
        EXPECT_EQ(position, (expected + 1) % 3);
    }
}

// Random settings (out-of-range ones included), keys longer than the buffer's key stream, start
// positions anywhere and lengths that end inside a vector block.
TEST(TransformBuffer, MatchesTransformByteByteForByte) {
    std::mt19937 random(20240611);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 400; ++round) {
        // Every tenth round uses a key of 4000 to 9000 bytes, the others 0 to 70, the empty key
        // included.
        const int keyLength = round % 10 == 0 ? pick(4000, 9000) : pick(0, 70);
        const TAlgorithm settings{RandomBytes(keyLength, round), static_cast<std::uint8_t>(pick(0, 4)),
                                  static_cast<std::uint8_t>(pick(0, 2)),
                                  static_cast<std::uint8_t>(round % 7 == 0 ? 255 : pick(0, 17))};
        const Bytes plain = RandomBytes(pick(0, 3) == 0 ? pick(0, 130) : pick(0, 20000), round + 1000);
        // Every thirteenth round starts from a position that may be negative or past the key; the
        // others from a valid index.
        const std::int32_t start = round % 13 == 0 ? pick(-100, 100) : pick(0, std::max(keyLength - 1, 0));
        const bool scramble = round % 2 == 0;

        std::int32_t bytePosition = start;
        // The byte-by-byte path is the reference: TransformBuffer must match both its output and
        // its final position.
        const Bytes expected = TransformEach(settings, plain, bytePosition, scramble);
        std::int32_t bufferPosition = start;
        Bytes actual = plain;
        TransformBuffer(settings, actual.data(), actual.size(), bufferPosition, scramble);
        ASSERT_EQ(actual, expected) << "round " << round;
        ASSERT_EQ(bufferPosition, bytePosition) << "round " << round;
    }
}

// An empty buffer consumes no key byte: the position stays as given, even a stray one.
TEST(TransformBuffer, EmptyBufferLeavesThePosition) {
    const TAlgorithm settings{{1, 2, 3}, 1, 1, 3};
    for (std::int32_t start : {0, 2, 3, -1, INT32_MAX}) {
        std::int32_t position = start;
        // A null pointer with length 0; the position must come back exactly as given, even
        // INT32_MAX.
        TransformBuffer(settings, nullptr, 0, position, true);
        EXPECT_EQ(position, start);
    }
}

TEST(Algorithm, TransformByteReadsThePublishedSettings) {
    const AlgorithmGuard guard;
    SetAlgorithm({{0x0F}, 1, 0, 3});
    std::int32_t position = 0;
    // The published setting is used: right by 3 then XOR 0x0F, 0x28 ^ 0x0F = 0x27; the one-byte
    // key leaves the position at 0 for the next call.
    EXPECT_EQ(TransformByte(0x41, position, true), 0x28 ^ 0x0F);
    SetAlgorithm({{}, 2, 0, 3});
    // The newly published setting takes effect at once: left by 3 and no key.
    EXPECT_EQ(TransformByte(0x41, position, true), 0x0A);
    EXPECT_EQ(*Algorithm(), (TAlgorithm{{}, 2, 0, 3}));
}

// A reader on another thread always sees one whole published setting, never a mix.
TEST(Algorithm, ReadersSeeWholeSnapshots) {
    const AlgorithmGuard guard;
    // The two settings differ in every field, so a snapshot mixing parts of both would equal
    // neither.
    const TAlgorithm first{Bytes(64, 1), 1, 0, 1};
    const TAlgorithm second{Bytes(3, 2), 2, 1, 2};
    SetAlgorithm(first);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            // Each snapshot is compared whole while the main thread keeps switching between the
            // two settings.
            const AlgorithmSnapshot snapshot = Algorithm();
            if (*snapshot != first && *snapshot != second)
                ++torn;
        }
    });
    for (int i = 0; i < 20000; ++i)
        SetAlgorithm(i % 2 ? first : second);
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}
} // namespace
