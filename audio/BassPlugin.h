// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TOLVANE_BASS_PLUGIN_H
#define TOLVANE_BASS_PLUGIN_H

/* The interface between the audio layer and its decoder plug-ins. A plug-in is a shared object
   named "bass*.so" that exports BASS_PLUGIN_ENTRY: a function without arguments returning its
   description, which stays valid while the plug-in is loaded. The layer refuses a plug-in whose
   abiVersion differs from BASS_PLUGIN_ABI_VERSION. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BASS_PLUGIN_ABI_VERSION 1u
#define BASS_PLUGIN_ENTRY "BassPluginDescribe"

/* The bytes of a file, given by the layer. They stay valid until the decoder is closed. */
typedef struct BassPluginIo {
    void* user;
    /* Up to size bytes into buffer; 0 at the end, -1 on an error. */
    int64_t (*read)(void* user, void* buffer, int64_t size);
    /* Moves like lseek (SEEK_SET, SEEK_CUR, SEEK_END); the new position or -1. */
    int64_t (*seek)(void* user, int64_t offset, int whence);
    /* The size in bytes, or -1 when unknown. */
    int64_t (*length)(void* user);
} BassPluginIo;

/* What a decoder delivers: interleaved 32-bit float frames. */
typedef struct BassPluginFormat {
    int32_t rate;
    int32_t channels;
} BassPluginFormat;

typedef struct BassPluginDescription {
    uint32_t abiVersion;
    const char* name;
    /* The file extensions the plug-in decodes, without dots, separated by ';' ("wav;flac"). */
    const char* extensions;
    /* Non-zero when the bytes are a file the plug-in decodes; the layer rewinds afterwards. */
    int (*probe)(const BassPluginIo* io);
    /* A decoder reading through io, or NULL. Fills format. */
    void* (*open)(const BassPluginIo* io, BassPluginFormat* format);
    /* Up to count frames into frames; 0 at the end. */
    int64_t (*read)(void* decoder, float* frames, int64_t count);
    /* Non-zero when the next read starts at that frame. */
    int (*seek)(void* decoder, int64_t frame);
    /* The number of frames, or -1 when unknown. */
    int64_t (*length)(void* decoder);
    void (*close)(void* decoder);
} BassPluginDescription;

typedef const BassPluginDescription* (*BassPluginDescribeFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
