// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppError.h"
#include "Text.h"

#include <QString>
#include <QStringList>
#include <array>

// The number of entries of the language table.
inline constexpr int LanguageEntryCount = static_cast<int>(Text::Count);

// One language: every text, copied by value.
struct TLanguage {
    std::array<QString, LanguageEntryCount> Texts;

    const QString& operator[](Text entry) const { return Texts[static_cast<int>(entry)]; }
    QString& operator[](Text entry) { return Texts[static_cast<int>(entry)]; }
    bool operator==(const TLanguage&) const = default;
};

// Section and key of an entry in a language file.
struct LanguageKey {
    const char* Section;
    const char* Key;
};
LanguageKey KeyOf(Text entry);

// The process-wide table read when a text is shown; empty until a language is loaded.
// User-interface thread only.
TLanguage& CurrentLanguage();

// Fills every entry with its Spanish default.
void GetDefaultLanguage(TLanguage& language);

// The text of an entry in CurrentLanguage, or its Spanish default while that is empty (no language
// loaded yet): for error messages, which must never be empty.
QString MessageText(Text entry);

// Writes every entry (escaped, in Windows-1252 where the text fits it) in the file order of the
// language table. Throws AppError "Unable to write to %s" when a value cannot be written.
void SaveLanguage(const QString& fileName, const TLanguage& language);

// Fills the table from a language file: defaults for missing keys, empty for present-but-empty,
// values unescaped and decoded as UTF-8 when valid, else Windows-1252. A missing file gives the defaults.
// A file that cannot be read, or that holds no entry of the table, raises AppError naming the file and
// the reason (LANGUAGE_FILE_UNUSABLE), the table then holding the defaults.
void ReadLanguageFile(const QString& fileName, TLanguage& language);

// Formats a language text with one text argument: "%s" takes it, "%%" is a percent sign. Throws
// AppError when the placeholders do not fit one text argument.
QString FormatText(const QString& format, const QString& argument);
// The same with several text arguments, taken in order by the "%s" placeholders.
QString FormatText(const QString& format, const QStringList& arguments);

// The system's description of an error number in the language in use: the table's entry for the
// common ones, else the C library's text (FileErrorCause, which also describes our own numbers).
QString SystemReason(int error);

// The audio layer's description of one of its error codes in the language in use; the layer's
// "Unknown" for a code it does not have.
QString AudioErrorReason(int code);

// What an error says in the language in use: its language entry (after the name of the file it is
// about) when it has one, else its text.
QString MessageOf(const QString& text, const ErrorEntry& entry);
QString MessageOf(const AppError& error);
