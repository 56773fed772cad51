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

// What a key file lacks: with AddDefault the value is written with its default; with UseDefault
// the default is taken without writing; with Refuse it is an error naming the file and the value.
enum class MissingValue { AddDefault, UseDefault, Refuse };

void CheckPresent(IniFile& file, const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue,
                  MissingValue missing) {
    if (missing == MissingValue::UseDefault || file.ValueExists(section, key))
        return;
    if (missing == MissingValue::Refuse)
        throw AppError(
            QStringLiteral("The key file \"%1\" has no value %2 in its section [%3].")
                .arg(PathForDisplay(file.FileName()), QString::fromLatin1(key), QString::fromLatin1(section)),
            {"KEY_VALUE_MISSING", file.FileName(), {QString::fromLatin1(key), QString::fromLatin1(section)}});
    WriteKeyValues(file.FileName(), {{section, key, defaultValue}});
}

// KIND, TIME and COUNT: a value that does not convert counts as 0; the low 8 bits are kept.
std::uint8_t ReadRotateValue(IniFile& file, const char* name, MissingValue missing) {
    const QByteArray key(name);
    CheckPresent(file, RotateSection, key, "0", missing);
    return static_cast<std::uint8_t>(file.ReadInteger(RotateSection, key, 0));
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
TAlgorithm ReadKeyFile(IniFile& file, MissingValue missing) {
    TAlgorithm settings;
    settings.RotateKind = ReadRotateValue(file, "KIND", missing);
    settings.RotateTime = ReadRotateValue(file, "TIME", missing);
    settings.RotateCount = ReadRotateValue(file, "COUNT", missing);

    const QByteArray defaultText = Escape(QByteArray(DefaultKeyText));
    CheckPresent(file, XorSection, KeyName, defaultText, missing);
    settings.Key = ReadKeyBytes(file, defaultText);
    return settings;
}

// Whether two contents of a key file hold the same settings; a content that cannot be read as
// settings differs from every other.
bool SameSettings(const QString& keyFile, const QByteArray& before, const QByteArray& after) {
    try {
        IniFile beforeFile(keyFile, before);
        IniFile afterFile(keyFile, after);
        return ReadKeyFile(beforeFile, MissingValue::UseDefault) == ReadKeyFile(afterFile, MissingValue::UseDefault);
    } catch (const AppError&) {
        return false;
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

const QString KeptKeyPrefix = QStringLiteral("HexKey-");
const QString KeptKeyStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

// Writes the content to a new file in the folder of kept keys, named by the moment; returns its path.
QString KeepKey(const QByteArray& content, const QDateTime& moment) {
    const QString folder = KeptKeysFolder();
    QString withoutSlash = folder;
    withoutSlash.chop(1);
    CreatePrivateFolder(withoutSlash);
    const QString stamp = moment.toString(KeptKeyStampFormat);
    for (int copy = 1;; ++copy) {
        const QString path = folder + KeptKeyPrefix + stamp + (copy > 1 ? u'-' + QString::number(copy) : QString()) +
                             QStringLiteral(".key");
        UniqueFd fd(::open(PathToBytes(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!fd && errno == EEXIST)
            continue;
        if (!fd)
            ThrowFileError(FileError::Create, path, errno);
        auto removeCopy = qScopeGuard([&] { ::unlink(PathToBytes(path).constData()); });
        int error = WriteFully(fd.Get(), content.constData(), std::size_t(content.size()));
        if (error == 0 && (::fchmod(fd.Get(), S_IRUSR | S_IWUSR) != 0 || ::fsync(fd.Get()) != 0 || fd.Reset() != 0))
            error = errno;
        if (error != 0)
            ThrowFileError(FileError::Write, path, error);
        removeCopy.dismiss();
        return path;
    }
}
} // namespace

QString KeyFilePath() {
    return UserFolder() + QStringLiteral("HexKey.key");
}

void CreateKeyFileIfMissing(const QString& keyFile) {
    // A failure here is reported by the write that follows, with the system's text.
    const UniqueFd created(
        ::open(PathToBytes(keyFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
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

// Published only once the whole file has been read: a failed load leaves the settings as they were.
void LoadAlgorithm(const QString& keyFile) {
    CreateKeyFileIfMissing(keyFile);
    IniFile file(keyFile);
    SetAlgorithm(ReadKeyFile(file, MissingValue::AddDefault));
}

TAlgorithm ReadAlgorithm(const QString& keyFile) {
    IniFile file(keyFile);
    return ReadKeyFile(file, MissingValue::Refuse);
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
    if (!rewrite.before.isEmpty() && IsKeyInForce(keyFile) && !SameSettings(keyFile, rewrite.before, rewrite.after))
        kept = KeepKey(rewrite.before, QDateTime::currentDateTime());
    // The copy is of a key that is still in force when the write fails: it goes again.
    auto removeCopy = qScopeGuard([&] {
        if (kept)
            ::unlink(PathToBytes(*kept).constData());
    });
    file.WriteContent(rewrite.after);
    removeCopy.dismiss();
}

QString KeptKeysFolder() {
    return UserFolder() + QStringLiteral("keys/");
}

std::vector<KeptKey> KeptKeys() {
    static const QRegularExpression name(QStringLiteral("^HexKey-(\\d{8}-\\d{6})(?:-(\\d+))?\\.key$"));
    struct Found {
        KeptKey key;
        int copy; // 1 for the first copy of its second, then 2, 3, ...
    };
    std::vector<Found> found;
    for (const QString& fileName : QDir(KeptKeysFolder()).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = name.match(fileName);
        const QDateTime replaced =
            match.hasMatch() ? QDateTime::fromString(match.captured(1), KeptKeyStampFormat) : QDateTime();
        if (replaced.isValid())
            found.push_back(
                {{KeptKeysFolder() + fileName, replaced}, match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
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
    IniFile file(path);
    return ReadKeyFile(file, MissingValue::UseDefault);
}
