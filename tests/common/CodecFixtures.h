#pragma once

#include "Codec.h"

#include <QByteArray>
#include <QRandomGenerator>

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
