// SPDX-License-Identifier: GPL-3.0-or-later
#include "Codec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

// The hot loop is also built for the wider vector units of x86-64 and chosen at run time (not
// under ThreadSanitizer, whose run-time is not ready yet when the loader picks the clone).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define WIDE_VECTORS [[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]]
#else
#define WIDE_VECTORS
#endif

namespace {
// The published settings behind a lock. (The std::atomic<std::shared_ptr> of libstdc++ 12 ends a
// load with a relaxed release of its inner lock, so a load and a later store race.)
struct PublishedSettings {
    std::mutex mutex;
    AlgorithmSnapshot settings = std::make_shared<const TAlgorithm>();
};

PublishedSettings& Published() {
    static PublishedSettings published;
    return published;
}

// A position outside the key (never produced by the codec itself) is taken modulo the key length,
// so a stray value can never index past the key.
std::size_t KeyIndex(std::int32_t position, std::size_t length) {
    const auto signedLength = static_cast<std::int64_t>(length);
    return static_cast<std::size_t>(((position % signedLength) + signedLength) % signedLength);
}

// The rotation applied in one direction, as a right rotation of 0 to 7 places, and whether it
// comes after the XOR. Kinds other than 1 and 2, and times other than 0 and 1, rotate nothing in
// either direction, so unscrambling always undoes scrambling.
struct Rotation {
    unsigned right = 0;
    bool afterXor = false;
};

Rotation DirectionRotation(const TAlgorithm& settings, bool scramble) {
    const bool rotates = (settings.RotateKind == 1 || settings.RotateKind == 2) && settings.RotateTime <= 1;
    if (!rotates)
        return {};
    // Unscrambling undoes last, in the opposite sense, what scrambling did first.
    const bool right = (settings.RotateKind == 1) == scramble;
    const bool after = (settings.RotateTime == 1) == scramble;
    const unsigned count = settings.RotateCount % 8u;
    return {right ? count : (8u - count) % 8u, after};
}

// Words of eight bytes rotated byte by byte: each byte of the word rotated right by `right` places.
struct ByteRotator {
    explicit ByteRotator(unsigned right)
        : shift(right), highMask(0x0101010101010101ull * (0xFFu >> right)),
          lowMask(0x0101010101010101ull * ((0xFFu << (8u - right)) & 0xFFu)) {}

    [[gnu::always_inline]] std::uint64_t operator()(std::uint64_t word) const {
        return ((word >> shift) & highMask) | ((word << (8u - shift)) & lowMask);
    }

    unsigned shift;
    std::uint64_t highMask;
    std::uint64_t lowMask;
};

// The work unit of the buffer transform: 64-byte blocks run through a fixed-length loop over eight
// words that the compiler turns into vector code.
constexpr std::size_t BlockBytes = 64;
constexpr std::array<std::uint8_t, BlockBytes> NoKey{};

[[gnu::always_inline]] inline void RotateXorBlock(std::uint8_t* __restrict data, const std::uint8_t* __restrict stream,
                                                  ByteRotator rotate) {
    for (std::size_t i = 0; i < BlockBytes; i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::uint64_t key;
        std::memcpy(&word, data + i, sizeof word);
        std::memcpy(&key, stream + i, sizeof key);
        word = rotate(word) ^ key;
        std::memcpy(data + i, &word, sizeof word);
    }
}

// data[i] := rotate(data[i]) XOR stream[i] for i < size (no XOR without a stream). A last partial
// block goes through a zero-padded copy.
WIDE_VECTORS void RotateXor(std::uint8_t* data, const std::uint8_t* stream, std::size_t size, ByteRotator rotate) {
    const std::size_t step = stream ? BlockBytes : 0;
    const std::uint8_t* key = stream ? stream : NoKey.data();
    const std::size_t whole = size - size % BlockBytes;
    for (std::size_t done = 0; done < whole; done += BlockBytes, key += step)
        RotateXorBlock(data + done, key, rotate);
    if (whole == size)
        return;
    const std::size_t rest = size - whole;
    std::array<std::uint8_t, BlockBytes> tail{};
    std::array<std::uint8_t, BlockBytes> tailKey{};
    std::memcpy(tail.data(), data + whole, rest);
    std::memcpy(tailKey.data(), key, step ? rest : 0);
    RotateXorBlock(tail.data(), tailKey.data(), rotate);
    std::memcpy(data + whole, tail.data(), rest);
}

// Key bytes for the buffer transform, laid out from a key position onward and rotated when the
// rotation follows the XOR (a rotation distributes over XOR: R(v ^ k) = R(v) ^ R(k)). Holds a
// whole number of key rounds when the key fits, so it is filled once per call.
class KeyStream {
public:
    static constexpr std::size_t Capacity = 4096;

    KeyStream(const std::vector<std::uint8_t>& key, const ByteRotator* rotate)
        : m_key(key), m_rotate(rotate),
          m_chunk(key.size() <= Capacity ? Capacity / key.size() * key.size() : Capacity) {}

