// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioErrorText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
// The array size must equal the number of entries. More entries fail to compile. A larger size
// appends {0, nullptr} pairs, which never match first, because the real code 0 comes earlier.
// Codes left out, such as 10 to 13, fall through to "Unknown".
constexpr std::array<std::pair<int, const char*>, 36> Texts{{
    {-1, "some other mystery problem"},
    {0, "all is OK"},
    {1, "memory error"},
    {2, "can't open the file"},
    {3, "can't find a free sound driver"},
    {4, "the sample buffer was lost"},
    {5, "invalid handle"},
    {6, "unsupported sample format"},
    {7, "invalid position"},
    {8, "BASS_Init has not been successfully called"},
    {9, "BASS_Start has not been successfully called"},
    {14, "already initialized/paused/whatever"},
    {18, "can't get a free channel"},
    {19, "an illegal type was specified"},
    {20, "an illegal parameter was specified"},
    {21, "no 3D support"},
    {22, "no EAX support"},
    {23, "illegal device number"},
    {24, "not playing"},
    {25, "illegal sample rate"},
    {27, "the stream is not a file stream"},
    {29, "no hardware voices available"},
    {31, "the MOD music has no sequence data"},
    {32, "no internet connection could be opened"},
    {33, "couldn't create the file"},
    {34, "effects are not available"},
    {37, "requested data is not available"},
    {38, "the channel is/isn't a \"decoding channel\""},
    {39, "a sufficient DirectX version is not installed"},
    {40, "connection timedout"},
    {41, "unsupported file format"},
    {42, "unavailable speaker"},
    {43, "invalid BASS version (used by add-ons)"},
    {44, "codec is not available/supported"},
    {45, "the channel/file has ended"},
    {46, "the device is busy"},
}};
} // namespace

// Linear search where the first entry with an equal code wins. For example, code -1 gives "some
// other mystery problem" and code 26 gives "Unknown".
QString AudioErrorText(int code) {
    const auto found =
        std::find_if(Texts.begin(), Texts.end(), [code](const auto& entry) { return entry.first == code; });
    // All texts are plain ASCII, so reading them as Latin-1 keeps them unchanged.
    return QString::fromLatin1(found == Texts.end() ? "Unknown" : found->second);
}
