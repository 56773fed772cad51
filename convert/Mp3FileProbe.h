#pragma once

#include "UniqueFd.h"

#include <QString>
#include <cstdint>
#include <vector>

struct TAlgorithm;

// Tells whether a whole file looks like MP3 (Mp3Sniffer.h) as it is, or once unscrambled with given
// settings. The file is read from its start, in one pass for all the questions asked together, up
// to its end while any of them may still be answered yes; a question is settled "no" as soon as the
// bytes read show it (for a file that is not MP3 in that form, within the first frames or the junk
// allowed before them), and reading stops once all are.
class Mp3FileProbe {
public:
    // Raises "Cannot open file "%s". %s" (also for a folder). A named pipe or a device is opened
    // without waiting for a writer.
    explicit Mp3FileProbe(const QString& path);

    // Raise "Cannot read file "%s". %s".
    bool LooksLikeMp3();
    bool LooksLikeMp3(const TAlgorithm& unscramble);
    // The answers for the file as it is (a null entry) and unscrambled with each of the settings.
    std::vector<bool> LooksLikeMp3(const std::vector<const TAlgorithm*>& forms);

private:
    QString m_path;
    UniqueFd m_fd;
};
