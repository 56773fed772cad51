// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "FileErrors.h"
#include "IniFile.h"
#include "Language.h"
#include "MzkStrings.h"
#include "PathBytes.h"
#include "SmallFile.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cerrno>
#include <optional>

namespace {

constexpr qsizetype MaxValueLength = IniFile::MaxValueLength;

// The order in which a language file holds the entries: the window's sections with the language
// menu item after the key menu item, then the key dialog, the messages, the captions and the hints,
// then the entries added since (each key goes to the end of its section).
constexpr std::array<Text, LanguageEntryCount> FileOrder = [] {
    std::array<Text, LanguageEntryCount> order{};
    int next = 0;
    const auto add = [&](Text first, Text last) {
        for (int i = static_cast<int>(first); i <= static_cast<int>(last); ++i)
            order[next++] = static_cast<Text>(i);
    };
    add(Text::frmTolvane_CAPTION, Text::mnuChangeKey_CAPTION);
    add(Text::mnuChangelanguage_CAPTION, Text::mnuChangelanguage_CAPTION);
    add(Text::frmKey_CAPTION, Text::frmKey_LoadFromFile);
    add(Text::FILE_NOT_FOUND, Text::HINT_LOAD_KEY);
    add(Text::NOT_MP3_RESULT, static_cast<Text>(LanguageEntryCount - 1));
    return order;
}();

// Windows-1252 where every character of the text has a byte there, else UTF-8. Windows-1252 bytes
// that are also valid UTF-8 of another text would read back as that text: such a text is UTF-8 too.
QByteArray EncodeText(const QString& text) {
    QStringEncoder windows1252("windows-1252");
    QByteArray bytes = windows1252(text);
    QByteArray utf8 = text.toUtf8();
    return windows1252.hasError() || (bytes != utf8 && QByteArrayView(bytes).isValidUtf8()) ? utf8 : bytes;
}

// The length of an unfinished UTF-8 character at the end of the bytes, 0 when there is none.
qsizetype UnfinishedUtf8Tail(const QByteArray& bytes) {
    for (qsizetype n = 1; n <= 3 && n <= bytes.size(); ++n) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - n]);
        if ((byte & 0xC0) != 0x80) {
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > n ? n : 0;
        }
    }
    return 0;
}

// UTF-8 when the bytes are valid UTF-8, else Windows-1252. A value cut at its length limit may end
// inside a UTF-8 character: when the rest holds UTF-8 characters, that unfinished one is dropped
// (a plain text ending in one Windows-1252 letter stays Windows-1252).
QString DecodeText(const QByteArray& bytes, bool wasCut) {
    const auto validUtf8 = [](const QByteArray& candidate) -> std::optional<QString> {
        // A byte-order mark at the start of a value is a character of the text, not a mark.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8(candidate);
        return utf8.hasError() ? std::nullopt : std::optional(text);
    };
    if (auto text = validUtf8(bytes))
        return *text;
    if (const qsizetype tail = wasCut ? UnfinishedUtf8Tail(bytes) : 0) {
        auto text = validUtf8(bytes.chopped(tail));
        if (text && text->size() < bytes.size() - tail)
            return *text;
    }
    QStringDecoder windows1252("windows-1252");
    return windows1252(bytes);
}

} // namespace

void SaveLanguage(const QString& fileName, const TLanguage& language) {
    std::vector<IniFile::Entry> entries;
    for (const Text entry : FileOrder) {
        const LanguageKey key = KeyOf(entry);
        entries.push_back({key.Section, key.Key, Escape(EncodeText(language[entry]))});
    }
    // One rewrite: the file holds the whole language or, when the write fails, what it held before.
    IniFile(fileName).WriteStrings(entries);
}

void ReadLanguageFile(const QString& fileName, TLanguage& language) {
    GetDefaultLanguage(language);
    const auto unusable = [&fileName](const QString& reason) {
        return AppError(FormatText(MessageText(Text::LANGUAGE_FILE_UNUSABLE), {PathForDisplay(fileName), reason}));
    };
    SmallFileContent content = TryReadSmallFile(fileName);
    if (!content.bytes && content.error == ENOENT)
        return;
    if (!content.bytes)
        throw unusable(content.error > 0
                           ? SystemReason(content.error)
                           : MessageOf(FileErrorCause(content.error), FileErrorEntry(std::nullopt, {}, content.error)));
    const IniFile file(fileName, std::move(*content.bytes));
    bool holdsTexts = false;
    for (const Text entry : FileOrder) {
        const LanguageKey key = KeyOf(entry);
        holdsTexts = holdsTexts || file.ValueExists(key.Section, key.Key);
        const QByteArray stored = file.ReadString(key.Section, key.Key, language[entry].toUtf8());
        language[entry] = DecodeText(Unescape(stored), stored.size() == MaxValueLength);
    }
    if (!holdsTexts) {
        GetDefaultLanguage(language);
        throw unusable(MessageText(Text::LANGUAGE_FILE_NO_TEXTS));
    }
}
