// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyFile.h"

#include "AppError.h"
#include "Codec.h"
#include "FileErrors.h"
#include "IniFile.h"
#include "Language.h"
#include "MzkStrings.h"
#include "PathBytes.h"
#include "ProgramFolder.h"
#include "ReplacementFile.h"
#include "SmallFile.h"
#include "StrToInt.h"
#include "UniqueFd.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {
const QByteArray RotateSection = QByteArrayLiteral("ROTATE");
const QByteArray XorSection = QByteArrayLiteral("XOR");
const QByteArray KeyName = QByteArrayLiteral("KEY");

// Blanks and control characters separate items; a NUL byte ends the text.
bool IsBlank(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// A quoted item from its opening quote: up to the matching quote or the end of the text, two
// quotes in a row standing for one. Leaves `at` behind the closing quote.
QByteArray QuotedItem(const QByteArray& text, qsizetype& at) {
    QByteArray item;
    for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
            item += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
            item += '"';
            ++at;
        } else {
            ++at;
            break;
        }
    }
    return item;
}

// A plain item: up to the next comma or the next character with a code of 32 or less.
QByteArray PlainItem(const QByteArray& text, qsizetype& at) {
    const qsizetype start = at;
    while (at < text.size() && text[at] != ',' && static_cast<unsigned char>(text[at]) > 32)
        ++at;
    return text.mid(start, at - start);
}

void SkipBlanks(const QByteArray& text, qsizetype& at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
}

// What a key file lacks: with UseDefault the default is taken; with Refuse it is an error naming the
// file and the value.
enum class MissingValue { UseDefault, Refuse };

void CheckPresent(const IniFile& file, const QByteArray& section, const QByteArray& key, MissingValue missing) {
    if (missing == MissingValue::UseDefault || file.ValueExists(section, key))
        return;
    throw AppError(
        QStringLiteral("The key file \"%1\" has no value %2 in its section [%3].")
            .arg(PathForDisplay(file.FileName()), QString::fromLatin1(key), QString::fromLatin1(section)),
        {Text::KEY_VALUE_MISSING, file.FileName(), {QString::fromLatin1(key), QString::fromLatin1(section)}});
}

// KIND, TIME and COUNT: a value that does not convert counts as 0; the low 8 bits are kept.
std::uint8_t ReadRotateValue(const IniFile& file, const char* name, MissingValue missing) {
    const QByteArray key(name);
    CheckPresent(file, RotateSection, key, missing);
    return static_cast<std::uint8_t>(file.ReadInteger(RotateSection, key, 0));
}

// The values of a key file with their defaults, in the order a first start writes them.
std::vector<IniFile::Entry> DefaultValues() {
    return {{RotateSection, "KIND", "0"},
            {RotateSection, "TIME", "0"},
            {RotateSection, "COUNT", "0"},
            {XorSection, KeyName, Escape(QByteArray(DefaultKeyText))}};
}

// The key bytes of the stored key text (the default text when there is none); an item that is not
// a number names the file and the line.
std::vector<std::uint8_t> ReadKeyBytes(const IniFile& file, const QByteArray& defaultText) {
    const std::optional<IniFile::StoredValue> stored = file.ReadStoredValue(XorSection, KeyName);
    if (stored)
        CheckKeyTextLength(file.FileName(), stored->text);
    // The key is stored escaped, so that a key with quoted items reads back as it was saved.
    const QByteArray keyText = Unescape(stored ? stored->text : defaultText);
    std::vector<std::uint8_t> key;
    for (const QByteArray& item : SplitKeyText(keyText)) {
        try {
            key.push_back(static_cast<std::uint8_t>(StrToInt(item)));
        } catch (const AppError& error) {
            if (!stored)
                throw;
            throw AppError(
                FormatText(MessageText(Text::KEY_FILE_LINE),
                           {PathForDisplay(file.FileName()), QString::number(stored->line), MessageOf(error)}));
        }
    }
    return key;
}

// The settings of a key file, built apart from the published ones; each missing value is handled
// as missing says, one at a time, in the order of the file.
TAlgorithm ReadKeyFile(const IniFile& file, MissingValue missing) {
    TAlgorithm settings;
    settings.RotateKind = ReadRotateValue(file, "KIND", missing);
    settings.RotateTime = ReadRotateValue(file, "TIME", missing);
    settings.RotateCount = ReadRotateValue(file, "COUNT", missing);

    CheckPresent(file, XorSection, KeyName, missing);
    settings.Key = ReadKeyBytes(file, Escape(QByteArray(DefaultKeyText)));
    return settings;
}

