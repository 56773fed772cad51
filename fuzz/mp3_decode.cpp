// SPDX-License-Identifier: GPL-3.0-or-later
// MP3 decoding of any bytes on the "no sound" device: a refused file leaves an error code; an
// accepted one decodes whole 16-bit stereo frames, its position counts what was delivered, a seek
// back to the start decodes as many samples again, and the same bytes read through the four file
// operations of a user stream decode to as many samples as the file read by its path. Only the
// counts are compared: for some damaged frames libmpg123 gives samples made of uninitialised memory
// (its own mpg123 program does the same under valgrind), so two decodes of the same bytes may differ
// in what they hold.
#include "FuzzAudio.h"
#include "FuzzSupport.h"
#include "UserDataStream.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t Limit = 1 << 20;

struct MemoryFile {
    QByteArray bytes;
    std::uint64_t position = 0;
};

MemoryFile& Memory(void* user) {
    return *static_cast<MemoryFile*>(user);
}

const BASS_FILEPROCS MemoryProcs{
    [](void*) {},
    [](void* user) { return static_cast<std::uint64_t>(Memory(user).bytes.size()); },
    [](void* buffer, std::uint32_t length, void* user) {
        MemoryFile& file = Memory(user);
        const auto size = static_cast<std::uint64_t>(file.bytes.size());
        const auto count =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(length, size - std::min(size, file.position)));
        std::memcpy(buffer, file.bytes.constData() + file.position, count);
        file.position += count;
        return count;
    },
    [](std::uint64_t offset, void* user) {
        MemoryFile& file = Memory(user);
        if (offset > static_cast<std::uint64_t>(file.bytes.size()))
            return false;
        file.position = offset;
        return true;
    },
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StartLayerOnce();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = ScratchPath(QStringLiteral("fuzz.mp3"));
    WriteFile(path, bytes);

    const HSTREAM byPath = BASS_StreamCreateFile(false, QFile::encodeName(path).constData(), 0, 0, BASS_STREAM_DECODE);
    const UserDataStream<MemoryFile> byProcs(MemoryProcs, BASS_STREAM_DECODE, MemoryFile{bytes});
    FUZZ_CHECK((byPath != 0) == (byProcs.Handle() != 0));
    if (byPath == 0) {
        FUZZ_CHECK(BASS_ErrorGetCode() != BASS_OK);
        return 0;
    }

    const std::vector<std::uint8_t> samples = Decode(byPath, Limit);
    FUZZ_CHECK(samples.size() % 4 == 0);
    FUZZ_CHECK(BASS_ChannelGetPosition(byPath, BASS_POS_BYTE) == samples.size());
    FUZZ_CHECK(Decode(byProcs.Handle(), Limit).size() == samples.size());

    FUZZ_CHECK(BASS_ChannelSetPosition(byPath, 0, BASS_POS_BYTE));
    FUZZ_CHECK(Decode(byPath, Limit).size() == samples.size());
    FUZZ_CHECK(BASS_StreamFree(byPath));
    return 0;
}
