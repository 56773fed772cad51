#include "IniFile.h"

#include "AppError.h"
#include "StrToInt.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype MaxValueLength = 2047;
constexpr char LineEnd[] = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView Trimmed(QByteArrayView text) {
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare without regard to case, for the letters a to z only.
bool SameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// One line of the file: its text without the line end, and where the next line starts.
struct Line {
    qsizetype begin;
    qsizetype end;
    qsizetype next;
};

std::vector<Line> SplitLines(const QByteArray& content) {
    std::vector<Line> lines;
    // A UTF-8 byte-order mark (as some editors save language files) is kept but is no part of the first line.
    qsizetype begin = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < content.size()) {
        const qsizetype lf = content.indexOf('\n', begin);
        const qsizetype end = lf < 0 ? content.size() : lf;
        lines.push_back({begin, end, lf < 0 ? end : lf + 1});
        begin = lines.back().next;
    }
    return lines;
}

// The name of a "[section]" line (up to its last ']', or the line end when there is none).
std::optional<QByteArrayView> SectionName(QByteArrayView line) {
    line = Trimmed(line);
    if (line.isEmpty() || line.front() != '[')
        return std::nullopt;
    line = line.sliced(1);
    const qsizetype close = line.lastIndexOf(']');
    return Trimmed(close < 0 ? line : line.first(close));
}

// The key of a "key=value" line; lines without '=' hold no key.
std::optional<QByteArrayView> EntryKey(QByteArrayView line) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return Trimmed(line.first(equals));
}

// Where a key lies in the file: the line of its first matching section, the line of the key in
// it, and the last non-blank line of that section (after which a new key goes).
struct Location {
    std::optional<std::size_t> section;
    std::optional<std::size_t> key;
    std::size_t lastInSection = 0;
};

Location Find(const QByteArray& content, const std::vector<Line>& lines, QByteArrayView section, QByteArrayView key) {
    Location location;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QByteArrayView line(content.constData() + lines[i].begin, lines[i].end - lines[i].begin);
        if (const auto name = SectionName(line)) {
            if (location.section)
                break;
            if (SameName(*name, section)) {
                location.section = i;
                location.lastInSection = i;
            }
            continue;
        }
        if (!location.section)
            continue;
        if (!Trimmed(line).isEmpty())
            location.lastInSection = i;
        const auto entryKey = EntryKey(line);
        if (entryKey && SameName(*entryKey, key)) {
            location.key = i;
            break;
        }
    }
    return location;
}

// The whole file; a missing file is empty. nullopt when the file exists but cannot be read.
std::optional<QByteArray> ReadContent(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        return QByteArray();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The value of a key line as the profile functions return it.
QByteArray ValueOf(const QByteArray& content, const Line& line) {
    const QByteArrayView text(content.constData() + line.begin, line.end - line.begin);
    QByteArrayView value = Trimmed(text.sliced(text.indexOf('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.first(std::min(value.size(), MaxValueLength)).toByteArray();
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue) const {
    const QByteArray content = ReadContent(m_fileName).value_or(QByteArray());
    const auto lines = SplitLines(content);
    const Location location = Find(content, lines, section, key);
    return location.key ? ValueOf(content, lines[*location.key]) : defaultValue;
}

int IniFile::ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const {
    QByteArray text = ReadString(section, key, QByteArray());
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    return TryStrToInt(text).value_or(defaultValue);
}

bool IniFile::ValueExists(const QByteArray& section, const QByteArray& key) const {
    const QByteArray content = ReadContent(m_fileName).value_or(QByteArray());
    return Find(content, SplitLines(content), section, key).key.has_value();
}

void IniFile::WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    const auto writeError = [this] { return AppError(QStringLiteral("Unable to write to %1").arg(m_fileName)); };
    const QFileInfo info(m_fileName);
    std::optional<QByteArray> existing = ReadContent(m_fileName);
    if (!existing || (info.exists() && !info.isWritable()))
        throw writeError();
    QByteArray content = std::move(*existing);
    const auto lines = SplitLines(content);
    const Location location = Find(content, lines, section, key);

    if (location.key) {
        // Keep the line up to its '=' (the key as spelled there) and replace the rest.
        const Line& line = lines[*location.key];
        const qsizetype valueStart = content.indexOf('=', line.begin) + 1;
        content.replace(valueStart, line.next - valueStart, QByteArray(value + LineEnd));
    } else if (location.section) {
        const Line& last = lines[location.lastInSection];
        const QByteArray lineEnd = last.next == last.end ? QByteArray(LineEnd) : QByteArray();
        content.insert(last.next, QByteArray(lineEnd + key + '=' + value + LineEnd));
    } else {
        if (!content.isEmpty() && !content.endsWith('\n'))
            content += LineEnd;
        content += '[' + section + ']' + LineEnd + key + '=' + value + LineEnd;
    }

    // A new file renamed over the old one: a failed write leaves the old content intact.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw writeError();
}

void IniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int value) {
    WriteString(section, key, QByteArray::number(value));
}