// Whether a content of a key file can be loaded.
bool Loads(const QString& keyFile, const QByteArray& content) {
    try {
        ReadKeyFile(IniFile(keyFile, content), MissingValue::UseDefault);
        return true;
    } catch (const AppError&) {
        return false;
    }
}

// Whether a content of a key file is worth keeping before it is replaced by another: it loads, and
// the other holds other settings (or cannot be loaded).
bool WorthKeeping(const QString& keyFile, const QByteArray& before, const QByteArray& after) {
    if (!Loads(keyFile, before))
        return false;
    try {
        return ReadKeyFile(IniFile(keyFile, before), MissingValue::UseDefault) !=
               ReadKeyFile(IniFile(keyFile, after), MissingValue::UseDefault);
    } catch (const AppError&) {
        return true;
    }
}

bool IsKeyInForce(const QString& keyFile) {
    struct stat file {};
    struct stat inForce {};
    if (::stat(PathToBytes(keyFile).constData(), &file) == 0 &&
        ::stat(PathToBytes(KeyFilePath()).constData(), &inForce) == 0)
        return file.st_dev == inForce.st_dev && file.st_ino == inForce.st_ino;
    return AbsolutePath(keyFile) == AbsolutePath(KeyFilePath());
}

// A kept key's file name, spelled here alone: "HexKey-YYYYMMDD-HHMMSS.key" by the local time of the
// replacement, with "-N" before ".key" for the N-th key kept in the same second (N from 2).
const QString KeptKeyPrefix = QStringLiteral("HexKey-");
const QString KeptKeyStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString KeptKeySuffix = QStringLiteral(".key");

QString KeptKeyName(const QDateTime& moment, int copy) {
    return KeptKeyPrefix + moment.toString(KeptKeyStampFormat) + (copy > 1 ? u'-' + QString::number(copy) : QString()) +
           KeptKeySuffix;
}

// The pattern of KeptKeyName: the stamp has a digit wherever its format has a field letter.
QRegularExpression KeptKeyNamePattern() {
    QString stamp;
    for (const QChar c : KeptKeyStampFormat)
        stamp += c.isLetter() ? QStringLiteral("\\d") : QRegularExpression::escape(QString(c));
    return QRegularExpression(u'^' + QRegularExpression::escape(KeptKeyPrefix) + u'(' + stamp +
                              QStringLiteral(")(?:-(\\d+))?") + QRegularExpression::escape(KeptKeySuffix) + u'$');
}

// The moment and the copy number (1 for the first) that a kept key's file name holds; none for
// another name.
std::optional<std::pair<QDateTime, int>> ReadKeptKeyName(const QString& fileName) {
    static const QRegularExpression name = KeptKeyNamePattern();
    const QRegularExpressionMatch match = name.match(fileName);
    const QDateTime moment =
        match.hasMatch() ? QDateTime::fromString(match.captured(1), KeptKeyStampFormat) : QDateTime();
    if (!moment.isValid())
        return std::nullopt;
    return std::pair(moment, match.captured(2).isEmpty() ? 1 : match.captured(2).toInt());
}

// The folder of kept keys, made when missing; one that belongs to another user or that others may
// write to is refused: what is kept there could be read or replaced by them.
QString PrivateKeptKeysFolder() {
    const QString folder = KeptKeysFolder();
    const QString withoutSlash = folder.chopped(1);
    CreatePrivateFolder(withoutSlash);
    struct stat info {};
    if (::lstat(PathToBytes(withoutSlash).constData(), &info) != 0)
        ThrowFileError(FileError::Create, withoutSlash, errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw AppError(QStringLiteral("The folder \"%1\" is not private to you (another owner, or others may write "
                                      "to it); no key is kept there and the key was not changed.")
                           .arg(PathForDisplay(withoutSlash)),
                       {Text::KEYS_FOLDER_NOT_PRIVATE, withoutSlash, {}});
    return folder;
}

// Writes the content to a new file in the folder of kept keys, named by the moment; returns its path.
QString KeepKey(const QByteArray& content, const QDateTime& moment) {
    const QString folder = PrivateKeptKeysFolder();
    for (int copy = 1;; ++copy) {
        const QString path = folder + KeptKeyName(moment, copy);
        if (PathExists(path))
            continue;
        ReplacementFile kept(path, FileAccess::Private);
        kept.Write(content);
        if (kept.CommitNew())
            return path;
    }
}

// Readable and writable by its owner alone: a key file others may read is made so when loaded.
// Where the mode cannot be changed (another owner, a read-only file system) the file is used as it is.
void MakePrivate(const QString& keyFile) {
    const QByteArray path = PathToBytes(keyFile);
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::chmod(path.constData(), info.st_mode & 07700);
}

QByteArray FolderOf(const QString& path) {
    const QByteArray bytes = PathToBytes(AbsolutePath(path));
    return bytes.left(bytes.lastIndexOf('/') + 1);
}
} // namespace

