#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the MP3 seeds of the decoding targets with sox and lame: short tones, mono and stereo, with
# and without tags. The play_file seeds start with the settings header that target reads first:
# key length, key bytes, rotation kind, time and count, two bytes of seek frame.
set -euo pipefail
cd "$(dirname "$0")/corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p mp3_decode play_file
sox -n -r 8000 -c 1 "$work/mono.wav" synth 0.3 sine 440
sox -n -r 44100 -c 2 "$work/stereo.wav" synth 0.1 sine 1000 sine 300
sox -n -r 22050 -c 1 "$work/low.wav" synth 0.2 square 200
lame --quiet -b 8 "$work/mono.wav" mp3_decode/mono-8k.mp3
lame --quiet -b 32 --tt Tone --ta Seed "$work/stereo.wav" mp3_decode/stereo-tagged.mp3
lame --quiet -V 9 -t "$work/low.wav" mp3_decode/low-vbr-untagged.mp3
head -c 600 mp3_decode/stereo-tagged.mp3 >mp3_decode/stereo-cut.mp3
printf 'not an mp3 file at all' >mp3_decode/text.bin
{ printf '\x03\x3c\x7e\x14\x01\x00\x03\x00\x10'; cat mp3_decode/mono-8k.mp3; } >play_file/mono-key3-right.bin
{ printf '\x05\x01\x02\x03\x04\x05\x02\x01\x07\x01\x00'; cat mp3_decode/stereo-tagged.mp3; } >play_file/stereo-key5-left.bin
{ printf '\x00\x00\x00\x00\x00\x00'; cat mp3_decode/low-vbr-untagged.mp3; } >play_file/low-nokey.bin
