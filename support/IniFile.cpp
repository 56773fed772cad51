// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include "AppError.h"
#include "AsciiCase.h"
#include "FileErrors.h"
#include "PathBytes.h"
#include "ReplacementFile.h"
#include "SmallFile.h"
#include "StrToInt.h"

#include <QByteArrayView>
#include <cerrno>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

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

// Names compare without regard to case, for the letters a to z only.
bool SameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpperCaseAZ(a[i]) != UpperCaseAZ(b[i]))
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

[[noreturn]] void ThrowWriteError(const QString& fileName, int error) {
    throw AppError(QStringLiteral("Unable to write to %1. %2").arg(PathForDisplay(fileName), FileErrorCause(error)),
                   FileErrorEntry(Text::UNABLE_TO_WRITE, fileName, error));
}

// A value or a name holding a line end would become lines of its own (a new key or section).
bool HoldsLineBreak(const QByteArray& text) {
    return text.contains('\r') || text.contains('\n');
}

// The content with one value set: replaced in place, or the key appended at the end of its section
// (a new section at the end of the file).
void SetValue(QByteArray& content, const IniFile::Entry& entry) {
    const auto lines = SplitLines(content);
    const Location location = Find(content, lines, entry.section, entry.key);
    if (location.key) {
        // Keep the line up to its '=' (the key as spelled there) and replace the rest.
        const Line& line = lines[*location.key];
        const qsizetype valueStart = content.indexOf('=', line.begin) + 1;
        content.replace(valueStart, line.next - valueStart, QByteArray(entry.value + LineEnd));
    } else if (location.section) {
        const Line& last = lines[location.lastInSection];
        const QByteArray lineEnd = last.next == last.end ? QByteArray(LineEnd) : QByteArray();
        content.insert(last.next, QByteArray(lineEnd + entry.key + '=' + entry.value + LineEnd));
    } else {
        if (!content.isEmpty() && !content.endsWith('\n'))
            content += LineEnd;
        content += '[' + entry.section + ']' + LineEnd + entry.key + '=' + entry.value + LineEnd;
    }
}

// The value of a key line as stored: blanks around it and one pair of matching quotes removed.
QByteArray ValueOf(const QByteArray& content, const Line& line) {
    const QByteArrayView text(content.constData() + line.begin, line.end - line.begin);
    QByteArrayView value = Trimmed(text.sliced(text.indexOf('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.toByteArray();
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {
    std::optional<QByteArray> content = ReadSmallFile(m_fileName);
    m_exists = content.has_value();
    m_content = std::move(content).value_or(QByteArray());
}

IniFile::IniFile(QString fileName, QByteArray content)
    : m_fileName(std::move(fileName)), m_content(std::move(content)), m_exists(true) {}

const QByteArray& IniFile::Content() const {
    return m_content;
}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue) const {
    const QByteArray content = Content();
    const auto lines = SplitLines(content);
    const Location location = Find(content, lines, section, key);
    if (!location.key)
        return defaultValue;
    return ValueOf(content, lines[*location.key]).left(MaxValueLength);
}

std::optional<IniFile::StoredValue> IniFile::ReadStoredValue(const QByteArray& section, const QByteArray& key) const {
    const QByteArray content = Content();
    const auto lines = SplitLines(content);
    const Location location = Find(content, lines, section, key);
    if (!location.key)
        return std::nullopt;
    return StoredValue{ValueOf(content, lines[*location.key]), int(*location.key) + 1};
}

int IniFile::ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const {
    QByteArray text = ReadString(section, key, QByteArray());
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    return TryStrToInt(text).value_or(defaultValue);
}

bool IniFile::ValueExists(const QByteArray& section, const QByteArray& key) const {
    const QByteArray content = Content();
    return Find(content, SplitLines(content), section, key).key.has_value();
}

void IniFile::WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    WriteStrings({{section, key, value}});
}

void IniFile::WriteStrings(const std::vector<Entry>& entries) {
    WriteContent(PlanWrite(entries).after);
}

void IniFile::WriteContent(const QByteArray& content, FileAccess access) {
    try {
        ReplacementFile file(m_fileName, access);
        file.Write(content);
        file.Commit();
    } catch (const AppError& error) {
        // Written, but its folder's flush failed, or no system error behind it: said as it is. Any
        // other failure is this file's write error.
        if (error.entry().text == Text::NOT_DURABLE || error.entry().error == 0)
            throw;
        ThrowWriteError(m_fileName, error.entry().error);
    }
    m_content = content;
    m_exists = true;
}

IniFile::Rewrite IniFile::PlanWrite(const std::vector<Entry>& entries) const {
    for (const Entry& entry : entries)
        if (HoldsLineBreak(entry.section) || HoldsLineBreak(entry.key) || HoldsLineBreak(entry.value))
            throw AppError(
                QStringLiteral("Unable to write to %1: the value of %2 holds a line break")
                    .arg(PathForDisplay(m_fileName), PathFromBytes(QByteArray(entry.section + '/' + entry.key))));
    if (m_exists && ::access(PathToBytes(m_fileName).constData(), W_OK) != 0 && errno != ENOENT)
        ThrowWriteError(m_fileName, errno);
    Rewrite rewrite{m_content, m_content};
    for (const Entry& entry : entries)
        SetValue(rewrite.after, entry);
    return rewrite;
}

void IniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int value) {
    WriteString(section, key, QByteArray::number(value));
}
