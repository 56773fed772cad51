// SPDX-License-Identifier: GPL-3.0-or-later
// The MP3 check. Genuine streams are the lame files among the MP3 decoder's seeds, each cut short
// anywhere in its audio (a genuine start). Properties: a genuine start is never "not MP3" (a short
// one may be too short to tell), and gets the same verdict once scrambled and unscrambled with its
// key; scrambled with one key and unscrambled with another that differs from it at every key
// position (so every byte comes out changed) it is never MP3; and any stream, genuine or not, gets
// the same verdict fed whole and fed in chunks of any sizes.
#include "Codec.h"
#include "FuzzSupport.h"
#include "Mp3Sniffer.h"

#include <QDir>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes>& Genuine() {
    static std::vector<Bytes> files;
    return files;
}

Mp3Verdict InChunks(const Bytes& stream, FuzzedDataProvider& input) {
    Mp3Sniffer sniffer;
    for (std::size_t offset = 0; offset < stream.size();) {
        const std::size_t size = input.ConsumeIntegralInRange<std::size_t>(1, stream.size() - offset);
        sniffer.Feed({stream.data() + offset, size});
        offset += size;
    }
    return sniffer.Verdict();
}

Bytes Transformed(const TAlgorithm& settings, Bytes bytes, bool scramble) {
    std::int32_t position = 0;
    TransformBuffer(settings, bytes.data(), bytes.size(), position, scramble);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QDir folder(QStringLiteral(TOLVANE_GENUINE_MP3_DIR));
    for (const QString& name : folder.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Bytes genuine(bytes.begin(), bytes.end());
        // The seeds are a few frames long: most are too short to tell, none may be "not MP3".
        if (Mp3Sniffer::Verdict(genuine) != Mp3Verdict::NotMp3)
            Genuine().push_back(std::move(genuine));
    }
    FUZZ_CHECK(Genuine().size() >= 2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Bytes& file = Genuine()[input.ConsumeIntegralInRange<std::size_t>(0, Genuine().size() - 1)];
    // Cut anywhere in the second half of the audio, before the tags at the end.
    const std::size_t last = std::min(file.size(), Mp3Sniffer::TailSize);
    const std::size_t audioEnd =
        file.size() - std::size_t(Mp3Sniffer::TagsAtEnd({file.data() + file.size() - last, last}));
    const Bytes genuine(
        file.begin(), file.begin() + std::ptrdiff_t(input.ConsumeIntegralInRange<std::size_t>(audioEnd / 2, audioEnd)));
    TAlgorithm key;
    key.Key = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(1, 64));
    if (key.Key.empty())
        key.Key.push_back(0);
    key.RotateKind = input.ConsumeIntegralInRange<std::uint8_t>(0, 2);
    key.RotateTime = input.ConsumeIntegralInRange<std::uint8_t>(0, 1);
    key.RotateCount = input.ConsumeIntegralInRange<std::uint8_t>(0, 8);
    TAlgorithm other = key;
    for (std::uint8_t& byte : other.Key)
        byte ^= input.ConsumeIntegralInRange<std::uint8_t>(1, 255);

    const Mp3Verdict verdict = Mp3Sniffer::Verdict(genuine);
    FUZZ_CHECK(verdict != Mp3Verdict::NotMp3);
    const Bytes scrambled = Transformed(key, genuine, true);
    FUZZ_CHECK(Mp3Sniffer::Verdict(Transformed(key, scrambled, false)) == verdict);
    const Bytes wrong = Transformed(other, scrambled, false);
    FUZZ_CHECK(Mp3Sniffer::Verdict(wrong) != Mp3Verdict::Mp3);
    FUZZ_CHECK(InChunks(genuine, input) == verdict);
    FUZZ_CHECK(InChunks(wrong, input) != Mp3Verdict::Mp3);

    // Any stream: the same verdict whole and in chunks.
    const Bytes stream = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 1 << 16));
    FUZZ_CHECK(Mp3Sniffer::Verdict(stream) == InChunks(stream, input));
    return 0;
}
