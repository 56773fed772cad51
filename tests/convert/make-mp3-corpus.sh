#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a corpus of varied real MP3 files in OUT_DIR: lame at constant, variable and average bit
# rates, free format, MPEG-1, 2 and 2.5 rates from 8 to 48 kHz, mono, stereo, joint, dual and
# forced mid/side, with CRCs, flags and emphasis, without the Info frame, with ID3v2 (one with a
# cover picture, one with large padding), ID3v1 and APE tags, and files made with shine. The sounds
# are generated (tones, sweeps, noise, plucked strings and mixes), 15 seconds each (SECONDS_EACH).
#
# Usage: make-mp3-corpus.sh OUT_DIR SHINE_ENCODE   (SHINE_ENCODE: the built shine-encode program)
set -euo pipefail
out=$1
shine=$2
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT
seconds=${SECONDS_EACH:-15}

# A sound as 16-bit PCM, raw or WAV by the file's extension: sound RATE CHANNELS KIND FILE
sound() {
    local effects
    case $3 in
    tones) effects=(synth $seconds sine 440 sine 660 vol 0.5) ;;
    sweep) effects=(synth $seconds sine 100-8000 vol 0.5) ;;
    noise) effects=(synth $seconds pinknoise vol 0.4) ;;
    pluck) effects=(synth $seconds pluck 220 pluck 330 vol 0.8) ;;
    music) effects=(synth $seconds sine 300 synth $seconds pinknoise mix tremolo 3 60 vol 0.5) ;;
    esac
    sox -R -n -r "$1" -c "$2" -b 16 -e signed-integer "$4" "${effects[@]}"
}

n=0
# lame NAME RATE CHANNELS KIND OPTIONS...
lame_file() {
    local name=$1 rate=$2 channels=$3 kind=$4
    shift 4
    sound "$rate" "$channels" "$kind" "$work/in.wav"
    local mode=()
    [ "$channels" = 1 ] && mode=(-m m)
    lame --quiet "${mode[@]}" "$@" "$work/in.wav" "$out/$(printf %02d $n)-$name.mp3"
    n=$((n + 1))
}
shine_file() {
    local name=$1 rate=$2 channels=$3 kind=$4 kbits=$5
    sound "$rate" "$channels" "$kind" "$work/in.raw"
    "$shine" "$rate" "$channels" "$kbits" <"$work/in.raw" >"$out/$(printf %02d $n)-$name.mp3"
    n=$((n + 1))
}

