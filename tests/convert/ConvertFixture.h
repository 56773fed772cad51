#pragma once

#include "Codec.h"
#include "Language.h"
#include "TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A scratch folder, known scramble settings and the Spanish texts for the converter tests.
class ConvertFixture : public ::testing::Test {
protected:
    ConvertFixture() {
        SetAlgorithm(Settings());
        GetDefaultLanguage(CurrentLanguage());
    }

    static TAlgorithm Settings() {
        TAlgorithm settings;
        settings.Key = {0x3C, 0x7E, 0x14, 0xA9, 0x55};
        settings.RotateKind = 1;
        settings.RotateTime = 0;
        settings.RotateCount = 3;
        return settings;
    }

    QString File(const QString& name) const { return m_dir.path() + u'/' + name; }
    QString File(const char* name) const { return File(S(name)); }

    // The names in the folder, hidden ones included, sorted.
    QStringList Names() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QByteArray RandomBytes(qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        auto* generator = QRandomGenerator::global();
        for (char& byte : bytes)
            byte = char(generator->bounded(256));
        return bytes;
    }

    // What the codec makes of bytes, byte by byte from key position 0.
    static QByteArray Transformed(QByteArray bytes, bool scramble) {
        const TAlgorithm settings = Settings();
        std::int32_t position = 0;
        for (char& byte : bytes)
            byte = char(TransformByte(settings, std::uint8_t(byte), position, scramble));
        return bytes;
    }

    QTemporaryDir m_dir;
};
