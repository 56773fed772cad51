// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"
#include "UniqueFd.h"
#include "UserDataStream.h"

#include <QString>
#include <atomic>
#include <cstdint>

struct TAlgorithm;

// The open ".smp" file of one stream, read by the layer through the player's four file
// operations, which unscramble it on the way. The reader is the stream's user data: it must
// outlive the stream (until BASS_StreamFree or BASS_Free, which call PlayFileClose), which
// PlayFileStream ensures.
class PlayFileReader {
public:
    // Opens the file for reading; throws AppError "Cannot open file "%s". %s" when it cannot.
    explicit PlayFileReader(const QString& path);
    PlayFileReader(const PlayFileReader&) = delete;
    PlayFileReader& operator=(const PlayFileReader&) = delete;

    bool IsOpen() const { return bool(m_fd); }
    // Releases the file; later calls do nothing.
    void Close() { m_fd.Reset(); }
    std::uint64_t Length() const;
    // Reads and unscrambles up to 1024 bytes at the current position; 0 at the end or on an error.
    std::uint32_t Read(void* buffer, std::uint32_t wanted);
    void Seek(std::uint64_t offset) { m_position = offset; }
    // The key position of the next byte read: its file offset modulo the key length (0 for an
    // empty key). Any thread may ask while the layer reads.
    std::int32_t KeyPosition(const TAlgorithm& settings) const;

private:
    UniqueFd m_fd;
    std::atomic<std::uint64_t> m_position = 0;
};

// The four operations, user data being a PlayFileReader. The key position of every read is the
// file offset modulo the key length of the scramble settings in force at that read, so a seek
// and a reload of the settings keep the bytes right.
void PlayFileClose(void* user);
std::uint64_t PlayFileLength(void* user);
std::uint32_t PlayFileRead(void* buffer, std::uint32_t length, void* user);
bool PlayFileSeek(std::uint64_t offset, void* user);

inline constexpr BASS_FILEPROCS PlayFileProcs{PlayFileClose, PlayFileLength, PlayFileRead, PlayFileSeek};

// A stream of the layer over its own reader of a ".smp" file, freed before the reader goes. Throws
// AppError "Cannot open file "%s". %s" when the file cannot be opened; Handle() is 0 when the layer
// refused it.
class PlayFileStream : public UserDataStream<PlayFileReader> {
public:
    PlayFileStream(const QString& path, std::uint32_t flags) : UserDataStream(PlayFileProcs, flags, path) {}
};
