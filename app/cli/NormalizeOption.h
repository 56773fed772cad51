#pragma once

#include "CliOptions.h"
#include "FileConverter.h"

// --normalize: levels the MP3 side of each conversion as the window's option does (the source
// before a ".mp3" is scrambled, the destination after a ".mp3" is produced). Nothing is asked;
// when a file cannot be levelled, why is printed on standard error and the conversion goes on.
OptionSpec NormalizeOptionSpec();

// The levelling hooks when --normalize is given, else none.
ConvertHooks NormalizeHooks(const CliOptions& options);
