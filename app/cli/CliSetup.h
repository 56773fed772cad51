#pragma once

class CliOptions;

// What every command finds ready: the user's folder (PrepareUserFolder), the language table (the language recorded in
// the settings file when that file lies in the user's folder, else the Spanish defaults), the scramble settings (from
// "HexKey.key" exactly as the window loads them, or from --key FILE, only read) and the terminal progress presenter.
// Raises AppError when the settings cannot be read.
void PrepareCommand(const CliOptions& options);
