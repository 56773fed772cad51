// SPDX-License-Identifier: GPL-3.0-or-later
#include "Player.h"

#include "Codec.h"
#include "FileNames.h"
#include "MzkDXPlayer.h"
#include "PathBytes.h"

#include <QFile>

namespace {
// The player's single process-wide state, made on first use.
struct PlayerState {
    // Made at the first play, so it goes before the layer at the program's end.
    std::unique_ptr<PlayerStream> stream;
    // 0 when no stream is current, or when the layer refused the file last started.
    HSTREAM current = 0;
};

PlayerState& State() {
    static PlayerState state;
    return state;
}
} // namespace

// ".smp" names are played through a reader that unscrambles them. Other names go straight to the
// layer as path bytes. A handle of 0 means the layer refused the file, and the reader is then
// dropped.
PlayerStream::PlayerStream(const QString& fileName) {
    if (IsSmpName(fileName)) {
        m_scrambled = std::make_unique<PlayFileStream>(fileName, 0);
        m_handle = m_scrambled->Handle();
        if (m_handle == 0)
            m_scrambled.reset();
    } else {
        m_handle = BASS_StreamCreateFile(false, PathToBytes(fileName).constData(), 0, 0, 0);
    }
}

// Only plain files' streams are freed here.
PlayerStream::~PlayerStream() {
    // A ".smp" file's stream is freed with its reader.
    if (!m_scrambled && m_handle != 0)
        BASS_StreamFree(m_handle);
}

HSTREAM CurrentStream() {
    return State().current;
}

PlayFileReader* PlayFile() {
    return State().stream ? State().stream->Reader() : nullptr;
}

// 0 when there is no reader.
std::int32_t PlayKeyPos() {
    const PlayFileReader* reader = PlayFile();
    return reader ? reader->KeyPosition(*Algorithm()) : 0;
}

// The old stream is destroyed before the new one is opened, so its file is freed first. The return
// is 0 when the layer refused the file.
HSTREAM StartPlayerStream(const QString& fileName) {
    PlayerState& state = State();
    state.current = 0;
    state.stream.reset();
    state.stream = std::make_unique<PlayerStream>(fileName);
    state.current = state.stream->Handle();
    return state.current;
}

// The stream itself stays open until the next start.
void StopPlayer() {
    BASS_ChannelStop(State().current);
    State().current = 0;
}

// Free when nothing is current or the current stream is not playing.
bool PlayAvailable() {
    const HSTREAM current = CurrentStream();
    return current == 0 || BASS_ChannelIsActive(current) != BASS_ACTIVE_PLAYING;
}

// The level's high 16 bits are metered. For example, 32768 gives 90, and a failed query gives 0.
int PlayerMeterValue() {
    const HSTREAM current = CurrentStream();
    if (current == 0)
        return 0;
    const std::uint32_t level = BASS_ChannelGetLevel(current);
    return level == BASS_FAILED ? 0 : LevelToDecibels(static_cast<std::uint16_t>(level >> 16));
}
