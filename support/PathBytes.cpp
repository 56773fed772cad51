// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathBytes.h"

#include "UniqueDir.h"

#include <QDir>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Converts file names between raw bytes and QStrings without loss. PathFromBytes decodes each
// valid UTF-8 character with Utf8Character and turns every other byte into the lone surrogate
// EscapeBase + byte; PathToBytes undoes this, writing those surrogates back as their byte and
// encoding everything else with AppendUtf8. EscapedByte recognises a kept byte, both for
// PathToBytes and for the "\xNN" form PathForDisplay shows. The stat checks, PathFromQtName and
// AbsolutePath go through the same two conversions, so a name reaching the system keeps its exact
// bytes.
constexpr char16_t EscapeBase = 0xDC00;

// A continuation byte has 10 as its top two bits; for example 0xA9 & 0xC0 = 0x80.
bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 character at bytes[at], 0 when none starts there; code gets its value.
qsizetype Utf8Character(QByteArrayView bytes, qsizetype at, char32_t& code) {
    // Leads 0xC0, 0xC1 and 0xF5 and above start no valid character. Example: E2 82 AC gives length
    // 3 and code 0x2, then 0x82, then 0x20AC; that is at least 0x800, so the result is 3.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    qsizetype length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A character cut off at the end is no character; its lead byte is kept escaped, and the bytes
    // after it are tried again one by one.
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(byte))
            return 0;
        code = (code << 6) | (byte & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not valid UTF-8.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

// Encodes a code point in 1 to 4 bytes. Example: 0xE9 is at least 0x80 and below 0x800, so it
// becomes C3 A9.
void AppendUtf8(QByteArray& bytes, char32_t code) {
    if (code < 0x80) {
        bytes += char(code);
    } else if (code < 0x800) {
        bytes += char(0xC0 | (code >> 6));
        bytes += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes += char(0xE0 | (code >> 12));
        bytes += char(0x80 | ((code >> 6) & 0x3F));
        bytes += char(0x80 | (code & 0x3F));
    } else {
        bytes += char(0xF0 | (code >> 18));
        bytes += char(0x80 | ((code >> 12) & 0x3F));
        bytes += char(0x80 | ((code >> 6) & 0x3F));
        bytes += char(0x80 | (code & 0x3F));
    }
}

// The byte a character keeps, or -1 when it is no kept byte.
int EscapedByte(char16_t unit) {
    // Only U+DC80 to U+DCFF are kept bytes, since a byte below 0x80 is always valid UTF-8.
    // Example: U+DCFF gives 0xFF; U+DC41 gives -1.
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF ? int(unit - EscapeBase) : -1;
}

// An empty path is false without calling stat.
bool StatPath(const QString& path, struct stat& info) {
    return !path.isEmpty() && ::stat(PathToBytes(path).constData(), &info) == 0;
}
} // namespace

QString PathFromBytes(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        // A byte that starts no valid character is kept as a surrogate. Example: 0xFF becomes
        // U+DCFF.
        if (const qsizetype length = Utf8Character(bytes, at, code)) {
            path += QChar::fromUcs4(code);
            at += length;
        } else {
            path += QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return path;
}

QByteArray PathToBytes(QStringView path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // Only a high surrogate followed by a low one is a pair. A kept byte is itself a low
        // surrogate, so it survives even after a high surrogate.
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, path[++i].unicode()));
        } else if (const int byte = EscapedByte(unit); byte >= 0) {
            bytes += char(byte);
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(bytes, QChar::ReplacementCharacter); // no file name holds it
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString PathFromQtName(const QString& path) {
    if (path.isEmpty() || PathExists(path))
        return path;
    const QStringList parts = path.split(u'/');
    QString recovered = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString folder = recovered.isEmpty() ? QStringLiteral("/") : recovered;
        QString part = parts[i];
        // Empty parts (from "//" or a trailing '/') and parts that exist are kept. A folder that
        // cannot be opened gives no match.
        if (!part.isEmpty() && !PathExists(recovered + u'/' + part)) {
            QStringList matches;
            if (const UniqueDir entries{::opendir(PathToBytes(folder).constData())})
                while (const dirent* entry = ::readdir(entries.get()))
                    if (QString::fromUtf8(entry->d_name) == part)
                        matches.append(PathFromBytes(entry->d_name));
            if (matches.size() == 1)
                part = matches.first();
        }
        recovered += u'/' + part;
    }
    return recovered;
}

QString PathForDisplay(QString path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (const int byte = EscapedByte(path[i].unicode()); byte >= 0) {
            // A kept byte is 0x80 to 0xFF, so it always has two hex digits. i then skips past the
            // inserted text.
            const QString shown = u"\\x" + QString::number(byte, 16).toUpper();
            path.replace(i, 1, shown);
            i += shown.size() - 1;
        }
    }
    return path;
}

bool IsExistingFile(const QString& path) {
    struct stat info {};
    return StatPath(path, info) && S_ISREG(info.st_mode);
}

bool IsExistingFolder(const QString& path) {
    struct stat info {};
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool PathExists(const QString& path) {
    struct stat info {};
    return StatPath(path, info);
}

QString AbsolutePath(const QString& path) {
    // An absolute path is only cleaned.
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    // getcwd with a null buffer allocates one, which must be released with free. When it fails,
    // the relative path is returned as it was.
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    if (!current)
        return path;
    // The current folder may hold bytes that are not UTF-8, so it is decoded as every system name
    // is.
    QString folder = PathFromBytes(current.get());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return QDir::cleanPath(folder + path);
}

// Without a '/', lastIndexOf gives -1, so the whole path is returned; with a trailing '/', the
// result is empty.
QString PathFileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}