    std::size_t Chunk() const { return m_chunk; }

    // At least `size` (at most Chunk()) bytes starting at key index `start`.
    const std::uint8_t* From(std::size_t start, std::size_t size) {
        if (start != m_start || size > m_filled)
            Fill(start, size);
        return m_bytes.data();
    }

private:
    void Fill(std::size_t start, std::size_t size) {
        const std::size_t head = std::min(size, m_key.size() - start);
        std::memcpy(m_bytes.data(), m_key.data() + start, head);
        std::size_t filled = head;
        if (filled < size) {
            // Start of the key after its tail, then double the whole rounds laid so far.
            const std::size_t wrap = std::min(size - filled, start);
            std::memcpy(m_bytes.data() + filled, m_key.data(), wrap);
            filled += wrap;
        }
        while (filled < size) {
            const std::size_t copy = std::min(filled, size - filled);
            std::memcpy(m_bytes.data() + filled, m_bytes.data(), copy);
            filled += copy;
        }
        if (m_rotate)
            RotateXor(m_bytes.data(), nullptr, size, *m_rotate);
        m_start = start;
        m_filled = size;
    }

    const std::vector<std::uint8_t>& m_key;
    const ByteRotator* m_rotate;
    std::size_t m_chunk;
    std::size_t m_start = 0;
    std::size_t m_filled = 0;
    alignas(64) std::array<std::uint8_t, Capacity> m_bytes;
};
} // namespace

AlgorithmSnapshot Algorithm() {
    PublishedSettings& published = Published();
    const std::lock_guard lock(published.mutex);
    return published.settings;
}

void SetAlgorithm(TAlgorithm settings) {
    // The settings replaced are released after the lock, by the last reader that holds them.
    AlgorithmSnapshot next = std::make_shared<const TAlgorithm>(std::move(settings));
    PublishedSettings& published = Published();
    const std::lock_guard lock(published.mutex);
    published.settings.swap(next);
}

bool ChangesNothing(const TAlgorithm& settings) {
    return DirectionRotation(settings, true).right == 0 &&
           std::all_of(settings.Key.begin(), settings.Key.end(), [](std::uint8_t byte) { return byte == 0; });
}

// Counts 0 and 8 leave the byte unchanged; larger counts rotate by the count modulo 8.
std::uint8_t RotateRight(std::uint8_t value, int count) {
    const unsigned places = static_cast<unsigned>(count) % 8u;
    return static_cast<std::uint8_t>((value >> places) | (value << (8u - places)));
}

std::uint8_t RotateLeft(std::uint8_t value, int count) {
    const unsigned places = static_cast<unsigned>(count) % 8u;
    return static_cast<std::uint8_t>((value << places) | (value >> (8u - places)));
}

std::uint8_t RotateByte(const TAlgorithm& settings, std::uint8_t value, int kind) {
    switch (kind) {
    case 1:
        return RotateRight(value, settings.RotateCount);
    case 2:
        return RotateLeft(value, settings.RotateCount);
    default:
        return value;
    }
}

std::uint8_t NextKeyByte(const TAlgorithm& settings, std::int32_t& position) {
    const std::size_t index = KeyIndex(position, settings.Key.size());
    position = index + 1 >= settings.Key.size() ? 0 : static_cast<std::int32_t>(index + 1);
    return settings.Key[index];
}

std::uint8_t TransformByte(const TAlgorithm& settings, std::uint8_t value, std::int32_t& position, bool scramble) {
    int kind = settings.RotateKind;
    int time = settings.RotateTime;
    if (time > 1)
        kind = 0; // no defined moment: no rotation in either direction
    if (!scramble && (kind == 1 || kind == 2)) {
        kind = 3 - kind;
        time = 1 - time;
    }
    if (time == 0)
        value = RotateByte(settings, value, kind);
    if (!settings.Key.empty())
        value ^= NextKeyByte(settings, position);
    if (time == 1)
        value = RotateByte(settings, value, kind);
    return value;
}

std::uint8_t TransformByte(std::uint8_t value, std::int32_t& position, bool scramble) {
    return TransformByte(*Algorithm(), value, position, scramble);
}

void TransformBuffer(const TAlgorithm& settings, std::uint8_t* data, std::size_t size, std::int32_t& position,
                     bool scramble) {
    if (size == 0)
        return; // no byte consumed: the position stays as given, as with TransformByte
    const Rotation rotation = DirectionRotation(settings, scramble);
    const ByteRotator rotate(rotation.right);
    const std::size_t length = settings.Key.size();
    if (length == 0) {
        RotateXor(data, nullptr, size, rotate);
        return;
    }
    KeyStream stream(settings.Key, rotation.afterXor ? &rotate : nullptr);
    std::size_t index = KeyIndex(position, length);
    for (std::size_t done = 0; done < size;) {
        const std::size_t count = std::min(stream.Chunk(), size - done);
        RotateXor(data + done, stream.From(index, count), count, rotate);
        index = (index + count) % length;
        done += count;
    }
    position = static_cast<std::int32_t>(index);
}
