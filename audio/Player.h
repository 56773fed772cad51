// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"
#include "PlayFile.h"

#include <QString>
#include <cstdint>
#include <memory>

// A stream of the layer made for a file: a ".smp" file (any capitals) through its own reader (the stream's
// user data), any other name, also an empty one, by its path. Releasing it frees the stream,
// then its reader.
class PlayerStream {
public:
    // Throws AppError "Cannot open file "%s". %s" when a ".smp" file cannot be opened. Handle()
    // is 0 when the layer refused the file (BASS_ErrorGetCode tells why); no file stays open then.
    explicit PlayerStream(const QString& fileName);
    ~PlayerStream();
    PlayerStream(const PlayerStream&) = delete;
    PlayerStream& operator=(const PlayerStream&) = delete;

    HSTREAM Handle() const { return m_handle; }
    // The reader of a ".smp" file; none for a file played by path.
    PlayFileReader* Reader() const { return m_scrambled ? &m_scrambled->UserData() : nullptr; }

private:
    std::unique_ptr<PlayFileStream> m_scrambled;
    HSTREAM m_handle = 0;
};

// The player's state, on the user-interface thread. The player keeps the stream that it made
// last until the next play, also after a stop; the layer reads its reader meanwhile.

// The stream that the player started last; 0 before the first play, after a failed one and after stop.
HSTREAM CurrentStream();
// The reader of the player's stream when it plays a ".smp" file; none otherwise.
PlayFileReader* PlayFile();
// The key position of the next byte that reader unscrambles; 0 without one.
std::int32_t PlayKeyPos();

// Releases the player's stream and its reader, then makes a stream for the file the current one;
// returns CurrentStream, 0 when the layer refused the file (BASS_ErrorGetCode tells why). A ".smp"
// file that cannot be opened throws (see PlayerStream) and leaves CurrentStream 0.
HSTREAM StartPlayerStream(const QString& fileName);
// Stops the current stream (kept until the next play); CurrentStream becomes 0.
void StopPlayer();

// True when no stream is current or the current one is not playing. The layer is not asked
// without a current stream.
bool PlayAvailable();
// The meter value of the current stream's right channel; 0 without a current stream or when the
// layer cannot tell the level.
int PlayerMeterValue();
