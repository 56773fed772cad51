// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseOutput.h"

#include "FrameRing.h"
#include "RunTimeLibrary.h"

#include <algorithm>
#include <pulse/simple.h>
#include <thread>
#include <vector>

namespace {
// The libpulse-simple functions, loaded the first time the default output is opened, as SDL is.
struct PulseLibrary {
    decltype(&pa_simple_new) New;
    decltype(&pa_simple_free) Free;
    decltype(&pa_simple_write) Write;
    decltype(&pa_simple_flush) Flush;
    decltype(&pa_simple_get_latency) GetLatency;
};

// Stays loaded for the life of the process, as libpulse keeps state of its own.
const PulseLibrary* Load() {
    static PulseLibrary pulse;
    const bool loaded = LoadForProcess("libpulse-simple.so.0", [](void* library) {
        return Resolve(library, "pa_simple_new", pulse.New) && Resolve(library, "pa_simple_free", pulse.Free) &&
               Resolve(library, "pa_simple_write", pulse.Write) && Resolve(library, "pa_simple_flush", pulse.Flush) &&
               Resolve(library, "pa_simple_get_latency", pulse.GetLatency);
    });
    return loaded ? &pulse : nullptr;
}

const PulseLibrary* Pulse() {
    static const PulseLibrary* const pulse = Load();
    return pulse;
}

// The whole lead waits in the server's buffer, where a late mixing thread cannot starve the device;
// a rewind has the server throw away what it holds and gives the start of the block again. Every
// call comes from the mixing thread.
class PulseOutput final : public Output {
public:
    PulseOutput(const PulseLibrary& pulse, pa_simple* stream, int rate, std::uint64_t lead, std::size_t blockFrames)
        : m_pulse(pulse), m_stream(stream), m_rate(rate), m_ring(lead + 4 * blockFrames) {}
    ~PulseOutput() override { m_pulse.Free(m_stream); }
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Writing waits for room in the server's buffer, which holds the lead.
    std::chrono::duration<double> TimeUntilRoom() override { return std::chrono::duration<double>::zero(); }

    void Write(const float* frames, std::size_t count) override {
        m_ring.Put(m_written, frames, count);
        m_written += count;
        int error = 0;
        // A server that went away is heard nowhere, in real time.
        if (m_pulse.Write(m_stream, frames, count * OutputFrameBytes, &error) < 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(count) / m_rate));
    }

    // The server's latency: its buffer and what its device holds.
    std::uint64_t FramesQueued() const override {
        int error = 0;
        const pa_usec_t latency = m_pulse.GetLatency(m_stream, &error);
        return latency == static_cast<pa_usec_t>(-1) ? 0 : latency * static_cast<std::uint64_t>(m_rate) / 1000000;
    }

    std::uint64_t Unwrite(std::size_t granularity) override {
        const std::uint64_t before = std::min(FramesQueued(), m_written);
        int error = 0;
        if (m_pulse.Flush(m_stream, &error) < 0)
            return m_written;
        // What the server could not take back is still heard; the rest of its block is given again.
        const std::uint64_t heardTo = std::max(m_written - before + std::min(FramesQueued(), before),
                                               m_written - std::min(m_written, m_ring.Capacity()));
        const std::uint64_t kept = std::min(m_written, (heardTo + granularity - 1) / granularity * granularity);
        std::vector<float> again((kept - heardTo) * 2);
        m_ring.Get(heardTo, again.data(), kept - heardTo);
        m_written = heardTo;
        Write(again.data(), kept - heardTo);
        return m_written;
    }

private:
    const PulseLibrary& m_pulse;
    pa_simple* m_stream;
    int m_rate;
    FrameRing m_ring;
    std::uint64_t m_written = 0; // frames since opening
};
} // namespace

std::unique_ptr<Output> OpenPulseOutput(int rate, std::size_t blockFrames) {
    const PulseLibrary* pulse = Pulse();
    if (!pulse)
        return nullptr;
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate), 2};
    const std::uint64_t lead = LeadFrames(rate);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    // The lead is the whole latency: the server's buffer and its device's (libpulse-simple has the
    // server share it out). The server starts (also after a rewind) once its buffer is full, which
    // the mixing thread writes at once: started from a nearly empty buffer, it skips what comes
    // late. It asks for every block, so that a write waits for a block's time at most.
    buffer.tlength = static_cast<std::uint32_t>(lead * OutputFrameBytes);
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(blockFrames * OutputFrameBytes);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream =
        pulse->New(nullptr, "Tolvane", PA_STREAM_PLAYBACK, nullptr, "Playback", &format, nullptr, &buffer, &error);
    if (!stream)
        return nullptr;
    return std::make_unique<PulseOutput>(*pulse, stream, rate, lead, blockFrames);
}
