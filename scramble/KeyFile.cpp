#include "KeyFile.h"

#include "AppError.h"
#include "Codec.h"
#include "IniFile.h"
#include "MzkStrings.h"
#include "PathBytes.h"
#include "ProgramFolder.h"
#include "StrToInt.h"
#include "UniqueFd.h"

#include <fcntl.h>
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

// What a key file lacks: with AddDefault the value is written with its default; with Refuse it is
// an error naming the file and the value.
enum class MissingValue { AddDefault, Refuse };

void CheckPresent(IniFile& file, const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue,
                  MissingValue missing) {
    if (file.ValueExists(section, key))
        return;
    if (missing == MissingValue::Refuse)
        throw AppError(
            QStringLiteral("The key file \"%1\" has no value %2 in its section [%3].")
                .arg(PathForDisplay(file.FileName()), QString::fromLatin1(key), QString::fromLatin1(section)));
    file.WriteString(section, key, defaultValue);
}

// KIND, TIME and COUNT: a value that does not convert counts as 0; the low 8 bits are kept.
std::uint8_t ReadRotateValue(IniFile& file, const char* name, MissingValue missing) {
    const QByteArray key(name);
    CheckPresent(file, RotateSection, key, "0", missing);
    return static_cast<std::uint8_t>(file.ReadInteger(RotateSection, key, 0));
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
    // The key is stored escaped, so that a key with quoted items reads back as it was saved.
    const QByteArray keyText = Unescape(file.ReadString(XorSection, KeyName, defaultText));
    for (const QByteArray& item : SplitKeyText(keyText))
        settings.Key.push_back(static_cast<std::uint8_t>(StrToInt(item)));
    return settings;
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
