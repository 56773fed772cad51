// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewFile.h"

#include "ReadFullyAt.h"

#include <cerrno>

void ShowReadOnly(struct stat& attributes) {
    // Only the three write bits go; the read and execute bits stay.
    attributes.st_mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
}

std::int64_t ViewFile::ReadAt(std::uint8_t* buffer, std::size_t size, std::int64_t offset) const {
    const ssize_t got = ReadFullyAt(m_fd->Get(), buffer, size, offset);
    if (got < 0)
        return -errno;
    const auto done = static_cast<std::size_t>(got);
    if (m_settings) {
        const std::size_t keyLength = m_settings->Key.size();
        // The key position of the first byte read: a key of 16 bytes at offset 100 gives 4; an
        // empty key gives 0, avoiding a division by zero.
        std::int32_t position =
            keyLength ? static_cast<std::int32_t>(offset % static_cast<std::int64_t>(keyLength)) : 0;
        TransformBuffer(*m_settings, buffer, done, position, m_scramble);
    }
    return static_cast<std::int64_t>(done);
}

int ViewFile::Stat(struct stat& attributes) const {
    // fstat of the open descriptor gives the attributes of the file opened, wherever its name
    // leads now.
    if (::fstat(m_fd->Get(), &attributes) != 0)
        return -errno;
    ShowReadOnly(attributes);
    return 0;
}
