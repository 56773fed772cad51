// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Output.h"

// A playback stream on the default PulseAudio server (or PipeWire's), or nullptr when none answers.
std::unique_ptr<Output> OpenPulseOutput(int rate, std::size_t blockFrames);
