// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOutput.h"

#include "AppError.h"
#include "PathBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
// A function-local static is created on first use; ScopedCliStreams replaces its contents for the
// length of a run.
CliStreams& Streams() {
    static CliStreams streams;
    return streams;
}

// Returns false when the stream did not take the whole text.
bool Print(std::FILE* stream, QString text) {
    // Language texts end their lines with CR LF. They are turned into LF, and exactly one line end
    // is added.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text += u'\n';
    const QByteArray bytes = PathForDisplay(text).toLocal8Bit();
    const bool written =
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size());
    // Both the write and the flush must succeed. The flush makes each line appear at once and
    // reports errors left in the buffer.
    return std::fflush(stream) == 0 && written;
}
} // namespace

const CliStreams& OutputStreams() {
    return Streams();
}

// The streams in force are saved and restored by the destructor, so nested scopes unwind in the
// reverse order.
ScopedCliStreams::ScopedCliStreams(const CliStreams& streams) : m_previous(Streams()) {
    Streams() = streams;
}

ScopedCliStreams::~ScopedCliStreams() {
    Streams() = m_previous;
}

bool ErrorsToTerminal() {
    return ::isatty(::fileno(OutputStreams().err)) == 1;
}

void PrintMessage(const QString& text) {
    // What a command prints is its result: output that is lost is an error, not a success.
    if (!Print(OutputStreams().out, text))
        throw AppError(Message(Text::CLI_STDOUT_FAILED, {SystemReason(errno)}));
}

void PrintError(const QString& text) {
    // A failed write of an error is ignored, unlike PrintMessage.
    Print(OutputStreams().err, QStringLiteral("tolvane-cli: ") + text);
}

QString Message(Text entry, const QStringList& arguments) {
    return FormatText(MessageText(entry), arguments);
}

QString AboutFile(const QString& file, const QString& text) {
    return file + QStringLiteral(": ") + text;
}

// "it's" becomes 'it'\''s'. The empty word becomes ''. Non-ASCII letters are quoted, since only
// code points below 128 count as plain.
QString ShellWord(const QString& word) {
    static const QString plain = QStringLiteral("-_./,:=@%+");
    const bool bare = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || plain.contains(c);
    });
    return bare ? word : u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}
