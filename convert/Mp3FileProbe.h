#pragma once

#include "UniqueFd.h"

#include <QString>
#include <cstdint>
#include <vector>

struct TAlgorithm;

// Tells whether a file looks like MP3 as it is, or once unscrambled with given settings, from the
// bytes at its start that the sniffer asks for (Mp3Sniffer.h); the rest of the file is never read.
// The file stays open while the object lives, and its first bytes are read once for every question.
class Mp3FileProbe {
public:
    // Raises "Cannot open file "%s". %s" (also for a folder). A named pipe or a device is opened
    // without waiting for a writer.
    explicit Mp3FileProbe(const QString& path);

    // Raise "Cannot read file "%s". %s".
    bool LooksLikeMp3();
    bool LooksLikeMp3(const TAlgorithm& unscramble);

private:
    bool Sniff(const TAlgorithm* unscramble);
    // Up to size bytes at offset; fewer at the end of the file.
    std::vector<std::uint8_t> ReadAt(std::uint64_t offset, std::size_t size);

    QString m_path;
    UniqueFd m_fd;
    std::vector<std::uint8_t> m_start; // the first bytes, once read
    bool m_startRead = false;
};
