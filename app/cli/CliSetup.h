#pragma once

#include "Codec.h"

#include <QString>

class CliOptions;

// What every command finds ready: the user's folder (PrepareUserFolder), the language table (the language recorded in
// the settings file when that file lies in the user's folder, else the Spanish defaults), the scramble settings (from
// "HexKey.key" exactly as the window loads them, or from --key FILE, only read) and the terminal progress presenter.
// Raises AppError when the settings cannot be read.
void PrepareCommand(const CliOptions& options);

// The settings of a key file named with --key, only read. Raises "Cannot open file "%s". %s" when
// the file is missing or may not be read, rather than giving the default key.
TAlgorithm ReadKeyOption(const QString& path);
