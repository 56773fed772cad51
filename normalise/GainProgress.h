// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <optional>

// The percentage that one chunk of a gain program's output shows, or no value when the chunk
// shows none. Each chunk is read on its own; text split across two chunks is not joined.
//
// Two forms are understood:
// - "This file" followed within its first 15 characters by a "%": the up to three characters
//   before the "%", without surrounding blanks and control characters, are the percentage.
//   Throws AppError when they are not a whole number.
// - mp3gain's own lines "NN% of N bytes analyzed" and "NN% of N bytes written", each after a
//   line break within the chunk: analysing fills the first half of the bar, writing the second.
//   The last complete line of the chunk counts.
std::optional<int> ProgressInChunk(QByteArrayView chunk);
