// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

// Where the mixing thread sends its stereo float frames. Frames are counted from the output's
// opening; the output keeps up to its lead written ahead of what is heard.
class Output {
public:
    virtual ~Output() = default;
    // How long until the next block should be written; zero when it should be written now.
    virtual std::chrono::duration<double> TimeUntilRoom() = 0;
    virtual void Write(const float* frames, std::size_t count) = 0;
    // Frames written that have not started to be heard.
    virtual std::uint64_t FramesQueued() const = 0;
    // Takes back the frames written that the device has not taken yet, except those up to the next
    // multiple of granularity; returns the frames written that remain.
    virtual std::uint64_t Unwrite(std::size_t granularity) = 0;
};

inline constexpr std::size_t OutputFrameBytes = 2 * sizeof(float); // one stereo float frame

// The lead kept written ahead of what is heard, as desktop players keep: enough to ride out a busy
// machine keeping the mixing thread or the sound server from running for a while.
inline constexpr std::chrono::milliseconds OutputLead(200);
inline std::uint64_t LeadFrames(int rate) {
    return static_cast<std::uint64_t>(rate) * OutputLead.count() / 1000;
}

// device: 0 no sound (clocked in real time), -1 the default output, n >= 1 the n-th output
// device. Throws BassError: BASS_ERROR_DEVICE for a device that does not exist,
// BASS_ERROR_DRIVER when the output cannot be opened.
std::unique_ptr<Output> OpenOutput(int device, int rate, std::size_t blockFrames);
