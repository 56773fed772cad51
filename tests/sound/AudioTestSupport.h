// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"
#include "ToneFiles.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

// A folder of sound files made once per test program, each file made on first use.
QString ToneFile(const QString& name, const Tone& tone); // ".mp3" names are encoded by lame
QString RandomBytesFile();                               // 16 KiB that no decoder accepts

// Every sample of a decoding channel, 16-bit stereo.
std::vector<std::int16_t> DecodeAll(HSTREAM stream);
// Up to frames stereo frames of a decoding channel.
std::vector<std::int16_t> DecodeFrames(HSTREAM stream, std::size_t frames);

// Waits until the stream is no longer active (or the timeout passes); the time waited.
std::chrono::duration<double> WaitUntilInactive(HSTREAM stream, std::chrono::duration<double> timeout);
