// SPDX-License-Identifier: GPL-3.0-or-later
// Language files: any file reads into texts of at most 2047 characters, or is refused leaving the
// defaults; texts that a language file can hold (no backslash, no blanks at either end, short
// enough) are saved and read back unchanged.
#include "AppError.h"
#include "FuzzSupport.h"
#include "Language.h"

#include <cstdio>
#include <fuzzer/FuzzedDataProvider.h>

namespace {
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QString StorableText(QString text) {
    text.remove(u'\\');
    while (!text.isEmpty() && IsBlank(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    // Escaping may double a character and UTF-8 takes up to three bytes per character.
    return text.left(2047 / 6);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString path = ScratchPath(QStringLiteral("fuzz.lan"));

    if (input.ConsumeBool()) {
        WriteFile(path, QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()));
        TLanguage read;
        try {
            ReadLanguageFile(path, read);
        } catch (const AppError&) {
            TLanguage defaults;
            GetDefaultLanguage(defaults);
            FUZZ_CHECK(read.Texts == defaults.Texts);
            return 0;
        }
        for (const QString& text : read.Texts)
            FUZZ_CHECK(text.size() <= 2047);
        return 0;
    }

    TLanguage saved;
    for (QString& text : saved.Texts)
        text = StorableText(QString::fromStdString(input.ConsumeRandomLengthString(256)));
    WriteFile(path, QByteArray());
    SaveLanguage(path, saved);
    TLanguage read;
    ReadLanguageFile(path, read);
    for (int i = 0; i < LanguageEntryCount; ++i)
        if (read.Texts[i] != saved.Texts[i]) {
            std::fprintf(stderr, "entry %d: saved \"%s\", read \"%s\"\n", i, qPrintable(saved.Texts[i]),
                         qPrintable(read.Texts[i]));
            FUZZ_CHECK(read.Texts[i] == saved.Texts[i]);
        }
    return 0;
}
