// SPDX-License-Identifier: GPL-3.0-or-later
#include "GainProgress.h"

#include "StrToInt.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>

namespace {
constexpr QByteArrayView kThisFile = "This file";
constexpr qsizetype kThisFileWindow = 15;
constexpr qsizetype kDigitsBeforePercent = 3;

// Drops blanks and control characters at both ends.
QByteArrayView TrimControls(QByteArrayView text) {
    while (!text.isEmpty() && static_cast<unsigned char>(text.front()) <= ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.chop(1);
    return text;
}

// Takes the window of at most 15 bytes starting at "This file", cut short at the chunk's end. For
// example, "This file  42%" puts the "%" at index 13, so the three bytes " 42" before it are
// trimmed to "42" and give 42.
std::optional<int> ThisFilePercent(QByteArrayView chunk, qsizetype start) {
    const QByteArrayView window = chunk.sliced(start).first(std::min(kThisFileWindow, chunk.size() - start));
    const qsizetype percent = window.indexOf('%');
    if (percent < 0)
        return std::nullopt;
    // "This file" fills the window's first nine characters, so three characters precede the "%".
    return StrToInt(TrimControls(window.sliced(percent - kDigitsBeforePercent, kDigitsBeforePercent)).toByteArray());
}

// Each match after a line break overwrites the result, so the chunk's last match counts. For
// example, "\n40% of 9000 bytes analyzed" gives 20, and "\n40% of 9000 bytes written" gives 50 +
// 20 = 70. Values above 100 are capped first.
std::optional<int> Mp3GainPercent(QByteArrayView chunk) {
    static const QRegularExpression line(QStringLiteral(R"([\r\n] *(\d{1,3})% of \d+ bytes (analyzed|written))"));
    std::optional<int> result;
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromLatin1(chunk))) {
        const int percent = std::min(match.capturedView(1).toInt(), 100);
        result = match.capturedView(2) == u"analyzed" ? percent / 2 : 50 + percent / 2;
    }
    return result;
}
} // namespace

// Once a chunk contains "This file", the mp3gain form is never tried, even when no "%" follows and
// the result is no value.
std::optional<int> ProgressInChunk(QByteArrayView chunk) {
    // The text ends at the first zero byte.
    if (const qsizetype zero = chunk.indexOf('\0'); zero >= 0)
        chunk.truncate(zero);
    if (const qsizetype start = chunk.indexOf(kThisFile); start >= 0)
        return ThisFilePercent(chunk, start);
    return Mp3GainPercent(chunk);
}
