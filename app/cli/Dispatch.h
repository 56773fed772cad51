// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliOutput.h"

#include <QStringList>

// One run of tolvane-cli with its arguments (without the program's name), writing to streams: the
// messages' language is loaded (CliSetup.h), the help, the version or the command named is run,
// and every error is printed. Returns the exit status (Commands.h): 2 for wrong usage, 1 for an
// error, 128 + the signal's number when a signal cancelled the command. Needs a QCoreApplication.
int RunCommandLine(const QStringList& arguments, const CliStreams& streams = {});