# Constant bit rates over every rate.
lame_file cbr128-44k 44100 2 music -b 128
lame_file cbr320-44k 44100 2 noise -b 320
lame_file cbr64-44k-stereo 44100 2 sweep -b 64 -m s
lame_file cbr96-44k-mono 44100 1 pluck -b 96
lame_file cbr128-48k-joint 48000 2 music -b 128 -m j
lame_file cbr192-48k 48000 2 noise -b 192
lame_file cbr64-48k-mono 48000 1 tones -b 64
lame_file cbr112-32k 32000 2 music -b 112
lame_file cbr48-32k-mono 32000 1 sweep -b 48
lame_file cbr64-24k 24000 2 pluck -b 64
lame_file cbr32-24k-mono 24000 1 noise -b 32
lame_file cbr56-22k 22050 2 music -b 56
lame_file cbr24-22k-mono 22050 1 tones -b 24
lame_file cbr40-16k 16000 2 noise -b 40
lame_file cbr16-16k-mono 16000 1 music -b 16
lame_file cbr32-12k 12000 2 sweep -b 32
lame_file cbr16-11k-mono 11025 1 pluck -b 16
lame_file cbr8-8k-mono 8000 1 music -b 8
lame_file cbr24-8k 8000 2 noise -b 24
# Variable and average bit rates.
lame_file vbr0-44k 44100 2 music -V 0
lame_file vbr2-48k 48000 2 noise -V 2
lame_file vbr4-32k 32000 2 pluck -V 4
lame_file vbr5-22k-mono 22050 1 music -V 5
lame_file vbr7-16k 16000 2 sweep -V 7
lame_file vbr9-8k-mono 8000 1 noise -V 9
lame_file vbr3-24k 24000 2 music -V 3
lame_file vbr6-11k 11025 2 tones -V 6
lame_file vbr-old-44k 44100 2 pluck --vbr-old -V 2
lame_file vbr1-48k-mono 48000 1 music -V 1
lame_file abr96-44k 44100 2 music --abr 96
lame_file abr160-48k 48000 2 pluck --abr 160
lame_file abr64-32k-mono 32000 1 noise --abr 64
lame_file abr40-22k 22050 2 sweep --abr 40
lame_file abr24-12k 12000 1 music --abr 24
# Free format, CRCs, flags, emphasis, modes, no Info frame.
lame_file free200-44k 44100 2 music --freeformat -b 200
lame_file free96-48k-mono 48000 1 noise --freeformat -b 96
lame_file crc128-44k 44100 2 pluck -b 128 -p
lame_file crc-vbr-48k 48000 2 music -V 3 -p
lame_file no-info-44k 44100 2 music -b 160 -t
lame_file copyright-32k 32000 2 tones -b 96 -c -o
lame_file emphasis-44k 44100 2 music -b 128 -e 5
lame_file dual-48k 48000 2 noise -b 192 -m d
lame_file forced-ms-44k 44100 2 music -b 112 -m f
lame_file iso-44k 44100 2 sweep -b 256 --strictly-enforce-ISO
# Tags.
# A cover picture of 200 x 200 grey noise.
sox -R -n -r 8000 -c 1 -b 8 -e unsigned-integer -t raw "$work/cover.raw" synth 5 whitenoise
convert -size 200x200 -depth 8 gray:"$work/cover.raw" "$work/cover.jpg"
lame_file id3v2-44k 44100 2 music -b 128 --add-id3v2 --tt Title --ta Artist
lame_file id3v1-22k 22050 1 pluck -b 32 --id3v1-only --tt Title --ta Artist
lame_file cover-44k 44100 2 music -V 2 --id3v2-only --tt Title --ti "$work/cover.jpg"
lame_file cover-both-48k 48000 2 noise -b 160 --add-id3v2 --tt Title --ti "$work/cover.jpg"
lame_file padded-id3v2-32k 32000 2 pluck -b 80 --id3v2-only --tt Title --pad-id3v2-size 20000

# An APE tag (version 2, with header) after the audio: ape_tag FILE
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
ape_tag() {
    local item value=Tolvane
    item="$(le32 ${#value})$(le32 0)Title\\x00$value"
    local items_size=$((8 + 6 + ${#value}))
    local size=$((items_size + 32))
    printf "APETAGEX$(le32 2000)$(le32 $size)$(le32 1)$(le32 $((0xA0000000)))\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00" >>"$1"
    printf "$item" >>"$1"
    printf "APETAGEX$(le32 2000)$(le32 $size)$(le32 1)$(le32 $((0x80000000)))\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00" >>"$1"
}
lame_file ape-44k 44100 2 music -b 128 -t
ape_tag "$out/$(printf %02d $((n - 1)))-ape-44k.mp3"
lame_file ape-id3v1-24k 24000 2 pluck -b 48 --id3v1-only --tt Title
file="$out/$(printf %02d $((n - 1)))-ape-id3v1-24k.mp3"
head -c -128 "$file" >"$work/audio"
tail -c 128 "$file" >"$work/id3v1"
cp "$work/audio" "$file"
ape_tag "$file"
cat "$work/id3v1" >>"$file"

# The second encoder.
shine_file shine128-44k 44100 2 music 128
shine_file shine64-48k-mono 48000 1 pluck 64
shine_file shine96-32k 32000 2 noise 96
shine_file shine64-22k 22050 2 music 64
shine_file shine32-16k-mono 16000 1 sweep 32
shine_file shine16-8k-mono 8000 1 music 16
