// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"

#include <random>
#include <vector>

// Puts the process-wide scramble settings back as they were when the test ends.
class AlgorithmGuard {
public:
    AlgorithmGuard() : m_saved(Algorithm()) {}
    ~AlgorithmGuard() { SetAlgorithm(*m_saved); }
    AlgorithmGuard(const AlgorithmGuard&) = delete;
    AlgorithmGuard& operator=(const AlgorithmGuard&) = delete;

private:
    AlgorithmSnapshot m_saved;
};

// Reproducible pseudo-random bytes.
inline std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}
