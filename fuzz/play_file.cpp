// SPDX-License-Identifier: GPL-3.0-or-later
// The unscrambling reader against the plain bytes and a plain decode: bytes scrambled with any
// settings read back through the player's reader as exactly the plain bytes, from the start and
// from any offset, and played through it they decode to as many samples as the plain bytes, from
// the start and after a seek. Only the counts of samples are compared: for some damaged frames
// libmpg123 gives samples made of uninitialised memory (its own mpg123 program does the same under
// valgrind), so two decodes of the same bytes may differ in what they hold.
#include "Codec.h"
#include "FuzzAudio.h"
#include "FuzzSupport.h"
#include "PlayFile.h"

#include <QFile>

namespace {
constexpr std::size_t Limit = 1 << 20;

// What the reader gives from offset on, read as the layer reads it.
QByteArray ReadFrom(PlayFileReader& reader, std::uint64_t offset) {
    QByteArray bytes;
    char chunk[1024];
    reader.Seek(offset);
    for (std::uint32_t got; (got = reader.Read(chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, got);
    return bytes;
}
} // namespace

// The input: key length (up to 16), key bytes, rotation kind, time and count, the frame to seek to
// (two bytes, little-endian, times four), then the plain file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StartLayerOnce();
    const std::size_t keyLength = size > 0 ? data[0] % 17u : 0;
    const std::size_t header = 1 + keyLength + 5;
    if (size < header)
        return 0;
    TAlgorithm settings;
    settings.Key.assign(data + 1, data + 1 + keyLength);
    const std::uint8_t* rest = data + 1 + keyLength;
    settings.RotateKind = rest[0] % 3;
    settings.RotateTime = rest[1] % 2;
    settings.RotateCount = rest[2] % 8;
    const std::uint64_t seekFrame = 4u * (rest[3] | (rest[4] << 8));
    QByteArray plain(reinterpret_cast<const char*>(data + header), static_cast<qsizetype>(size - header));

    const QString plainPath = ScratchPath(QStringLiteral("plain.mp3"));
    const QString scrambledPath = ScratchPath(QStringLiteral("scrambled.smp"));
    WriteFile(plainPath, plain);
    QByteArray scrambled = plain;
    std::int32_t position = 0;
    TransformBuffer(settings, reinterpret_cast<std::uint8_t*>(scrambled.data()),
                    static_cast<std::size_t>(scrambled.size()), position, true);
    WriteFile(scrambledPath, scrambled);
    SetAlgorithm(settings);

    PlayFileReader reader(scrambledPath);
    FUZZ_CHECK(ReadFrom(reader, 0) == plain);
    const auto offset = static_cast<qsizetype>(seekFrame % static_cast<std::uint64_t>(plain.size() + 1));
    FUZZ_CHECK(ReadFrom(reader, static_cast<std::uint64_t>(offset)) == plain.mid(offset));

    const HSTREAM reference =
        BASS_StreamCreateFile(false, QFile::encodeName(plainPath).constData(), 0, 0, BASS_STREAM_DECODE);
    const PlayFileStream unscrambled(scrambledPath, BASS_STREAM_DECODE);
    FUZZ_CHECK((reference != 0) == (unscrambled.Handle() != 0));
    if (reference == 0)
        return 0;
    FUZZ_CHECK(Decode(unscrambled.Handle(), Limit).size() == Decode(reference, Limit).size());

    const bool referenceSeeks = BASS_ChannelSetPosition(reference, seekFrame * 4, BASS_POS_BYTE);
    FUZZ_CHECK(BASS_ChannelSetPosition(unscrambled.Handle(), seekFrame * 4, BASS_POS_BYTE) == referenceSeeks);
    if (referenceSeeks)
        FUZZ_CHECK(Decode(unscrambled.Handle(), 16384).size() == Decode(reference, 16384).size());
    FUZZ_CHECK(BASS_StreamFree(reference));
    return 0;
}
