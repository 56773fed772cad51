// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"
#include "BassPlugin.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The bytes a stream decodes: a file by path or the four operations of a user stream.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Length() = 0;
    // Reads at the current position; fewer bytes than asked are allowed, 0 means the end.
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
    virtual bool Seek(std::uint64_t offset) = 0;
};

// A file, or the part of it from offset on of length bytes (0 = to its end).
// Throws BassError(BASS_ERROR_FILEOPEN) when it cannot be opened.
std::unique_ptr<ByteSource> OpenFileSource(const char* path, std::uint64_t offset, std::uint64_t length);

// The four operations of a user stream. Close is called when the source is destroyed, once
// CloseWhenDestroyed has been called (a stream that could not be created leaves the file open).
class UserSource final : public ByteSource {
public:
    UserSource(const BASS_FILEPROCS& procs, void* user) : m_procs(procs), m_user(user) {}
    ~UserSource() override;
    UserSource(const UserSource&) = delete;
    UserSource& operator=(const UserSource&) = delete;

    void CloseWhenDestroyed() { m_close = true; }

    std::uint64_t Length() override { return m_procs.length(m_user); }
    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::uint64_t offset) override { return m_procs.seek(offset, m_user); }

private:
    BASS_FILEPROCS m_procs;
    void* m_user;
    bool m_close = false;
};

// Reads a source the way a decoder reads a file descriptor: keeps the position, fills reads
// until the end, and moves like lseek on top of the source's absolute seek and length.
class SourceCursor {
public:
    explicit SourceCursor(ByteSource& source) : m_source(source) {}

    // Bytes read: size unless the end came first.
    std::int64_t Read(void* buffer, std::int64_t size);
    // whence: SEEK_SET, SEEK_CUR or SEEK_END. The new position, or -1 (position unchanged).
    std::int64_t Seek(std::int64_t offset, int whence);
    std::int64_t Length() { return static_cast<std::int64_t>(m_source.Length()); }

    // The cursor as a plug-in's file; valid while the cursor lives.
    BassPluginIo PluginIo();

private:
    ByteSource& m_source;
    std::int64_t m_position = 0;
};
