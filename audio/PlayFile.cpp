// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayFile.h"

#include "Codec.h"
#include "SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each read is capped at this size, the stack block that is unscrambled before being copied out,
// so a larger request returns at most 1024 bytes.
constexpr std::uint32_t ReadBlock = 1024;

PlayFileReader& Reader(void* user) {
    return *static_cast<PlayFileReader*>(user);
}

// The offset modulo the key length. For example, a 16-byte key at offset 35 gives 3. An empty key
// gives 0 rather than dividing by zero.
std::int32_t KeyPositionAt(const TAlgorithm& settings, std::uint64_t offset) {
    const auto keyLength = static_cast<std::int64_t>(settings.Key.size());
    return keyLength > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(offset) % keyLength) : 0;
}
} // namespace

// Opened without waiting on a pipe, and only a regular file is played: anything else fails at once.
PlayFileReader::PlayFileReader(const QString& path) : m_fd(OpenRegularFile(path)) {}

// The size of the open file, or 0 when the file is closed or fstat fails.
std::uint64_t PlayFileReader::Length() const {
    struct stat status {};
    return m_fd && ::fstat(m_fd.Get(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

std::int32_t PlayFileReader::KeyPosition(const TAlgorithm& settings) const {
    return KeyPositionAt(settings, m_position);
}

// The position is read once, so the bytes read, their key position and the new position all come
// from the same offset.
std::uint32_t PlayFileReader::Read(void* buffer, std::uint32_t wanted) {
    std::uint8_t block[ReadBlock];
    const std::uint64_t position = m_position;
    ssize_t count = -1;
    // A closed file leaves count at -1. pread is retried when a signal interrupts it.
    if (m_fd)
        do
            count = ::pread(m_fd.Get(), block, std::min(wanted, ReadBlock), static_cast<off_t>(position));
        while (count < 0 && errno == EINTR);
    // At the end of the file, or on an error, nothing is returned and the position stays where it
    // was.
    if (count <= 0)
        return 0;
    // The settings are fetched on every read, so a reload of them applies from the next read on.
    const AlgorithmSnapshot settings = Algorithm();
    std::int32_t keyPosition = KeyPositionAt(*settings, position);
    TransformBuffer(*settings, block, static_cast<std::size_t>(count), keyPosition, false);
    std::memcpy(buffer, block, static_cast<std::size_t>(count));
    m_position = position + static_cast<std::uint64_t>(count);
    return static_cast<std::uint32_t>(count);
}

void PlayFileClose(void* user) {
    Reader(user).Close();
}

std::uint64_t PlayFileLength(void* user) {
    return Reader(user).Length();
}

std::uint32_t PlayFileRead(void* buffer, std::uint32_t length, void* user) {
    return Reader(user).Read(buffer, length);
}

// A seek only moves the position and so always succeeds; the next read finds out whether the
// offset holds any data.
bool PlayFileSeek(std::uint64_t offset, void* user) {
    Reader(user).Seek(offset);
    return true;
}
