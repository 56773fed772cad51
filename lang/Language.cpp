// SPDX-License-Identifier: GPL-3.0-or-later
#include "Language.h"

#include "FileErrors.h"

#include <cerrno>
#include <utility>

namespace {

struct Entry {
    LanguageKey key;
    const char16_t* defaultText;
};

// Section, key and Spanish default of every entry, in the order of the table.
constexpr Entry Entries[LanguageEntryCount] = {
#define TOLVANE_TEXT(name, section, key, spanish) {{section, key}, spanish},
#include "TextList.h"
};

} // namespace

LanguageKey KeyOf(Text entry) {
    return Entries[static_cast<int>(entry)].key;
}

QString SystemReason(int error) {
    static constexpr std::pair<int, Text> Reasons[] = {
        {ENOENT, Text::SYSTEM_ENOENT}, {EACCES, Text::SYSTEM_EACCES},   {EPERM, Text::SYSTEM_EPERM},
        {ENOSPC, Text::SYSTEM_ENOSPC}, {EROFS, Text::SYSTEM_EROFS},     {EEXIST, Text::SYSTEM_EEXIST},
        {EISDIR, Text::SYSTEM_EISDIR}, {ENOTDIR, Text::SYSTEM_ENOTDIR}, {EBUSY, Text::SYSTEM_EBUSY},
        {EIO, Text::SYSTEM_EIO},       {EMLINK, Text::SYSTEM_EMLINK},   {ENAMETOOLONG, Text::SYSTEM_ENAMETOOLONG},
    };
    for (const auto& [number, entry] : Reasons)
        if (number == error)
            return MessageText(entry);
    return FileErrorCause(error);
}

QString AudioErrorReason(int code) {
    static constexpr std::pair<int, Text> Reasons[] = {
        {-1, Text::AUDIO_ERROR_UNKNOWN}, {0, Text::AUDIO_ERROR_0},   {1, Text::AUDIO_ERROR_1},
        {2, Text::AUDIO_ERROR_2},        {3, Text::AUDIO_ERROR_3},   {4, Text::AUDIO_ERROR_4},
        {5, Text::AUDIO_ERROR_5},        {6, Text::AUDIO_ERROR_6},   {7, Text::AUDIO_ERROR_7},
        {8, Text::AUDIO_ERROR_8},        {9, Text::AUDIO_ERROR_9},   {14, Text::AUDIO_ERROR_14},
        {18, Text::AUDIO_ERROR_18},      {19, Text::AUDIO_ERROR_19}, {20, Text::AUDIO_ERROR_20},
        {21, Text::AUDIO_ERROR_21},      {22, Text::AUDIO_ERROR_22}, {23, Text::AUDIO_ERROR_23},
        {24, Text::AUDIO_ERROR_24},      {25, Text::AUDIO_ERROR_25}, {27, Text::AUDIO_ERROR_27},
        {29, Text::AUDIO_ERROR_29},      {31, Text::AUDIO_ERROR_31}, {32, Text::AUDIO_ERROR_32},
        {33, Text::AUDIO_ERROR_33},      {34, Text::AUDIO_ERROR_34}, {37, Text::AUDIO_ERROR_37},
        {38, Text::AUDIO_ERROR_38},      {39, Text::AUDIO_ERROR_39}, {40, Text::AUDIO_ERROR_40},
        {41, Text::AUDIO_ERROR_41},      {42, Text::AUDIO_ERROR_42}, {43, Text::AUDIO_ERROR_43},
        {44, Text::AUDIO_ERROR_44},      {45, Text::AUDIO_ERROR_45}, {46, Text::AUDIO_ERROR_46}};
    for (const auto& [number, entry] : Reasons)
        if (number == code)
            return MessageText(entry);
    return QStringLiteral("Unknown");
}

QString MessageOf(const QString& text, const ErrorEntry& entry) {
    if (!entry.text)
        return text;
    QStringList arguments = entry.arguments;
    if (entry.error != 0)
        arguments.append(SystemReason(entry.error));
    const QString message = FormatText(MessageText(*entry.text), arguments);
    return entry.file.isEmpty() ? message : entry.file + QStringLiteral(": ") + message;
}

QString MessageOf(const AppError& error) {
    return MessageOf(error.text(), error.entry());
}

TLanguage& CurrentLanguage() {
    static TLanguage language;
    return language;
}

void GetDefaultLanguage(TLanguage& language) {
    for (int i = 0; i < LanguageEntryCount; ++i)
        language.Texts[i] = QString::fromUtf16(Entries[i].defaultText);
}

QString MessageText(Text entry) {
    const QString& text = CurrentLanguage()[entry];
    return text.isEmpty() ? QString::fromUtf16(Entries[static_cast<int>(entry)].defaultText) : text;
}