QString KeyFilePath() {
    return UserFolder() + QStringLiteral("HexKey.key");
}

QList<QByteArray> SplitKeyText(const QByteArray& raw) {
    const qsizetype nul = raw.indexOf('\0');
    const QByteArray text = nul < 0 ? raw : raw.left(nul);
    QList<QByteArray> items;
    qsizetype at = 0;
    SkipBlanks(text, at);
    while (at < text.size()) {
        items.append(text[at] == '"' ? QuotedItem(text, at) : PlainItem(text, at));
        SkipBlanks(text, at);
        if (at < text.size() && text[at] == ',') {
            if (at + 1 == text.size())
                items.append(QByteArray());
            ++at;
            SkipBlanks(text, at);
        }
    }
    return items;
}

void LoadAlgorithm() {
    LoadAlgorithm(KeyFilePath());
}

// The file is read once and every value taken from that content. Published only once the whole file
// has been read: a failed load leaves the settings as they were and writes nothing.
void LoadAlgorithm(const QString& keyFile) {
    RemoveLeftovers(FolderOf(keyFile));
    RemoveLeftovers(PathToBytes(KeptKeysFolder()));
    IniFile file(keyFile);
    MakePrivate(keyFile);
    const TAlgorithm settings = ReadKeyFile(file, MissingValue::UseDefault);
    std::vector<IniFile::Entry> missing;
    for (IniFile::Entry& entry : DefaultValues())
        if (!file.ValueExists(entry.section, entry.key))
            missing.push_back(std::move(entry));
    // The missing values are added with their defaults (the settings stay the same: nothing is kept).
    if (!missing.empty())
        file.WriteContent(file.PlanWrite(missing).after, FileAccess::Private);
    SetAlgorithm(settings);
}

TAlgorithm ReadAlgorithm(const QString& keyFile) {
    std::optional<QByteArray> content = ReadSmallFile(keyFile);
    if (!content)
        ThrowFileError(FileError::Open, keyFile, ENOENT);
    return ReadKeyFile(IniFile(keyFile, std::move(*content)), MissingValue::Refuse);
}

void CheckKeyTextLength(const QString& keyFile, const QByteArray& stored) {
    if (stored.size() > IniFile::MaxValueLength)
        throw AppError(FormatText(MessageText(Text::KEY_TOO_LONG),
                                  {PathForDisplay(keyFile), QString::number(IniFile::MaxValueLength)}));
}

void WriteKeyValues(const QString& keyFile, const std::vector<IniFile::Entry>& entries) {
    IniFile file(keyFile);
    const IniFile::Rewrite rewrite = file.PlanWrite(entries);
    std::optional<QString> kept;
    if (!rewrite.before.isEmpty() && IsKeyInForce(keyFile) && WorthKeeping(keyFile, rewrite.before, rewrite.after))
        kept = KeepKey(rewrite.before, QDateTime::currentDateTime());
    // The copy is of a key that is still in force when the write fails: it goes again.
    auto removeCopy = qScopeGuard([&] {
        if (kept)
            ::unlink(PathToBytes(*kept).constData());
    });
    file.WriteContent(rewrite.after, FileAccess::Private);
    removeCopy.dismiss();
}

QString KeptKeysFolder() {
    return UserFolder() + QStringLiteral("keys/");
}

std::vector<KeptKey> KeptKeys() {
    struct Found {
        KeptKey key;
        int copy; // 1 for the first copy of its second, then 2, 3, ...
    };
    std::vector<Found> found;
    for (const QString& fileName : QDir(KeptKeysFolder()).entryList(QDir::Files | QDir::Hidden)) {
        if (const auto read = ReadKeptKeyName(fileName))
            found.push_back({{KeptKeysFolder() + fileName, read->first}, read->second});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.key.replaced != b.key.replaced ? a.key.replaced < b.key.replaced : a.copy < b.copy;
    });
    std::vector<KeptKey> keys;
    for (Found& each : found)
        keys.push_back(std::move(each.key));
    return keys;
}

TAlgorithm ReadKeptKey(const QString& path) {
    return ReadKeyFile(IniFile(path), MissingValue::UseDefault);
}
