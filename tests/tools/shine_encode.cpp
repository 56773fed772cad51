// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes raw 16-bit little-endian PCM (interleaved when stereo) from standard input into MP3 on
// standard output with the shine encoder: a second MP3 encoder for the test and benchmark files,
// besides lame. Usage: shine-encode RATE CHANNELS KBITS
extern "C" {
#include <shine/layer3.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: shine-encode RATE CHANNELS KBITS\n");
        return 2;
    }
    shine_config_t config;
    shine_set_config_mpeg_defaults(&config.mpeg);
    config.wave.samplerate = std::atoi(argv[1]);
    const int channels = std::atoi(argv[2]);
    config.wave.channels = channels == 1 ? PCM_MONO : PCM_STEREO;
    config.mpeg.bitr = std::atoi(argv[3]);
    config.mpeg.mode = channels == 1 ? MONO : STEREO;
    if (shine_check_config(config.wave.samplerate, config.mpeg.bitr) < 0) {
        std::fprintf(stderr, "shine-encode: unsupported rate or bit rate\n");
        return 1;
    }
    shine_t encoder = shine_initialise(&config);
    if (!encoder)
        return 1;
    const auto samples = std::size_t(shine_samples_per_pass(encoder) * channels);
    std::vector<std::int16_t> pcm(samples);
    int written = 0;
    for (;;) {
        const std::size_t got = std::fread(pcm.data(), sizeof(std::int16_t), samples, stdin);
        if (got == 0)
            break;
        std::fill(pcm.begin() + std::ptrdiff_t(got), pcm.end(), std::int16_t(0));
        const unsigned char* data = shine_encode_buffer_interleaved(encoder, pcm.data(), &written);
        std::fwrite(data, 1, std::size_t(written), stdout);
        if (got < samples)
            break;
    }
    const unsigned char* data = shine_flush(encoder, &written);
    std::fwrite(data, 1, std::size_t(written), stdout);
    shine_close(encoder);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
