// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The scramble settings: XOR key bytes and an optional rotation before or after the XOR.
struct TAlgorithm {
    std::vector<std::uint8_t> Key;
    std::uint8_t RotateKind = 0;  // 0 none, 1 right, 2 left
    std::uint8_t RotateTime = 0;  // scrambling: 0 rotate before the XOR, 1 after
    std::uint8_t RotateCount = 0; // bit places

    bool operator==(const TAlgorithm&) const = default;
};

using AlgorithmSnapshot = std::shared_ptr<const TAlgorithm>;

// The process-wide settings, published as an immutable snapshot: readers on any thread take the
// current snapshot and keep using it; SetAlgorithm swaps in a new one atomically.
AlgorithmSnapshot Algorithm();
void SetAlgorithm(TAlgorithm settings);

// Whether the settings leave every byte as it is: no key byte other than 0, and no rotation that
// moves a bit. Scrambling with them gives a copy of the MP3.
bool ChangesNothing(const TAlgorithm& settings);

std::uint8_t RotateRight(std::uint8_t value, int count);
std::uint8_t RotateLeft(std::uint8_t value, int count);
std::uint8_t RotateByte(const TAlgorithm& settings, std::uint8_t value, int kind);
std::uint8_t NextKeyByte(const TAlgorithm& settings, std::int32_t& position);

// Transforms one byte with the given settings and advances position (unless the key is empty).
std::uint8_t TransformByte(const TAlgorithm& settings, std::uint8_t value, std::int32_t& position, bool scramble);
// The same with the process-wide settings, read on every call.
std::uint8_t TransformByte(std::uint8_t value, std::int32_t& position, bool scramble);

// Transforms a buffer in place: byte for byte the result, and the final position, of calling
// TransformByte on each byte in turn; runs at memory speed.
void TransformBuffer(const TAlgorithm& settings, std::uint8_t* data, std::size_t size, std::int32_t& position,
                     bool scramble);
