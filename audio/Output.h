#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Where the mixing thread sends its stereo float frames.
class Output {
public:
    virtual ~Output() = default;
    // Returns when the next block should be written: the output keeps a little ahead of what is heard.
    virtual void WaitForRoom() = 0;
    virtual void Write(const float* frames, std::size_t count) = 0;
    // Frames written that have not started to be heard.
    virtual std::uint64_t FramesQueued() const = 0;
};

// device: 0 no sound (clocked in real time), -1 the default output, n >= 1 the n-th output
// device. Throws BassError: BASS_ERROR_DEVICE for a device that does not exist,
// BASS_ERROR_DRIVER when the output cannot be opened.
std::unique_ptr<Output> OpenOutput(int device, int rate, std::size_t blockFrames);
