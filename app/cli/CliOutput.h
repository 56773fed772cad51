#pragma once

#include <QString>

// Lines for the user: messages on standard output, errors on standard error. Texts of the
// language table end their lines with CR LF; they are printed with plain line ends. A message
// that standard output does not take raises AppError.
void PrintMessage(const QString& text);
void PrintError(const QString& text);
