#pragma once

#include "CliOptions.h"
#include "FileConverter.h"

#include <vector>

// What convert and batch share: the direction option, and whatever acts on each converted file.

// --to smp|mp3: the target extension (".smp" or ".mp3"), or empty when the option is absent.
QString TargetOption(const CliOptions& options);

// The options of convert and batch beyond --to: options acting on each file go here.
std::vector<OptionSpec> ConversionOptions();

// What each conversion does around its copy, as the options ask.
ConvertHooks ConversionHooks(const CliOptions& options);
