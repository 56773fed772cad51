// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Mp3Sniffer.h"
#include "UniqueFd.h"

#include <QString>
#include <cstdint>
#include <vector>

struct TAlgorithm;

// Tells whether a file is MP3 (Mp3Sniffer.h) as it is, or once unscrambled with given settings,
// reading as little of it as that takes: its start (tags, junk and zero padding before the audio,
// skipping the bodies of ID3v2 tags, then StartFrames frames) and Windows stretches of WindowSize
// bytes spread evenly over the rest; the verdict is the sniffer's on what they hold together. A
// key that differs from the right one corrupts every key length bytes through the whole file, so
// these show it about as often as the whole file would. A file too small for that, or one that is
// not a regular file, is read whole. A question is settled "not MP3" as soon as the start shows it.
class Mp3FileProbe {
public:
    static constexpr unsigned StartFrames = 16;
    static constexpr unsigned Windows = 8;
    static constexpr std::size_t WindowSize = 8 * 1024;

    // Raises "Cannot open file "%s". %s" (also for a folder). A named pipe or a device is opened
    // without waiting for a writer.
    explicit Mp3FileProbe(const QString& path);

    // Raise "Cannot read file "%s". %s".
    Mp3Verdict Verdict();
    Mp3Verdict Verdict(const TAlgorithm& unscramble);
    // The answers for the file as it is (a null entry) and unscrambled with each of the settings.
    std::vector<Mp3Verdict> Verdicts(const std::vector<const TAlgorithm*>& forms);

private:
    Mp3Verdict Answer(const TAlgorithm* unscramble);
    // Reads up to size bytes at offset into m_bytes (fewer at the end of the file), unscrambled
    // when settings are given; false when there are none.
    bool Read(std::uint64_t offset, std::size_t size, const TAlgorithm* unscramble);

    QString m_path;
    UniqueFd m_fd;
    std::uint64_t m_size = 0; // 0 for what is not a regular file, which is read to its end
    std::vector<std::uint8_t> m_bytes;
};
