// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mixer.h"

#include "BassError.h"

#include <algorithm>
#include <cmath>

namespace {
// A block is a hundredth of a second, cut down to whole frames: 441 frames at 44100 Hz, and 220 at
// 22050 Hz.
constexpr std::size_t BlocksPerSecond = 100;
// Level takes the peak of the block being heard and the block before it.
constexpr std::uint64_t LevelBlocks = 2;     // about the last 20 ms
// This bounds each channel's deque of rendered blocks, which Position and Rewind search.
constexpr std::size_t RememberedBlocks = 64; // more than the output's lead and the device's buffer

// Handles stay unique for the whole process, across initialisations.
std::atomic<HSTREAM> lastHandle{0};

std::int16_t ToSample(float value) {
    // For example, 1.0 scales to 32768 and is clamped to 32767, while -1.0 gives -32768.
    return static_cast<std::int16_t>(std::lround(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

// Takes the stream out of its channel, waiting for a decoding in progress to end.
std::unique_ptr<Stream> TakeStream(Channel& channel) {
    // playing is cleared first, so the next block the mixing thread mixes leaves the channel out.
    // The lock then waits out any Render or Decode still holding it.
    channel.playing = false;
    const std::lock_guard lock(channel.mutex);
    return std::move(channel.stream);
}
} // namespace

// m_blockFrames is both the size of each mixed block and the block size given to the output.
Mixer::Mixer(int device, int rate)
    : m_rate(rate), m_blockFrames(static_cast<std::size_t>(rate) / BlocksPerSecond),
      m_output(OpenOutput(device, rate, m_blockFrames)), m_thread([this] { Run(); }) {}

// The stop flag is set under the wake mutex, so the mixing thread cannot check its predicate and
// then sleep through the notification.
void Mixer::Shutdown() {
    {
        const std::lock_guard lock(m_wakeMutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    // The thread is joined before the output is released, so no block is written to a freed
    // output.
    m_output.reset();
    std::map<HSTREAM, std::shared_ptr<Channel>> channels;
    {
        const std::lock_guard lock(m_channelsMutex);
        channels.swap(m_channels);
    }
    // The streams are destroyed after the channels lock is released. TakeStream still waits on
    // each channel's own lock first.
    for (const auto& [handle, channel] : channels)
        TakeStream(*channel).reset();
}

// The channel's lock is held for the whole body. A channel whose stream was already taken, but
// which a caller still holds, reports BASS_ERROR_HANDLE.
template <typename Body> auto Mixer::WithStream(HSTREAM handle, Body&& body) const {
    const auto channel = Find(handle);
    const std::lock_guard lock(channel->mutex);
    if (!channel->stream)
        throw BassError{BASS_ERROR_HANDLE};
    return body(*channel);
}

HSTREAM Mixer::Add(std::unique_ptr<Stream> stream, bool decodeOnly) {
    auto channel = std::make_shared<Channel>(std::move(stream), decodeOnly);
    // The atomic increment gives concurrent Adds distinct handles. When the counter wraps past
    // 2^32 it skips 0, which never names a stream.
    HSTREAM handle = ++lastHandle;
    if (handle == 0)
        handle = ++lastHandle;
    const std::lock_guard lock(m_channelsMutex);
    m_channels.emplace(handle, std::move(channel));
    return handle;
}

// Erasing the map entry first means Find no longer returns the channel. TakeStream then waits for
// a render or decode in progress. The stream is handed back to the caller instead of being
// destroyed here.
std::unique_ptr<Stream> Mixer::Remove(HSTREAM handle) {
    std::shared_ptr<Channel> channel;
    {
        const std::lock_guard lock(m_channelsMutex);
        const auto found = m_channels.find(handle);
        if (found == m_channels.end())
            throw BassError{BASS_ERROR_HANDLE};
        channel = std::move(found->second);
        m_channels.erase(found);
    }
    return TakeStream(*channel);
}

std::shared_ptr<Channel> Mixer::Find(HSTREAM handle) const {
    const std::lock_guard lock(m_channelsMutex);
    const auto found = m_channels.find(handle);
    if (found == m_channels.end())
        throw BassError{BASS_ERROR_HANDLE};
    return found->second;
}

void Mixer::Play(HSTREAM handle, bool restart) {
    WithStream(handle, [&](Channel& channel) {
        if (channel.decodeOnly)
            throw BassError{BASS_ERROR_DECODE};
        // A channel that has reached its end starts again from frame 0 even without restart. Its
        // rendered positions no longer apply, so they are dropped.
        if (restart || channel.endFrame != Channel::NotEnded) {
            if (!channel.stream->Seek(0))
                throw BassError{BASS_ERROR_POSITION};
            channel.endFrame = Channel::NotEnded;
            channel.rendered.clear();
        }
        // The sound starts now, not after what is already written ahead.
        if (!channel.playing.exchange(true) || restart)
            RequestRewind();
    });
}

// Without the stream's lock: a user stream's operations may stop their own stream. The mixing
// thread moves the stream back to the first frame not heard.
void Mixer::Stop(HSTREAM handle) {
    // Only the channels lock is taken, and only briefly inside Find.
    Find(handle)->playing = false;
    RequestRewind();
}

void Mixer::RequestRewind() {
    {
        const std::lock_guard lock(m_wakeMutex);
        m_rewind = true;
    }
    m_wake.notify_one();
}

bool Mixer::IsHeard(const Channel& channel) const {
    // A played channel stays heard after its stream ends, until the output has played up to the
    // frame where it ended.
    return channel.playing && m_heard.load() < channel.endFrame.load();
}

bool Mixer::IsActive(HSTREAM handle) const {
    const auto channel = Find(handle);
    // A decoding channel is active until Decode meets the end of its stream.
    if (channel->decodeOnly)
        return channel->endFrame == Channel::NotEnded;
    return IsHeard(*channel);
}

std::uint32_t Mixer::Level(HSTREAM handle) const {
    const auto channel = Find(handle);
    const std::uint64_t heard = m_heard.load();
    if (channel->decodeOnly || !IsHeard(*channel))
        throw BassError{BASS_ERROR_NOPLAY};
    // Nothing has been played yet.
    if (heard == 0)
        return 0;
    // This is the block holding the last frame heard. For example, with 441 frames per block and
    // 1000 frames heard, it is block 2, and the peak covers blocks 1 and 2; at block 0 the min
    // keeps the range from going below 0.
    const std::uint64_t block = (heard - 1) / m_blockFrames;
    return channel->levels.Peak(block - std::min(block, LevelBlocks - 1), block);
}

std::size_t Mixer::Decode(HSTREAM handle, std::int16_t* samples, std::size_t frames) {
    return WithStream(handle, [&](Channel& channel) {
        if (!channel.decodeOnly)
            throw BassError{BASS_ERROR_DECODE};
        // Rendering goes in blocks of floats, and each block is converted to 16-bit samples. For
        // example, 1000 frames with 441-frame blocks are asked as 441, 441 and 118.
        std::vector<float> block(m_blockFrames * 2);
        std::size_t done = 0;
        while (done < frames) {
            const std::size_t wanted = std::min(frames - done, m_blockFrames);
            const std::size_t got = channel.stream->Render(block.data(), wanted);
            std::transform(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * 2), samples + done * 2,
                           ToSample);
            done += got;
            // A short render marks the end. For a decoding channel the end is kept as the stream's
            // own position, since it is never mixed into the output.
            if (got < wanted) {
                channel.endFrame = channel.stream->Position();
                break;
            }
        }
        return done;
    });
}

void Mixer::SetPosition(HSTREAM handle, std::uint64_t frame) {
    WithStream(handle, [&](Channel& channel) {
        if (!channel.stream->Seek(frame))
            throw BassError{BASS_ERROR_POSITION};
        channel.endFrame = Channel::NotEnded;
        // Rewind finds no rendered entry for this channel, so its stream keeps the new position.
        // Blocks already written ahead for it are taken back, and the new position is heard from
        // the next block the device has not started.
        if (!channel.rendered.empty()) {
            channel.rendered.clear();
            RequestRewind();
        }
    });
}

// A played stream has rendered ahead of what is heard: its position is that of the frame heard.
std::uint64_t Mixer::Position(HSTREAM handle) const {
    // Each rendered entry holds a block number and the stream position where that block's
    // rendering began.
    const std::uint64_t heard = m_heard.load();
    return WithStream(handle, [&](const Channel& channel) {
        const std::deque<RenderedBlock>& rendered = channel.rendered;
        const std::uint64_t position = channel.stream->Position();
        // This finds the first block that starts after the frame heard; the block before it is the
        // one playing. For example, a block 5 started at stream position 2000 with 441 frames per
        // block begins at output frame 2205, so with 2300 heard the result is 2000 + 95 = 2095.
        const auto next = std::find_if(rendered.begin(), rendered.end(),
                                       [&](const RenderedBlock& block) { return block.block * m_blockFrames > heard; });
        // When no block started at or before the frame heard, the position is where the first
        // pending block begins, or the stream's position when nothing is pending.
        if (next == rendered.begin())
            return rendered.empty() ? position : next->position;
        const RenderedBlock& current = *std::prev(next);
        const std::uint64_t end = next == rendered.end() ? position : next->position;
        // Capped at where the next block began, or at the stream's position for the last block,
        // because a block may end early at the end of the stream.
        return std::min(current.position + (heard - current.block * m_blockFrames), end);
    });
}

std::uint64_t Mixer::Length(HSTREAM handle) const {
    return WithStream(handle, [](const Channel& channel) {
        const std::int64_t length = channel.stream->Length();
        // A negative length from the stream means it is not known.
        if (length < 0)
            throw BassError{BASS_ERROR_NOTAVAIL};
        return static_cast<std::uint64_t>(length);
    });
}

// Each pass sleeps until the output has room for a block or a stop or rewind is asked for, handles
// a rewind, then mixes and writes one block. m_heard counts the frames written minus those the
// output still has queued.
void Mixer::Run() {
    std::vector<float> mix(m_blockFrames * 2);
    std::vector<float> part(m_blockFrames * 2);
    for (;;) {
        {
            std::unique_lock lock(m_wakeMutex);
            // The predicate makes stop and rewind requests end the wait early and makes spurious
            // wakeups wait again. Otherwise the wait ends when the output expects room.
            m_wake.wait_for(lock, m_output->TimeUntilRoom(), [this] { return m_stop || m_rewind; });
        }
        if (m_stop)
            return;
        // The flag is cleared before rewinding, so a request made during Rewind leads to another
        // pass.
        if (m_rewind.exchange(false))
            Rewind();
        // A wakeup for a rewind can come before there is room, so the loop waits again.
        if (m_output->TimeUntilRoom() > std::chrono::duration<double>::zero())
            continue;
        MixBlock(mix, part);
        m_output->Write(mix.data(), m_blockFrames);
        m_written += m_blockFrames;
        m_heard = m_written - std::min(m_written, m_output->FramesQueued());
    }
}

// Takes back the blocks the output has not started to play, moves the streams that rendered them
// back to where those blocks began, and goes on mixing from the first of them.
void Mixer::Rewind() {
    // kept is the number of frames written that the output keeps. If it is at least m_written,
    // nothing was taken back.
    const std::uint64_t kept = m_output->Unwrite(m_blockFrames);
    if (kept >= m_written)
        return;
    // For example, with 4410 frames kept and 441-frame blocks, block 10 is the first one taken
    // back.
    const std::uint64_t firstTaken = kept / m_blockFrames;
    std::vector<std::shared_ptr<Channel>> channels;
    {
        const std::lock_guard lock(m_channelsMutex);
        for (const auto& [handle, channel] : m_channels)
            channels.push_back(channel);
    }
    for (const auto& channel : channels) {
        const std::lock_guard lock(channel->mutex);
        std::deque<RenderedBlock>& rendered = channel->rendered;
        const auto taken = std::find_if(rendered.begin(), rendered.end(),
                                        [&](const RenderedBlock& block) { return block.block >= firstTaken; });
        if (taken == rendered.end())
            continue;
        // A channel may still be listed after Remove or Shutdown has taken its stream. Its end is
        // cleared because it may have fallen inside a block that was taken back.
        if (channel->stream)
            channel->stream->Seek(taken->position);
        channel->endFrame = Channel::NotEnded;
        rendered.erase(taken, rendered.end());
    }
    // Mixing goes on from kept, so the numbers of the blocks taken back are used again.
    m_written = kept;
    m_heard = m_written - std::min(m_written, m_output->FramesQueued());
}

// The channels to mix are copied under the channels lock and rendered after it is released. Their
// shared pointers keep a channel alive even if it is removed in the meantime.
void Mixer::MixBlock(std::vector<float>& mix, std::vector<float>& part) {
    std::fill(mix.begin(), mix.end(), 0.0f);
    {
        const std::lock_guard lock(m_channelsMutex);
        for (const auto& [handle, channel] : m_channels)
            if (channel->playing && !channel->decodeOnly)
                m_mixing.push_back(channel);
    }
    const std::uint64_t block = m_written / m_blockFrames;
    for (const auto& channel : m_mixing)
        MixChannel(*channel, mix, part, block);
    m_mixing.clear();
}

void Mixer::MixChannel(Channel& channel, std::vector<float>& mix, std::vector<float>& part, std::uint64_t block) {
    const std::lock_guard lock(channel.mutex);
    // This is checked again under the channel's own lock: since the copy was made, the stream may
    // have been taken, the channel stopped, or the stream ended.
    if (!channel.stream || !channel.playing || channel.endFrame != Channel::NotEnded)
        return;
    // The position is recorded before rendering, because Position and Rewind need where each block
    // began.
    channel.rendered.push_back({block, channel.stream->Position()});
    if (channel.rendered.size() > RememberedBlocks)
        channel.rendered.pop_front();
    const std::size_t frames = channel.stream->Render(part.data(), m_blockFrames);
    float left = 0.0f;
    float right = 0.0f;
    // Only the frames rendered are added into the mix. After a short render the rest of the block
    // keeps only the other channels' sound.
    for (std::size_t i = 0; i < frames; ++i) {
        left = std::max(left, std::fabs(part[2 * i]));
        right = std::max(right, std::fabs(part[2 * i + 1]));
        mix[2 * i] += part[2 * i];
        mix[2 * i + 1] += part[2 * i + 1];
    }
    channel.levels.Record(block, SampleLevel(right) << 16 | SampleLevel(left));
    // The end is counted in output frames: m_written is the first frame of this block. For
    // example, with 4410 written and a 100-frame render, endFrame is 4510, and the channel stays
    // heard until m_heard reaches it.
    if (frames < m_blockFrames)
        channel.endFrame = m_written + frames;
}
