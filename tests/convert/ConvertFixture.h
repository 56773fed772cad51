// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"
#include "CodecFixtures.h"
#include "Language.h"
#include "TestSupport.h"

#include <QDir>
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

    static QByteArray Transformed(QByteArray bytes, bool scramble) {
        return TransformedBytes(Settings(), std::move(bytes), scramble);
    }

    QTemporaryDir m_dir;
};
