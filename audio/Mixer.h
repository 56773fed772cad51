// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"
#include "Levels.h"
#include "Output.h"
#include "Stream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A block of the output that a played channel's stream rendered, and the stream's position before.
struct RenderedBlock {
    std::uint64_t block;
    std::uint64_t position;
};

// A stream of the layer with its playing state.
struct Channel {
    static constexpr std::uint64_t NotEnded = std::numeric_limits<std::uint64_t>::max();

    Channel(std::unique_ptr<Stream> decoded, bool decoding) : stream(std::move(decoded)), decodeOnly(decoding) {}

    std::mutex mutex;               // guards stream and rendered
    std::unique_ptr<Stream> stream; // none once released
    // The last blocks the stream rendered for the output: they are heard up to the output's lead
    // later, and may be taken back. Forgotten when the stream moves to a new position.
    std::deque<RenderedBlock> rendered;
    const bool decodeOnly;
    std::atomic<bool> playing{false};
    // The layer's frame at which the channel's sound ended (for decoding channels: its
    // position), NotEnded before.
    std::atomic<std::uint64_t> endFrame{NotEnded};
    LevelHistory levels;
};

// An initialised layer: the output, the streams, and the thread that mixes the playing streams
// block by block (10 ms) into the output, keeping the output's lead written ahead of what is heard.
// When a playing stream stops, restarts or moves, the thread takes back the blocks not yet heard
// and mixes again from there, so that the change is heard at once. Every call may come from any
// thread. A stream's decoding (and so the operations of a user stream) runs holding that stream's
// lock only.
class Mixer {
public:
    Mixer(int device, int rate); // throws BassError
    ~Mixer() { Shutdown(); }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    HSTREAM Add(std::unique_ptr<Stream> stream, bool decodeOnly);
    // Takes the stream out of the layer; the caller releases it. Throws BassError.
    std::unique_ptr<Stream> Remove(HSTREAM handle);

    int Rate() const { return m_rate; }
    void Play(HSTREAM handle, bool restart);
    void Stop(HSTREAM handle);
    bool IsActive(HSTREAM handle) const;
    std::uint32_t Level(HSTREAM handle) const;
    // Decoding channels: up to frames 16-bit stereo frames; fewer at the end.
    std::size_t Decode(HSTREAM handle, std::int16_t* samples, std::size_t frames);
    void SetPosition(HSTREAM handle, std::uint64_t frame);
    std::uint64_t Position(HSTREAM handle) const;
    std::uint64_t Length(HSTREAM handle) const;

    std::shared_ptr<Channel> Find(HSTREAM handle) const; // throws BassError

    // Stops the thread and the output, then releases the streams (closing user streams) on the
    // calling thread. Later calls release only streams added since.
    void Shutdown();

private:
    // Runs body(channel) holding the channel's stream; throws BASS_ERROR_HANDLE once it is released.
    template <typename Body> auto WithStream(HSTREAM handle, Body&& body) const;
    bool IsHeard(const Channel& channel) const;
    // Has the mixing thread take back what it wrote ahead (for a change to be heard at once).
    void RequestRewind();
    void Rewind();
    void Run();
    void MixBlock(std::vector<float>& mix, std::vector<float>& part);
    void MixChannel(Channel& channel, std::vector<float>& mix, std::vector<float>& part, std::uint64_t block);

    const int m_rate;
    const std::size_t m_blockFrames;
    std::unique_ptr<Output> m_output;

    mutable std::mutex m_channelsMutex; // guards m_channels against the mixing thread
    std::map<HSTREAM, std::shared_ptr<Channel>> m_channels;
    std::vector<std::shared_ptr<Channel>> m_mixing; // the mixing thread's own list

    std::uint64_t m_written = 0;           // frames written, mixing thread only
    std::atomic<std::uint64_t> m_heard{0}; // frames whose playing has started
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_rewind{false};
    std::mutex m_wakeMutex; // with m_wake, wakes the mixing thread for a stop or a rewind
    std::condition_variable m_wake;
    std::thread m_thread;
};
