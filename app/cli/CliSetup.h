// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"

#include <QString>

class CliOptions;

// The language of every message of the run, loaded into CurrentLanguage before the command line is
// read: the one the window would start with (FindStartLanguage), else the one it would speak while
// it asks for one (the locale's, run from the program's folder), else the built-in Spanish texts.
// Raises AppError when the settings file cannot be read (the built-in texts are loaded then).
void LoadMessagesLanguage();
// Which language the messages use, for the help: "English (/path/eng.lan)" and the like.
QString MessagesLanguage();

// What every command finds ready: the user's folder (PrepareUserFolder), the scramble settings (from
// "HexKey.key" exactly as the window loads them, or from --key FILE, only read; not for "key --list", which
// works whatever state the key in force is in) and the terminal progress presenter.
// Raises AppError when the settings cannot be read.
void PrepareCommand(const CliOptions& options);

// The settings of a key file named with --key, only read. Raises "Cannot open file "%s". %s" when
// the file is missing or may not be read, rather than giving the default key.
TAlgorithm ReadKeyOption(const QString& path);
