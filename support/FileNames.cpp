// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNames.h"

#include "AsciiCase.h"

namespace {
// Index of the extension's dot, or -1 when the name has no extension.
qsizetype ExtensionDot(const QString& fileName) {
    // Only a dot after the last '/' counts: "dir.v2/file" gives -1 (dot 3, slash 6), while
    // "a/b.mp3" gives 3.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > fileName.lastIndexOf(u'/') ? dot : -1;
}
} // namespace

// Each UTF-16 unit goes through the character template, so only a to z change and "é" stays.
QString UpperCaseAZ(QString text) {
    for (QChar& c : text)
        c = QChar(UpperCaseAZ(c.unicode()));
    return text;
}

QString ExtractFileExt(const QString& fileName) {
    const qsizetype dot = ExtensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot);
}

// With no extension the new one is just appended: "a/b" with ".smp" gives "a/b.smp".
QString ChangeFileExt(const QString& fileName, const QString& extension) {
    const qsizetype dot = ExtensionDot(fileName);
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

bool IsMp3Name(const QString& fileName) {
    return UpperCaseAZ(ExtractFileExt(fileName)) == u".MP3";
}

bool IsSmpName(const QString& fileName) {
    return UpperCaseAZ(ExtractFileExt(fileName)) == u".SMP";
}
