// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes WAV, FLAC, Ogg Vorbis and AIFF files through libsndfile for the audio layer.

#include "BassPlugin.h"

#include <cstdio>
#include <memory>
#include <sndfile.h>

namespace {
// The user pointer libsndfile passes back is the copy of the layer's io held in SndDecoder. Each
// callback forwards to the layer with the layer's own user pointer.
const BassPluginIo& Io(void* user) {
    return *static_cast<const BassPluginIo*>(user);
}

sf_count_t FileLength(void* user) {
    return Io(user).length(Io(user).user);
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    return Io(user).seek(Io(user).user, offset, whence);
}

sf_count_t Read(void* buffer, sf_count_t count, void* user) {
    const sf_count_t done = Io(user).read(Io(user).user, buffer, count);
    // A read error becomes zero bytes read.
    return done < 0 ? 0 : done;
}

// Files are only read, so writing takes nothing.
sf_count_t Write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    // The position is a seek of zero bytes from where the stream stands.
    return Io(user).seek(Io(user).user, 0, SEEK_CUR);
}

SF_VIRTUAL_IO VirtualIo{FileLength, Seek, Read, Write, Tell};

bool IsDecodedFormat(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
        return true;
    case SF_FORMAT_OGG:
        // From Ogg only Vorbis is taken; other codecs in that container are refused.
        return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    default:
        return false;
    }
}

// One open file. The layer's io outlives it.
struct SndDecoder {
    BassPluginIo io;
    SF_INFO info{};
    SNDFILE* file = nullptr;

    ~SndDecoder() {
        if (file)
            sf_close(file);
    }
};

std::unique_ptr<SndDecoder> Open(const BassPluginIo* io) {
    auto decoder = std::make_unique<SndDecoder>();
    // The io is copied into the heap-allocated decoder so that the pointer given to libsndfile
    // stays valid while the file is open.
    decoder->io = *io;
    decoder->file = sf_open_virtual(&VirtualIo, SFM_READ, &decoder->info, &decoder->io);
    // Returning nullptr destroys the decoder, whose destructor closes a file that did open.
    if (!decoder->file || !IsDecodedFormat(decoder->info.format) || decoder->info.channels <= 0)
        return nullptr;
    return decoder;
}

SndDecoder& Decoder(void* decoder) {
    return *static_cast<SndDecoder*>(decoder);
}

// probe opens a whole decoder and drops it at once. open hands ownership to the layer with
// release, and close takes it back into a unique_ptr that deletes it.
const BassPluginDescription Description{
    BASS_PLUGIN_ABI_VERSION,
    "libsndfile",
    "wav;flac;ogg;oga;aif;aiff;aifc",
    [](const BassPluginIo* io) -> int { return Open(io) != nullptr; },
    [](const BassPluginIo* io, BassPluginFormat* format) -> void* {
        auto decoder = Open(io);
        if (!decoder)
            return nullptr;
        format->rate = decoder->info.samplerate;
        format->channels = decoder->info.channels;
        return decoder.release();
    },
    [](void* decoder, float* frames, int64_t count) -> int64_t {
        // Counts are in frames; the buffer holds channels floats per frame, interleaved.
        return sf_readf_float(Decoder(decoder).file, frames, count);
    },
    [](void* decoder, int64_t frame) -> int { return sf_seek(Decoder(decoder).file, frame, SEEK_SET) == frame; },
    // libsndfile gives its largest count for streamed formats whose length it does not know.
    [](void* decoder) -> int64_t {
        const sf_count_t frames = Decoder(decoder).info.frames;
        return frames == SF_COUNT_MAX ? -1 : frames;
    },
    [](void* decoder) { std::unique_ptr<SndDecoder>(static_cast<SndDecoder*>(decoder)); },
};
} // namespace

// C linkage and default visibility let dlsym find this function under its plain name.
extern "C" __attribute__((visibility("default"))) const BassPluginDescription* BassPluginDescribe() {
    return &Description;
}
