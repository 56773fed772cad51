#pragma once

#include <QStringList>
#include <optional>

// The window program's command line: "tolvane [DEBUG] [FILE]". The file is the first argument
// that is not the debug switch; none when there is no such argument.
std::optional<QString> FileArgument(const QStringList& arguments);
