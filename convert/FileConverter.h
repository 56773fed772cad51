// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// What a caller does with the copy of one file; may be empty. mp3Side runs after the copy, before
// the destination replaces anything, with whether the MP3 side (the source when scrambling, the
// result when unscrambling) looks like MP3 from its first byte to its last (Mp3Sniffer.h, checked
// as the bytes pass): false only for the verdict "not MP3", so a stream too short to tell passes;
// an exception from it abandons the conversion, and nothing is written.
// Levelling the MP3 side is LevelledConversions.h's part. With keepSourceTime the destination gets
// the source's modification time before it gets its name, so a destination under its name with the
// source's size and time is a complete conversion of the source as it is (what sync relies on).
struct ConvertHooks {
    std::function<void(const QString& source, const QString& destination, bool looksLikeMp3)> mp3Side;
    bool keepSourceTime = false;
};

// Converts source into destination through the codec with the process-wide settings, scrambling
// (".mp3" to ".smp") or unscrambling: the key position starts at 0, the destination gets exactly
// as many bytes as the source. The work is shown as one progress level of size / 1024 steps
// (rounded up), stepped once per 1024-byte block. The destination is replaced only once it is
// complete: on any error an existing destination keeps its content and nothing else is left.
// When the program is ending (ApplicationTerminating, set by a shutdown signal) the conversion stops
// at its next chunk with OperationInterrupted, also while it waits on a pipe; nothing is left.
// Raises AppError "Cannot open file "%s". %s" (source), "Cannot create file "%s". %s" (destination,
// also when it is the source itself under any name), "Cannot read file "%s". %s" and
// "Cannot write file "%s". %s", each with the full path and the system's description of the cause.
void ConvertFileCore(const QString& source, const QString& destination, bool scramble, const ConvertHooks& hooks = {});

struct TAlgorithm;
// Re-scrambles a file in place from the settings from to the settings to, in one pass: each chunk is
// unscrambled and scrambled again in memory, so the plain content never reaches the disk. The file
// is replaced as ConvertFileCore replaces a destination (complete or not at all, nothing left over),
// with the same progress level, errors and stop at the next chunk when the program is ending. It keeps
// its modification time: it holds the same audio, so a copy that sync keeps up to date by size and
// time stays up to date, and sync converts nothing again.
void RescrambleFileCore(const QString& path, const TAlgorithm& from, const TAlgorithm& to);

// The progress of converting a file of size bytes: count steps of bytesPerStep bytes (the last one
// may be shorter). A step is one 1024-byte block while their number fits an int; a file of 2 TiB or
// more takes steps of a whole number of blocks, so that the count still fits.
struct ProgressSteps {
    int count;
    qint64 bytesPerStep;
};
ProgressSteps ProgressStepsFor(qint64 size);
