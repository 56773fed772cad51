// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppError.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The texts of the user interface, in the order of the language table.
enum class Text : int {
    frmTolvane_CAPTION,
    gbSingleFile_CAPTION,
    btnConvertSingle_CAPTION,
    lblSOrigen_CAPTION,
    gbConvertBatch_CAPTION,
    lblBOrigen_CAPTION,
    btnBatchConvert_CAPTION,
    chkNormalizar_CAPTION,
    mnuConfig_CAPTION,
    mnuChangeKey_CAPTION,
    frmKey_CAPTION,
    frmKey_btnOK,
    frmKey_btnCancel,
    frmKey_gbRotate,
    frmKey_gbXORkey,
    frmKey_lblTimes,
    frmKey_lblTime,
    frmKey_rgRotate_disabled,
    frmKey_rgRotate_right,
    frmKey_rgRotate_left,
    frmKey_cboTime_beforeXOR,
    frmKey_cboTime_afterXOR,
    frmKey_SaveToFile,
    frmKey_LoadFromFile,
    mnuChangelanguage_CAPTION,
    FILE_NOT_FOUND,
    SOURCE_DIR_NOT_FOUND,
    CONVERTION_TYPE_NOT_SELECTED,
    REPLACE_FILES_WARNING,
    FILES_OF_TYPE_NOT_FOUND,
    CONVERTING_FILES,
    PLEASE_WAIT,
    CONVERTION_CANCELLED,
    CONVERSION_ENDED,
    SELECTED_FILE_DONT_EXISTS,
    CONVERT,
    CONVERT_TO,
    CONVERTING_FILE,
    OVERWRITE_PROMPT,
    COULD_NOT_CREATE_STREAM,
    COULD_NOT_PLAY_FILE,
    NORMALIZE_BEFORE,
    NORMALIZE_AFTER,
    ENCRYPT,
    DECRYPT,
    // Tooltips and accessible names of the controls that show only a picture.
    HINT_PLAY,
    HINT_STOP,
    HINT_BROWSE_FILE,
    HINT_BROWSE_DIRECTORY,
    HINT_SAVE_KEY,
    HINT_LOAD_KEY,
    // Warnings after a conversion whose MP3 side does not look like MP3.
    NOT_MP3_RESULT,
    NOT_MP3_SOURCE,
    NOT_MP3_RESULTS,
    NOT_MP3_SOURCES,
    // A mount point where a view whose program ended is still mounted.
    VIEW_LEFT_MOUNTED,
    // The key in force: where a replaced key is kept, no conversion without a key, key file errors.
    KEPT_KEYS,
    KEY_NOT_LOADED,
    KEY_TOO_LONG,
    KEY_FILE_LINE,
    // A language file that cannot be used.
    LANGUAGE_FILE_UNUSABLE,
    LANGUAGE_FILE_NO_TEXTS,
    // Messages of the command line and of the system's own errors as the command line shows them.
    CLI_MISSING_COMMAND,
    CLI_UNKNOWN_COMMAND,
    CLI_UNKNOWN_OPTION,
    CLI_UNKNOWN_LEADING_OPTION,
    CLI_OPTION_TAKES_NO_VALUE,
    CLI_OPTION_NEEDS_VALUE,
    CLI_MISSING_OPERAND,
    CLI_EXTRA_OPERAND,
    CLI_INVALID_TARGET,
    CLI_INVALID_DEVICE,
    CLI_SKIPPED_NOT_REGULAR,
    CLI_DESTINATIONS_EXIST,
    CLI_AND_MORE,
    CLI_LOOKS_LIKE_MP3,
    CLI_DOES_NOT_LOOK_LIKE_MP3,
    CLI_CANNOT_TELL_MP3,
    CLI_NO_KEY_FITS,
    CLI_KEYS_FIT,
    CLI_KEYS_CANNOT_TELL,
    CLI_NOT_WRITTEN_STRICT,
    CLI_NOT_MP3_COUNT,
    CLI_NOT_MP3_NOT_WRITTEN_COUNT,
    CLI_MOUNT_UNSCRAMBLED,
    CLI_MOUNT_SCRAMBLED,
    CLI_NOT_LEVELLED,
    CLI_WRONG_KEY,
    CLI_STDOUT_FAILED,
    CLI_REKEY_NOT_FITTING,
    CLI_REKEY_SUMMARY,
    CLI_NO_KEPT_KEY,
    CANNOT_OPEN_FILE,
    CANNOT_CREATE_FILE,
    CANNOT_READ_FILE,
    CANNOT_WRITE_FILE,
    NOT_A_REGULAR_FILE,
    UNABLE_TO_WRITE,
    NOT_AN_INTEGER,
    CANNOT_CREATE_FOLDER,
    CANNOT_WRITE_FOLDER,
    FILE_TOO_LARGE,
    SHARED_DESTINATION,
    KEY_VALUE_MISSING,
    CANNOT_OPEN_FOLDER,
    CANNOT_MOUNT,
    MOUNT_POINT_NOT_EMPTY,
    MOUNT_POINT_INSIDE,
    FUSE_UNAVAILABLE,
    CANNOT_UNMOUNT,
    GAIN_READ_ONLY,
    GAIN_NO_PROGRAM_FOR_TYPE,
    GAIN_PROGRAM_MISSING,
    GAIN_NOT_STARTED,
    GAIN_ENDED_ABNORMALLY,
    GAIN_EXIT_STATUS,
    GAIN_ARGUMENT,
    GAIN_DAMAGED,
    GAIN_HARD_LINKS,
    // The audio layer's error descriptions, for the command line.
    AUDIO_ERROR_UNKNOWN,
    AUDIO_ERROR_0,
    AUDIO_ERROR_1,
    AUDIO_ERROR_2,
    AUDIO_ERROR_3,
    AUDIO_ERROR_4,
    AUDIO_ERROR_5,
    AUDIO_ERROR_6,
    AUDIO_ERROR_7,
    AUDIO_ERROR_8,
    AUDIO_ERROR_9,
    AUDIO_ERROR_14,
    AUDIO_ERROR_18,
    AUDIO_ERROR_19,
    AUDIO_ERROR_20,
    AUDIO_ERROR_21,
    AUDIO_ERROR_22,
    AUDIO_ERROR_23,
    AUDIO_ERROR_24,
    AUDIO_ERROR_25,
    AUDIO_ERROR_27,
    AUDIO_ERROR_29,
    AUDIO_ERROR_31,
    AUDIO_ERROR_32,
    AUDIO_ERROR_33,
    AUDIO_ERROR_34,
    AUDIO_ERROR_37,
    AUDIO_ERROR_38,
    AUDIO_ERROR_39,
    AUDIO_ERROR_40,
    AUDIO_ERROR_41,
    AUDIO_ERROR_42,
    AUDIO_ERROR_43,
    AUDIO_ERROR_44,
    AUDIO_ERROR_45,
    AUDIO_ERROR_46,
    // The progress of levelling the files of a conversion; a wrong number of gain programs at once.
    LEVELLING_FILES,
    BAD_JOBS,
    // The progress window's cancel button; the file dialogs' filters and the language chooser's title.
    PROGRESS_CANCEL,
    FILTER_SUPPORTED_FILES,
    FILTER_MP3_FILES,
    FILTER_SMP_FILES,
    FILTER_LANGUAGE_FILES,
    CHOOSE_LANGUAGE,
    // The questions before a batch: how many targets it replaces; the sources that levelling rewrites.
    REPLACE_FILES_COUNT,
    LEVELLING_REWRITES_SOURCES,
    // The command line's pointer to its help after wrong usage.
    CLI_TRY_HELP,
    // The system's descriptions of the common error numbers.
    SYSTEM_ENOENT,
    SYSTEM_EACCES,
    SYSTEM_EPERM,
    SYSTEM_ENOSPC,
    SYSTEM_EROFS,
    SYSTEM_EEXIST,
    SYSTEM_EISDIR,
    SYSTEM_ENOTDIR,
    SYSTEM_EBUSY,
    SYSTEM_EIO,
    SYSTEM_EMLINK,
    SYSTEM_ENAMETOOLONG,
    // A file put in place whose folder could not be flushed; a folder of kept keys that is not private.
    NOT_DURABLE,
    KEYS_FOLDER_NOT_PRIVATE,
    // Keys that the dialog refuses or asks about, a key that changes nothing, a kept key that fits.
    KEY_ITEM_TOO_LARGE,
    KEY_CHANGES_NOTHING_PROMPT,
    KEY_CHANGES_NOTHING,
    KEY_FITS,
    CLI_USE_KEY,
    // A folder given where one file is converted; no sound output at all.
    CLI_IS_A_FOLDER,
    NO_AUDIO_OUTPUT,
    // Keeping a converted copy of a tree up to date.
    SYNC_KEY_CHANGED,
    SYNC_PROGRESS,
    CLI_SYNC_WOULD_MAKE,
    CLI_SYNC_WOULD_DELETE,
    CLI_SYNC_SUMMARY,
    CLI_SYNC_PLAN_SUMMARY,
};
inline constexpr int LanguageEntryCount = static_cast<int>(Text::CLI_SYNC_PLAN_SUMMARY) + 1;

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

// The entry of a key in the section MESSAGES; none when the table has no such key.
std::optional<Text> MessageEntry(const char* key);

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
