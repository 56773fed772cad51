// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The audio layer: streams decoded from MP3 (and from the formats of loaded plug-ins), mixed at
// the rate given to BASS_Init in stereo on a thread of the layer and played on an output device.
// Every call may be made from any thread; a failed call leaves its error code for
// BASS_ErrorGetCode on the calling thread, a successful one leaves BASS_OK.

#include <cstdint>

using HSTREAM = std::uint32_t; // 0 never names a stream
using HPLUGIN = std::uint32_t; // 0 never names a plug-in

// Error codes.
inline constexpr int BASS_OK = 0;
inline constexpr int BASS_ERROR_MEM = 1;
inline constexpr int BASS_ERROR_FILEOPEN = 2;
inline constexpr int BASS_ERROR_DRIVER = 3;
inline constexpr int BASS_ERROR_HANDLE = 5;
inline constexpr int BASS_ERROR_FORMAT = 6;
inline constexpr int BASS_ERROR_POSITION = 7;
inline constexpr int BASS_ERROR_INIT = 8;
inline constexpr int BASS_ERROR_ALREADY = 14;
inline constexpr int BASS_ERROR_ILLPARAM = 20;
inline constexpr int BASS_ERROR_DEVICE = 23;
inline constexpr int BASS_ERROR_NOPLAY = 24;
inline constexpr int BASS_ERROR_NOTAVAIL = 37;
inline constexpr int BASS_ERROR_DECODE = 38;
inline constexpr int BASS_ERROR_FILEFORM = 41;
inline constexpr int BASS_ERROR_VERSION = 43;
inline constexpr int BASS_ERROR_ENDED = 45;
inline constexpr int BASS_ERROR_UNKNOWN = -1;

// Stream flags: a decoding channel is not played but read with BASS_ChannelGetData.
inline constexpr std::uint32_t BASS_STREAM_DECODE = 0x200000;

// File systems of BASS_StreamCreateFileUser: both read the file on demand.
inline constexpr std::uint32_t STREAMFILE_NOBUFFER = 0;
inline constexpr std::uint32_t STREAMFILE_BUFFER = 1;

// Results of BASS_ChannelIsActive.
inline constexpr std::uint32_t BASS_ACTIVE_STOPPED = 0;
inline constexpr std::uint32_t BASS_ACTIVE_PLAYING = 1;

// Position mode: bytes of the channel's output (16-bit stereo at the layer's rate).
inline constexpr std::uint32_t BASS_POS_BYTE = 0;

// The four operations of a user stream, called with the user data given at creation, possibly
// from the layer's own thread, until close. Read may deliver fewer bytes than asked (0 = end).
// They may call the layer, except BASS_Free and, on their own stream, any function but
// BASS_ChannelIsActive, BASS_ChannelGetLevel and BASS_ChannelStop.
using FILECLOSEPROC = void(void* user);
using FILELENPROC = std::uint64_t(void* user);
using FILEREADPROC = std::uint32_t(void* buffer, std::uint32_t length, void* user);
using FILESEEKPROC = bool(std::uint64_t offset, void* user);

struct BASS_FILEPROCS {
    FILECLOSEPROC* close;
    FILELENPROC* length;
    FILEREADPROC* read;
    FILESEEKPROC* seek;
};

// device: -1 the system's default output, 0 no sound (played in real time, heard nowhere),
// n >= 1 the n-th output device. win and clsid are not used.
bool BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void* win, const void* clsid);
// Stops and releases every stream (calling the close operation of user streams) and the device.
bool BASS_Free();
int BASS_ErrorGetCode();

// file: a path (mem false); offset and length (0 = to the end) select a part of the file.
HSTREAM BASS_StreamCreateFile(bool mem, const void* file, std::uint64_t offset, std::uint64_t length,
                              std::uint32_t flags);
// The table is copied; the user data is handed to every operation. On failure close is not called.
HSTREAM BASS_StreamCreateFileUser(std::uint32_t system, std::uint32_t flags, const BASS_FILEPROCS* procs, void* user);
bool BASS_StreamFree(HSTREAM handle);

bool BASS_ChannelPlay(HSTREAM handle, bool restart);
bool BASS_ChannelStop(HSTREAM handle);
// BASS_ACTIVE_PLAYING while the channel is heard (a decoding channel: while it has data left).
std::uint32_t BASS_ChannelIsActive(HSTREAM handle);
// What BASS_ChannelGetLevel and BASS_ChannelGetData return on failure: all bits set.
inline constexpr std::uint32_t BASS_FAILED = 0xFFFFFFFFu;
// Peak of about the last 20 ms heard: left in bits 0-15, right in bits 16-31, each 0 to 32768.
// BASS_FAILED on failure (bad handle, not playing).
std::uint32_t BASS_ChannelGetLevel(HSTREAM handle);
// Decoding channels: the next bytes of 16-bit stereo output; fewer at the end; BASS_FAILED on failure.
std::uint32_t BASS_ChannelGetData(HSTREAM handle, void* buffer, std::uint32_t length);
bool BASS_ChannelSetPosition(HSTREAM handle, std::uint64_t position, std::uint32_t mode);
// -1 on failure (for the length also when it is not known).
std::uint64_t BASS_ChannelGetPosition(HSTREAM handle, std::uint32_t mode);
std::uint64_t BASS_ChannelGetLength(HSTREAM handle, std::uint32_t mode);
double BASS_ChannelBytes2Seconds(HSTREAM handle, std::uint64_t position);

// file: a bare name is looked up in the shipped plug-ins' folder (the program's folder when portable). Refuses files
// that are not plug-ins.
HPLUGIN BASS_PluginLoad(const char* file, std::uint32_t flags);
// 0 frees every plug-in. Streams made by a plug-in keep its code loaded until they are released.
bool BASS_PluginFree(HPLUGIN handle);
