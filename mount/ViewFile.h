// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"
#include "UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/stat.h>

// Takes away the write permissions of a real entry's attributes: the view is read-only.
void ShowReadOnly(struct stat& attributes);

// One file of the view opened for reading: the bytes of the real file that was opened, converted
// when the view shows it under its converted name. It keeps reading that file when the real name
// is later renamed, removed or given to another file, as an open file on a disk does.
class ViewFile {
public:
    // settings: the scramble settings of a converted file; null for a file shown as it is.
    ViewFile(std::shared_ptr<const UniqueFd> fd, AlgorithmSnapshot settings, bool scramble)
        : m_fd(std::move(fd)), m_settings(std::move(settings)), m_scramble(scramble) {}

    // Reads up to size bytes at offset into buffer: exactly the bytes a full conversion of the file
    // has there (the key position is the offset modulo the key length). Returns the number of
    // bytes, fewer only at the end of the file, or the negated errno of the failing read. Several
    // threads may read at once.
    std::int64_t ReadAt(std::uint8_t* buffer, std::size_t size, std::int64_t offset) const;
    // The attributes of the file opened (0), or the negated errno.
    int Stat(struct stat& attributes) const;

private:
    std::shared_ptr<const UniqueFd> m_fd;
    AlgorithmSnapshot m_settings;
    bool m_scramble;
};
