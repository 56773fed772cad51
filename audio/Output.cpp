#include "Output.h"

#include "Bass.h"
#include "BassError.h"

#include "SdlLibrary.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constexpr std::size_t FrameBytes = 2 * sizeof(float);
constexpr std::size_t BlocksAhead = 5;
constexpr Uint16 DeviceBufferFrames = 512;
constexpr std::chrono::milliseconds MaxLate(30);

// Plays nothing, at the pace of a real device.
class SilentOutput final : public Output {
public:
    explicit SilentOutput(int rate) : m_rate(rate) {}

    void WaitForRoom() override {
        const auto due = m_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(static_cast<double>(m_written) / m_rate));
        const auto now = std::chrono::steady_clock::now();
        // A thread that was kept from running goes on from now, as a device that ran dry would,
        // instead of playing the time it lost faster than real time.
        if (now > due + MaxLate)
            m_start += now - due;
        else
            std::this_thread::sleep_until(due);
    }
    void Write(const float*, std::size_t count) override { m_written += count; }
    std::uint64_t FramesQueued() const override { return 0; }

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

// An SDL output device fed through its queue.
class DeviceOutput final : public Output {
public:
    DeviceOutput(int device, int rate, std::size_t blockFrames)
        : m_rate(rate), m_aheadFrames(blockFrames * BlocksAhead) {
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
        SDL_AudioSpec obtained{};
        m_device = (*m_sdl).OpenAudioDevice(device == -1 ? nullptr : (*m_sdl).GetAudioDeviceName(device - 1, 0), 0,
                                            &wanted, &obtained, 0);
        if (m_device == 0)
            throw BassError{BASS_ERROR_DRIVER};
        (*m_sdl).PauseAudioDevice(m_device, 0);
    }
    ~DeviceOutput() override { (*m_sdl).CloseAudioDevice(m_device); }
    DeviceOutput(const DeviceOutput&) = delete;
    DeviceOutput& operator=(const DeviceOutput&) = delete;

    void WaitForRoom() override {
        for (std::uint64_t queued = FramesQueued(); queued > m_aheadFrames; queued = FramesQueued()) {
            const auto excess = std::chrono::duration<double>(static_cast<double>(queued - m_aheadFrames) / m_rate);
            std::this_thread::sleep_for(std::max<std::chrono::duration<double>>(excess, std::chrono::milliseconds(1)));
        }
    }
    void Write(const float* frames, std::size_t count) override {
        (*m_sdl).QueueAudio(m_device, frames, static_cast<Uint32>(count * FrameBytes));
    }
    std::uint64_t FramesQueued() const override { return (*m_sdl).GetQueuedAudioSize(m_device) / FrameBytes; }

private:
    SdlAudio m_sdl;
    int m_rate;
    std::uint64_t m_aheadFrames;
    SDL_AudioDeviceID m_device = 0;
};
} // namespace

std::unique_ptr<Output> OpenOutput(int device, int rate, std::size_t blockFrames) {
    if (device == 0)
        return std::make_unique<SilentOutput>(rate);
    return std::make_unique<DeviceOutput>(device, rate, blockFrames);
}
