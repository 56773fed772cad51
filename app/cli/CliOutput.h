// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Language.h"

#include <QString>
#include <QStringList>
#include <cstdio>

// Where the command line writes: its results (out), and its errors, warnings and progress (err).
struct CliStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// The streams written to: those a ScopedCliStreams installed, else standard output and error.
const CliStreams& OutputStreams();

// Makes streams the ones written to while the object lives (one run of the command line).
class ScopedCliStreams {
public:
    explicit ScopedCliStreams(const CliStreams& streams);
    ~ScopedCliStreams();
    ScopedCliStreams(const ScopedCliStreams&) = delete;
    ScopedCliStreams& operator=(const ScopedCliStreams&) = delete;

private:
    CliStreams m_previous;
};

// Whether the error stream is a terminal (where progress is drawn).
bool ErrorsToTerminal();

// Lines for the user: messages on the output, errors and warnings on the error stream after the
// program's name ("tolvane-cli: "), as GNU tools print them. Texts of the language table end their
// lines with CR LF; they are printed with plain line ends. A message that the output does not take
// raises AppError.
void PrintMessage(const QString& text);
void PrintError(const QString& text);

// A text of the language in use, its "%s" placeholders filled in order.
QString Message(Text entry, const QStringList& arguments = {});

// A word as a shell reads it back: as it is when it holds only letters, digits and "-_./,:=@%+",
// else in single quotes.
QString ShellWord(const QString& word);

// A text about one file: the file's name first, as GNU tools do ("song.smp: ...").
QString AboutFile(const QString& file, const QString& text);
