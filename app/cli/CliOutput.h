// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Language.h"

#include <QString>
#include <QStringList>

// Lines for the user: messages on standard output, errors and warnings on standard error after the
// program's name ("tolvane-cli: "), as GNU tools print them. Texts of the language table end their
// lines with CR LF; they are printed with plain line ends. A message that standard output does not
// take raises AppError.
void PrintMessage(const QString& text);
void PrintError(const QString& text);

// A text of the language in use, its "%s" placeholders filled in order.
QString Message(Text entry, const QStringList& arguments = {});

// A word as a shell reads it back: as it is when it holds only letters, digits and "-_./,:=@%+",
// else in single quotes.
QString ShellWord(const QString& word);

// A text about one file: the file's name first, as GNU tools do ("song.smp: ...").
QString AboutFile(const QString& file, const QString& text);
