// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

// Scramble settings made of their four values.
inline TAlgorithm MakeSettings(std::vector<std::uint8_t> key, std::uint8_t kind = 0, std::uint8_t time = 0,
                               std::uint8_t count = 0) {
    TAlgorithm settings;
    settings.Key = std::move(key);
    settings.RotateKind = kind;
    settings.RotateTime = time;
    settings.RotateCount = count;
    return settings;
}

// A key file holding the settings, as the key dialog would write them (decimal key items).
inline QByteArray KeyFileOf(const TAlgorithm& settings) {
    QByteArrayList items;
    for (const std::uint8_t byte : settings.Key)
        items.append(QByteArray::number(byte));
    return "[ROTATE]\r\nKIND=" + QByteArray::number(settings.RotateKind) +
           "\r\nTIME=" + QByteArray::number(settings.RotateTime) +
           "\r\nCOUNT=" + QByteArray::number(settings.RotateCount) + "\r\n[XOR]\r\nKEY=" + items.join(',') + "\r\n";
}

// Bytes of random value, for file fixtures.
inline QByteArray RandomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// What the codec makes of bytes with the given settings, byte by byte from key position 0.
inline QByteArray TransformedBytes(const TAlgorithm& settings, QByteArray bytes, bool scramble) {
    std::int32_t position = 0;
    for (char& byte : bytes)
        byte = char(TransformByte(settings, std::uint8_t(byte), position, scramble));
    return bytes;
}

// The bytes with two chains of MP3 frame starts laid over them (MPEG-1 layer III, 128 kbit/s,
// 48 kHz, stereo: a frame every 384 bytes, each a header and side information of silent granules),
// one as it is from offset 0 and one scrambled with the settings from offset 192, so that they look
// like MP3 both as they are and once unscrambled with settings. For fixtures whose content is not
// what a test is about; the bytes should run past 580.
inline QByteArray LooksLikeMp3BothWays(QByteArray bytes, const TAlgorithm& settings) {
    constexpr std::uint8_t Header[] = {0xFF, 0xFB, 0x94, 0x00};
    constexpr qsizetype FrameLength = 384;
    constexpr qsizetype FrameStart = 4 + 32; // the header and the side information, all 0
    for (qsizetype frame = 0; frame < bytes.size(); frame += FrameLength) {
        for (qsizetype i = 0; i < FrameStart; ++i) {
            const std::uint8_t plain = i < 4 ? Header[i] : 0;
            if (frame + i < bytes.size())
                bytes[frame + i] = char(plain);
            const qsizetype scrambled = frame + FrameLength / 2 + i;
            auto position = std::int32_t(scrambled % qsizetype(std::max<std::size_t>(settings.Key.size(), 1)));
            if (scrambled < bytes.size())
                bytes[scrambled] = char(TransformByte(settings, plain, position, true));
        }
    }
    return bytes;
}
