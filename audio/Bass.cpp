// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bass.h"

#include "BassError.h"
#include "ByteSource.h"
#include "Mixer.h"
#include "Plugins.h"
#include "ProgramFolder.h"
#include "Stream.h"

#include <QFile>
#include <mutex>
#include <new>
#include <string_view>

namespace {
// BASS_Init accepts these rates inclusive, so 8000 and 192000 pass and 7999 fails with
// BASS_ERROR_ILLPARAM.
constexpr std::uint32_t MinRate = 8000;
constexpr std::uint32_t MaxRate = 192000;
// Byte positions become frames by dividing by this value, so 10 bytes are 2 frames and the
// remaining 2 bytes are dropped.
constexpr std::uint32_t FrameBytes = 4; // 16-bit stereo

// Each thread sees the code of its own last call, and BASS_ErrorGetCode reads the calling thread's
// value.
thread_local int lastError = BASS_OK;

// Guards only the pointer: the calls run on their own reference to the layer without the lock, so
// that the operations of user streams, which run inside some calls, may call the layer again.
std::mutex layerMutex;
// Null while the layer is not initialised. Shared ownership lets a call in progress keep its mixer
// alive even if BASS_Free clears this pointer meanwhile.
std::shared_ptr<Mixer> layer;

// Runs a call of the layer: records its error code and turns failures into the failure value.
template <typename Body, typename Result> Result Call(Body&& body, Result failure) {
    // A success resets the code to BASS_OK, so the code always describes the latest call on this
    // thread.
    try {
        Result result = body();
        lastError = BASS_OK;
        return result;
    } catch (const BassError& error) {
        lastError = error.code;
    } catch (const std::bad_alloc&) {
        lastError = BASS_ERROR_MEM;
    } catch (...) {
        lastError = BASS_ERROR_UNKNOWN;
    }
    return failure;
}

// The same on the layer, which must be initialised.
template <typename Body, typename Result> Result CallLayer(Body&& body, Result failure) {
    return Call(
        [&] {
            // Only the pointer copy is taken under the lock; the body then runs unlocked on that
            // copy.
            const std::shared_ptr<Mixer> mixer = [] {
                const std::lock_guard lock(layerMutex);
                if (!layer)
                    throw BassError{BASS_ERROR_INIT};
                return layer;
            }();
            return body(*mixer);
        },
        failure);
}

std::string_view Extension(std::string_view path) {
    // With no '/', rfind gives npos and adding 1 wraps to 0, so the whole path is the name. For
    // example, "/a/b.mp3" gives "mp3" and "/a.b/c" gives "".
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::uint64_t CheckedFrames(std::uint64_t bytes, std::uint32_t mode) {
    // Only byte positions are supported. The position getters call this with 0 just to check the
    // mode.
    if (mode != BASS_POS_BYTE)
        throw BassError{BASS_ERROR_NOTAVAIL};
    return bytes / FrameBytes;
}
} // namespace

bool BASS_Init(int device, std::uint32_t freq, std::uint32_t, void*, const void*) {
    return Call(
        [&] {
            const std::lock_guard lock(layerMutex);
            // The "already" check comes first, so an initialised layer reports BASS_ERROR_ALREADY
            // even for a bad rate. The flags and window arguments are ignored.
            if (layer)
                throw BassError{BASS_ERROR_ALREADY};
            if (freq < MinRate || freq > MaxRate)
                throw BassError{BASS_ERROR_ILLPARAM};
            layer = std::make_shared<Mixer>(device, static_cast<int>(freq));
            return true;
        },
        false);
}

bool BASS_Free() {
    return Call(
        [] {
            std::shared_ptr<Mixer> released;
            {
                const std::lock_guard lock(layerMutex);
                if (!layer)
                    throw BassError{BASS_ERROR_INIT};
                // The pointer is cleared under the lock, so calls that start afterwards fail with
                // BASS_ERROR_INIT.
                released = std::move(layer);
            }
            // Without the lock: the close operations may call the layer.
            released->Shutdown();
            return true;
        },
        false);
}

int BASS_ErrorGetCode() {
    return lastError;
}

HSTREAM BASS_StreamCreateFile(bool mem, const void* file, std::uint64_t offset, std::uint64_t length,
                              std::uint32_t flags) {
    return CallLayer(
        [&](Mixer& mixer) {
            // Memory streams and a null name are refused; only a file path is read.
            if (mem || !file)
                throw BassError{BASS_ERROR_ILLPARAM};
            const char* path = static_cast<const char*>(file);
            auto stream = std::make_unique<Stream>(OpenFileSource(path, offset, length), Extension(path), mixer.Rate());
            return mixer.Add(std::move(stream), (flags & BASS_STREAM_DECODE) != 0);
        },
        HSTREAM{0});
}

HSTREAM BASS_StreamCreateFileUser(std::uint32_t system, std::uint32_t flags, const BASS_FILEPROCS* procs, void* user) {
    return CallLayer(
        [&](Mixer& mixer) {
            // All four operations are needed, and only the unbuffered and buffered systems are
            // accepted.
            if (!procs || !procs->close || !procs->length || !procs->read || !procs->seek ||
                (system != STREAMFILE_NOBUFFER && system != STREAMFILE_BUFFER))
                throw BassError{BASS_ERROR_ILLPARAM};
            auto source = std::make_unique<UserSource>(*procs, user);
            // A reference is kept because the source is moved into the stream. Closing on
            // destruction is armed only once the stream has been built.
            UserSource& opened = *source;
            auto stream = std::make_unique<Stream>(std::move(source), std::string_view(), mixer.Rate());
            opened.CloseWhenDestroyed();
            return mixer.Add(std::move(stream), (flags & BASS_STREAM_DECODE) != 0);
        },
        HSTREAM{0});
}

bool BASS_StreamFree(HSTREAM handle) {
    return CallLayer(
        [&](Mixer& mixer) {
            // Remove hands back the owner, and resetting it destroys the stream here, outside
            // layerMutex.
            mixer.Remove(handle).reset(); // closes a user stream
            return true;
        },
        false);
}

bool BASS_ChannelPlay(HSTREAM handle, bool restart) {
    // The comma operator discards Play's result and yields true.
    return CallLayer([&](Mixer& mixer) { return mixer.Play(handle, restart), true; }, false);
}

bool BASS_ChannelStop(HSTREAM handle) {
    return CallLayer([&](Mixer& mixer) { return mixer.Stop(handle), true; }, false);
}

std::uint32_t BASS_ChannelIsActive(HSTREAM handle) {
    // A failure also reports stopped; only the error code tells the two apart.
    return CallLayer([&](Mixer& mixer) { return mixer.IsActive(handle) ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED; },
                     BASS_ACTIVE_STOPPED);
}

std::uint32_t BASS_ChannelGetLevel(HSTREAM handle) {
    return CallLayer([&](Mixer& mixer) { return mixer.Level(handle); }, BASS_FAILED);
}

std::uint32_t BASS_ChannelGetData(HSTREAM handle, void* buffer, std::uint32_t length) {
    return CallLayer(
        [&](Mixer& mixer) {
            const std::size_t frames = mixer.Decode(handle, static_cast<std::int16_t*>(buffer), length / FrameBytes);
            // Zero frames for a request of at least one frame means the end and returns
            // BASS_FAILED. A length of 6 gives 1 frame, so 4 bytes; a length under 4 returns 0
            // with no error.
            if (frames == 0 && length >= FrameBytes)
                throw BassError{BASS_ERROR_ENDED};
            return static_cast<std::uint32_t>(frames * FrameBytes);
        },
        BASS_FAILED);
}

bool BASS_ChannelSetPosition(HSTREAM handle, std::uint64_t position, std::uint32_t mode) {
    return CallLayer([&](Mixer& mixer) { return mixer.SetPosition(handle, CheckedFrames(position, mode)), true; },
                     false);
}

std::uint64_t BASS_ChannelGetPosition(HSTREAM handle, std::uint32_t mode) {
    return CallLayer(
        [&](Mixer& mixer) {
            CheckedFrames(0, mode);
            // A failure returns all bits set, which cannot be confused with a real byte position.
            return mixer.Position(handle) * FrameBytes;
        },
        ~std::uint64_t{0});
}

std::uint64_t BASS_ChannelGetLength(HSTREAM handle, std::uint32_t mode) {
    return CallLayer(
        [&](Mixer& mixer) {
            CheckedFrames(0, mode);
            return mixer.Length(handle) * FrameBytes;
        },
        ~std::uint64_t{0});
}

double BASS_ChannelBytes2Seconds(HSTREAM handle, std::uint64_t position) {
    return CallLayer(
        [&](Mixer& mixer) {
            // Called only to reject an unknown handle. The position is truncated to frames, so
            // 176400 bytes at 44100 Hz give 44100 frames, which is 1.0 second.
            mixer.Find(handle);
            return static_cast<double>(position / FrameBytes) / mixer.Rate();
        },
        -1.0);
}

HPLUGIN BASS_PluginLoad(const char* file, std::uint32_t) {
    return Call(
        [&] {
            if (!file || !*file)
                throw BassError{BASS_ERROR_FILEOPEN};
            std::string path(file);
            // A bare name is looked up in the shipped plugins folder. Plugins do not need the
            // layer to be initialised.
            if (path.find('/') == std::string::npos)
                path = QFile::encodeName(ShippedFolder(ShippedFiles::Plugins)).toStdString() + path;
            return AddPlugin(path);
        },
        HPLUGIN{0});
}

bool BASS_PluginFree(HPLUGIN handle) {
    return Call([&] { return RemovePlugin(handle), true; }, false);
}
