// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include "Bass.h"
#include "BassError.h"

#include "FrameRing.h"
#include "PulseOutput.h"
#include "SdlLibrary.h"

#include <algorithm>
#include <mutex>

namespace {
// What SDL takes at a time. Its PulseAudio driver keeps a server buffer of the same size, so a
// stop reaches the ear after about two of them.
constexpr Uint16 DeviceBufferFrames = 1024;
constexpr std::chrono::milliseconds MaxLate(30);
constexpr std::chrono::milliseconds MaxPoll(5); // so that a rewind is not kept waiting

// Plays nothing, at the pace of a real device.
class SilentOutput final : public Output {
public:
    explicit SilentOutput(int rate) : m_rate(rate) {}

    std::chrono::duration<double> TimeUntilRoom() override {
        const auto due = m_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(static_cast<double>(m_written) / m_rate));
        const auto now = std::chrono::steady_clock::now();
        // A thread that was kept from running goes on from now, as a device that ran dry would,
        // instead of playing the time it lost faster than real time.
        if (now > due + MaxLate)
            m_start += now - due;
        return std::max<std::chrono::duration<double>>(due - now, std::chrono::duration<double>::zero());
    }
    void Write(const float*, std::size_t count) override { m_written += count; }
    std::uint64_t FramesQueued() const override { return 0; }
    std::uint64_t Unwrite(std::size_t) override { return m_written; }

private:
    int m_rate;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::uint64_t m_written = 0;
};

// SDL's audio subsystem, started for the life of an output.
class SdlAudio {
public:
    SdlAudio() : m_sdl(Sdl()), m_started(m_sdl && m_sdl->InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~SdlAudio() {
        if (m_started)
            m_sdl->QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    bool Started() const { return m_started; }
    const SdlLibrary& operator*() const { return *m_sdl; }

private:
    const SdlLibrary* m_sdl;
    bool m_started;
};

// An SDL output device that takes its frames from a ring of the frames written, in SDL's thread.
// A frame missing when the device wants it is played as silence.
class DeviceOutput final : public Output {
public:
    DeviceOutput(int device, int rate, std::size_t blockFrames)
        : m_rate(rate), m_aheadFrames(LeadFrames(rate)), m_ring(m_aheadFrames + blockFrames) {
        const int count = m_sdl.Started() ? (*m_sdl).GetNumAudioDevices(0) : 0;
        if (device < -1 || device > count)
            throw BassError{BASS_ERROR_DEVICE};
        if (!m_sdl.Started())
            throw BassError{BASS_ERROR_DRIVER};
        SDL_AudioSpec wanted{};
        wanted.freq = rate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = DeviceBufferFrames;
        wanted.callback = &DeviceOutput::Fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        m_device = (*m_sdl).OpenAudioDevice(device == -1 ? nullptr : (*m_sdl).GetAudioDeviceName(device - 1, 0), 0,
                                            &wanted, &obtained, 0);
        if (m_device == 0)
            throw BassError{BASS_ERROR_DRIVER};
        m_deviceFrames = obtained.samples;
        (*m_sdl).PauseAudioDevice(m_device, 0);
    }
    ~DeviceOutput() override { (*m_sdl).CloseAudioDevice(m_device); }
    DeviceOutput(const DeviceOutput&) = delete;
    DeviceOutput& operator=(const DeviceOutput&) = delete;

    std::chrono::duration<double> TimeUntilRoom() override {
        const std::uint64_t queued = Waiting();
        if (queued <= m_aheadFrames)
            return std::chrono::duration<double>::zero();
        return std::min<std::chrono::duration<double>>(
            std::chrono::duration<double>(static_cast<double>(queued - m_aheadFrames) / m_rate), MaxPoll);
    }

    void Write(const float* frames, std::size_t count) override {
        const std::lock_guard lock(m_mutex);
        m_ring.Put(m_written, frames, count);
        m_written += count;
    }

    // The device plays what it took before the frames waiting here.
    std::uint64_t FramesQueued() const override { return Waiting() + m_deviceFrames; }

    std::uint64_t Unwrite(std::size_t granularity) override {
        const std::lock_guard lock(m_mutex);
        const std::uint64_t kept = (m_taken + granularity - 1) / granularity * granularity;
        m_written = std::min(m_written, kept);
        return m_written;
    }

private:
    static void SDLCALL Fill(void* self, Uint8* stream, int length) {
        static_cast<DeviceOutput*>(self)->Take(reinterpret_cast<float*>(stream),
                                               static_cast<std::size_t>(length) / OutputFrameBytes);
    }

    void Take(float* frames, std::size_t count) {
        const std::lock_guard lock(m_mutex);
        const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(m_written - m_taken, count));
        m_ring.Get(m_taken, frames, available);
        m_taken += available;
        std::fill(frames + available * 2, frames + count * 2, 0.0f);
    }

    std::uint64_t Waiting() const {
        const std::lock_guard lock(m_mutex);
        return m_written - m_taken;
    }

    SdlAudio m_sdl;
    int m_rate;
    std::uint64_t m_aheadFrames;
    std::uint64_t m_deviceFrames = 0;
    mutable std::mutex m_mutex; // guards the ring and its counts against SDL's thread
    FrameRing m_ring;
    std::uint64_t m_written = 0; // frames since opening
    std::uint64_t m_taken = 0;   // of them, taken by the device (or passed as silence)
    SDL_AudioDeviceID m_device = 0;
};
} // namespace

// The system's default output is a PulseAudio (or PipeWire) server's when one answers: its own
// buffer holds the lead and gives back what was not heard. Otherwise, and for numbered devices, SDL.
std::unique_ptr<Output> OpenOutput(int device, int rate, std::size_t blockFrames) {
    if (device == 0)
        return std::make_unique<SilentOutput>(rate);
    if (device == -1)
        if (auto pulse = OpenPulseOutput(rate, blockFrames))
            return pulse;
    return std::make_unique<DeviceOutput>(device, rate, blockFrames);
}
