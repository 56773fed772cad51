// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"
#include "CodecFixtures.h"
#include "WindowFixture.h"

#include <QFile>

// A started main window with the Spanish texts and a key whose rotation makes the two directions
// differ, for the conversion commands.
class ConversionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteSettings("spa.lan");
        WriteAll(File("HexKey.key"),
                 "[ROTATE]\r\nKIND=1\r\nTIME=0\r\nCOUNT=3\r\n[XOR]\r\nKEY=0x3C,0x7E,0x14,0xA9,0x55\r\n");
        window = Start();
        ASSERT_NE(Transformed("ab", true), Transformed("ab", false));
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }

    // What the codec makes of bytes with the settings loaded, from key position 0.
    static QByteArray Transformed(QByteArray bytes, bool scramble) {
        return TransformedBytes(*Algorithm(), std::move(bytes), scramble);
    }
    // Bytes that differ from file to file (a tag) and run over several 1024-byte blocks; they look
    // like MP3 in both directions, so a conversion has nothing to warn about.
    static QByteArray Sample(const char* tag) {
        QByteArray bytes;
        for (int i = 0; i < 700; ++i)
            bytes += QByteArray(tag) + QByteArray::number(i);
        return LooksLikeMp3BothWays(bytes, *Algorithm());
    }

    template <typename T> T* Control(const char* name) const { return WindowTest::Control<T>(*window, name); }
    void Type(const QString& fileName) const { Control<QLineEdit>("edFileName")->setText(fileName); }
    void Click(const char* button) const { Control<QAbstractButton>(button)->click(); }
    QString Text(::Text entry) const { return CurrentLanguage()[entry]; }

    // Records whether the main window is enabled while the next dialog is shown.
    void WatchEnabledAtNextDialog() {
        dialogs.OnNextDialog([this] { enabledDuringDialog = window->isEnabled(); });
    }

    std::unique_ptr<TfrmTolvane> window;
    bool enabledDuringDialog = true;
};
