// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the key in force: the single-file direction that follows the file name, and
// no conversion or ".smp" playback while the key file cannot be loaded.
#include "Codec.h"
#include "CodecFixtures.h"
#include "KeyFile.h"
#include "ToneFiles.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

class KeyWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteSettings("spa.lan");
        WriteToneMp3(File("tone.mp3"), Tone{.seconds = 1.0});
        mp3 = ReadAll(File("tone.mp3"));
        QFile::remove(File("tone.mp3"));
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }

    template <typename T> T* Control(const char* name) const { return WindowTest::Control<T>(*window, name); }
    void Type(const QString& fileName) const { Control<QLineEdit>("edFileName")->setText(fileName); }
    void Click(const char* button) const { Control<QAbstractButton>(button)->click(); }

    QByteArray mp3;
    std::unique_ptr<TfrmTolvane> window;
};

// Each kind of name, with either direction chosen before it was typed, under a key that rotates and
// one that does not: a name with a target converts the way its target says (the buttons show it),
// the result converts back byte for byte, and no wrong-key warning is shown.
TEST_F(KeyWindowTest, TheSingleFileDirectionFollowsTheFileNamesTarget) {
    const TAlgorithm keys[] = {MakeSettings({0x3C, 0x7E, 0x14, 0xA9, 0x55}, 1, 0, 3),
                               MakeSettings({0x3C, 0x7E, 0x14, 0xA9}, 0, 0, 0)};
    const struct {
        const char* name;
        std::optional<bool> scramble; // what the name implies
    } names[] = {{"a.mp3", true},  {"b.MP3", true},         {"c.smp", false},
                 {"d.Smp", false}, {"e.wav", std::nullopt}, {"f", std::nullopt}};
    int run = 0;
    for (const TAlgorithm& key : keys) {
        WriteAll(File("HexKey.key"), KeyFileOf(key));
        window = Start();
        ASSERT_EQ(*Algorithm(), key);
        for (const auto& name : names) {
            for (const char* radio : {"rbSingleToMp3", "rbSingleToSmp"}) {
                SCOPED_TRACE(std::string(name.name) + " " + radio + " rotate " + std::to_string(key.RotateKind));
                const QString folderName = QString::number(++run);
                ASSERT_TRUE(QDir(folder.Path()).mkdir(folderName));
                const QString source = folder.File(folderName + u'/' + S(name.name));
                const QString dest = folder.File(folderName + S("/result"));
                const bool scramble = name.scramble.value_or(QByteArrayView(radio) == "rbSingleToSmp");
                const QByteArray content = scramble ? mp3 : TransformedBytes(key, mp3, true);
                WriteAll(source, content);

                Type(QString());
                Control<QRadioButton>(radio)->setChecked(true);
                Type(source);
                EXPECT_EQ(Control<QRadioButton>("rbSingleToSmp")->isChecked(), scramble);
                EXPECT_EQ(Control<QRadioButton>("rbSingleToSmp")->isEnabled(), !name.scramble.has_value());
                EXPECT_EQ(Control<QRadioButton>("rbSingleToMp3")->isEnabled(), !name.scramble.has_value());

                dialogs.AnswerFile(dest);
                const std::size_t before = dialogs.History().size();
                Click("btnConvertSingle");
                EXPECT_EQ(dialogs.History().size(), before + 1) << "the save dialog only, no warning";
                const QByteArray result = ReadAll(dest);
                EXPECT_EQ(result, scramble ? TransformedBytes(key, mp3, true) : mp3);
                EXPECT_EQ(TransformedBytes(key, result, !scramble), content) << "converts back byte for byte";
            }
        }
    }
}

// A key file that cannot be loaded: the window still opens, but refuses to convert (one file or a
// folder) and to play a ".smp", naming the file, the reason and the way out, until a key loads.
TEST_F(KeyWindowTest, NoConversionWithoutAKey) {
    const QString keyFile = File("HexKey.key");
    const QByteArray goodKey = KeyFileOf(MakeSettings({1, 2, 3}, 0, 0, 0));
    const struct {
        const char* what;
        std::function<void()> make;
        QString reason;
    } cases[] = {
        {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(S("/dev/zero"), keyFile)); },
         S("%1: No es un archivo regular.").arg(keyFile)},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(keyFile).constData(), 0600), 0); },
         S("%1: No es un archivo regular.").arg(keyFile)},
        {"over 4 MiB", [&] { WriteAll(keyFile, goodKey + QByteArray(5 << 20, '\n')); },
         S("%1: El archivo ocupa más de 4 MiB.").arg(keyFile)},
        {"a number that is none", [&] { WriteAll(keyFile, KeyFileOf(MakeSettings({1})).replace("KEY=1", "KEY=1,zz")); },
         S("%1, línea 6: 'zz' is not a valid integer value.").arg(keyFile)},
    };
    ASSERT_TRUE(QDir(folder.Path()).mkdir(S("music")));
    WriteAll(File("music/a.mp3"), mp3);
    WriteAll(File("song.mp3"), mp3);
    WriteAll(File("song.smp"), mp3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        BASS_Free();
        QFile::remove(keyFile);
        c.make();
        const std::size_t shownBefore = dialogs.History().size();
        window = Start();
        ASSERT_EQ(dialogs.History().size(), shownBefore + 1);
        EXPECT_EQ(dialogs.History().back().text, c.reason) << "shown at start";

        const QString refusal = S("No se pudo cargar la llave %1:\r\n%2\r\nSin llave no se convierte ningún archivo "
                                  "ni se reproduce ningún .smp. Elija una llave en Configuración > Cambiar clave de "
                                  "encriptación, o corrija el archivo.")
                                    .arg(keyFile, c.reason);
        const auto expectRefusal = [&](const char* button) {
            const std::size_t before = dialogs.History().size();
            Click(button);
            ASSERT_EQ(dialogs.History().size(), before + 1) << button << ": nothing asked before the refusal";
            EXPECT_EQ(dialogs.History().back().icon, Dialogs::Icon::Error);
            EXPECT_EQ(dialogs.History().back().text, refusal);
            EXPECT_TRUE(window->isEnabled());
        };
        Type(File("song.mp3"));
        expectRefusal("btnConvertSingle");
        Control<QLineEdit>("edDirname")->setText(File("music"));
        Control<QRadioButton>("rbBatchToSmp")->setChecked(true);
        expectRefusal("btnBatchConvert");
        Type(File("song.smp"));
        expectRefusal("btnPlay");
        EXPECT_EQ(QDir(File("music")).entryList(QDir::Files), QStringList{S("a.mp3")});
    }

    // Mended while the window runs: the next command loads it and converts.
    QFile::remove(keyFile);
    WriteAll(keyFile, goodKey);
    Type(File("song.mp3"));
    dialogs.AnswerFile(File("mended.smp"));
    const std::size_t before = dialogs.History().size();
    Click("btnConvertSingle");
    EXPECT_EQ(dialogs.History().size(), before + 1);
    EXPECT_EQ(ReadAll(File("mended.smp")), TransformedBytes(MakeSettings({1, 2, 3}), mp3, true));

    // A key that loads and is empty is a key: only the rotation, none here, is applied.
    window.reset();
    BASS_Free();
    WriteAll(keyFile, "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=\r\n");
    window = Start();
    Type(File("song.mp3"));
    dialogs.AnswerFile(File("empty.smp"));
    Click("btnConvertSingle");
    EXPECT_EQ(ReadAll(File("empty.smp")), mp3);
}
} // namespace
