// SPDX-License-Identifier: GPL-3.0-or-later
// Key files: reading without writing (the --key option) and loading (which first adds the missing
// values) agree; a failed load leaves the settings as they were; settings written back in the key
// file's own form read back the same.
#include "AppError.h"
#include "Codec.h"
#include "FuzzSupport.h"
#include "IniFile.h"
#include "KeyFile.h"
#include "MzkStrings.h"

#include <optional>

namespace {
std::optional<TAlgorithm> TryRead(const QString& path) {
    try {
        return ReadAlgorithm(path);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

bool TryLoad(const QString& path) {
    try {
        LoadAlgorithm(path);
        return true;
    } catch (const AppError&) {
        return false;
    }
}

void WriteSettings(const QString& path, const TAlgorithm& settings) {
    IniFile file(path);
    file.WriteInteger("ROTATE", "KIND", settings.RotateKind);
    file.WriteInteger("ROTATE", "TIME", settings.RotateTime);
    file.WriteInteger("ROTATE", "COUNT", settings.RotateCount);
    QByteArrayList items;
    for (const std::uint8_t byte : settings.Key)
        items << "0x" + QByteArray::number(byte, 16);
    file.WriteString("XOR", "KEY", Escape(items.join(',')));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = ScratchPath(QStringLiteral("HexKey.key"));
    WriteFile(path, content);
    const std::optional<TAlgorithm> read = TryRead(path);

    const TAlgorithm marker{{0xA5}, 7, 7, 7};
    SetAlgorithm(marker);
    if (!TryLoad(path)) {
        FUZZ_CHECK(*Algorithm() == marker);
        FUZZ_CHECK(!read);
        return 0;
    }
    const TAlgorithm loaded = *Algorithm();
    FUZZ_CHECK(!read || *read == loaded);
    // The load added what was missing: the file now holds every value, and reads as loaded.
    const IniFile file(path);
    for (const char* key : {"KIND", "TIME", "COUNT"})
        FUZZ_CHECK(file.ValueExists("ROTATE", key));
    FUZZ_CHECK(file.ValueExists("XOR", "KEY"));
    FUZZ_CHECK(TryRead(path) == loaded);

    WriteFile(path, QByteArray());
    WriteSettings(path, loaded);
    FUZZ_CHECK(TryRead(path) == loaded);
    return 0;
}
