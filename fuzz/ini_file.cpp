// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader over any file: a key exists exactly when reading it does not give the default,
// values are at most 2047 bytes; writing a value reads back as written and leaves every other
// key's value as it was.
#include "FuzzSupport.h"
#include "IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {
// Names from a small alphabet, capitals included, so that different spellings of one name meet.
QByteArray Name(FuzzedDataProvider& input) {
    static constexpr char Alphabet[] = "aAbB_1.";
    QByteArray name;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 3);
    for (std::size_t i = 0; i < length; ++i)
        name += Alphabet[input.ConsumeIntegralInRange<std::size_t>(0, sizeof Alphabet - 2)];
    return name;
}

bool SameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A value that reads back as written: one line, no blanks around it, no quotes around it.
QByteArray StorableValue(QByteArray value) {
    value = value.left(2047).replace('\n', ' ').replace('\r', ' ');
    for (bool changed = true; changed;) {
        changed = false;
        while (!value.isEmpty() && (IsBlank(value.front()) || IsBlank(value.back()))) {
            value = IsBlank(value.front()) ? value.sliced(1) : value.chopped(1);
            changed = true;
        }
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value.chop(1);
            changed = true;
        }
    }
    return value;
}

struct Pair {
    QByteArray section;
    QByteArray key;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Pair written{Name(input), Name(input)};
    const Pair other{Name(input), Name(input)};
    const QByteArray value = StorableValue(QByteArray::fromStdString(input.ConsumeRandomLengthString(4096)));
    const std::string content = input.ConsumeRemainingBytesAsString();

    const QString path = ScratchPath(QStringLiteral("fuzz.ini"));
    WriteFile(path, QByteArray::fromStdString(content));
    IniFile file(path);
    // Longer than any value read, so never mistaken for one.
    const QByteArray missing(2048, 'm');
    const auto read = [&](const Pair& pair) { return file.ReadString(pair.section, pair.key, missing); };

    for (const Pair& pair : {written, other}) {
        const QByteArray found = read(pair);
        FUZZ_CHECK(file.ValueExists(pair.section, pair.key) == (found != missing));
        FUZZ_CHECK(found == missing || found.size() <= 2047);
    }

    const QByteArray before = read(other);
    file.WriteString(written.section, written.key, value);
    FUZZ_CHECK(read(written) == value);
    FUZZ_CHECK(file.ValueExists(written.section, written.key));
    const bool same = SameName(written.section, other.section) && SameName(written.key, other.key);
    FUZZ_CHECK(read(other) == (same ? value : before));
    return 0;
}
