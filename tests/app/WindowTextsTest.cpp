// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the window shows comes from the language in use: the progress window, the file
// dialogs, the language chooser and the errors of files, numbers and the audio layer.
#include "ErrorDisplay.h"
#include "FileErrors.h"
#include "MzkProgressFrm.h"
#include "RecordingProgressWindow.h"
#include "StrToInt.h"
#include "TestPaths.h"
#include "WindowFixture.h"

#include <QFile>
#include <QPushButton>
#include <cerrno>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {
// What an error says in the error box.
template <typename Action> QString ShownError(Action action) {
    try {
        action();
    } catch (const std::exception& error) {
        return ErrorText(error);
    }
    return {};
}
} // namespace

TEST_F(WindowTest, EveryTextShownComesFromTheLanguageInUse) {
    const QString englishFile = QString::fromUtf8(TestSourceDir) + u"/lang/eng.lan"_s;
    const struct {
        const char* language;
        QString fileFilter, cancel, caption, chooserTitle, languageFilter, openError;
    } cases[] = {
        {"spa.lan", u"Archivos soportados (.smp y .mp3)|*.smp;*.mp3|Archivos .mp3|*.mp3|Archivos .smp|*.smp"_s,
         u"Cancelar"_s, u"Por favor espere ..."_s, u"Elegir el idioma"_s, u"Archivos de idioma|*.lan"_s,
         u"Cannot open file \"%1\". No existe el archivo o el directorio."_s},
        {"eng.lan", u"Supported files (.smp and .mp3)|*.smp;*.mp3|.mp3 files|*.mp3|.smp files|*.smp"_s, u"Cancel"_s,
         u"Please wait ..."_s, u"Choose the language"_s, u"Language files|*.lan"_s,
         u"Cannot open file \"%1\". No such file or directory."_s},
    };
    ASSERT_TRUE(QFile::copy(englishFile, File("eng.lan")));
    WriteAll(File("song.mp3"), QByteArray(3000, 'x'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        WriteSettings(c.language);
        CurrentLanguage() = TLanguage{};
        const std::size_t shownBefore = dialogs.History().size();
        const auto window = Start();
        ASSERT_EQ(dialogs.History().size(), shownBefore) << "the recorded language is loaded";

        dialogs.AnswerFile(std::nullopt);
        Control<QToolButton>(*window, "edFileNameBrowse")->click();
        EXPECT_EQ(dialogs.History().back().request.filter, c.fileFilter);

        TMzkfrmProgress progress;
        EXPECT_EQ(progress.findChild<QPushButton*>(u"btnCancelar"_s)->text(), c.cancel);
        {
            RecordingProgress recording;
            window->ConvertFile(File("song.mp3"), File("song.smp"), true);
            EXPECT_TRUE(recording->captions.contains(c.caption)) << recording->captions.join(u'|').toStdString();
        }

        dialogs.AnswerFile(std::nullopt);
        window->ChooseLanguage();
        EXPECT_EQ(dialogs.History().back().request.title, c.chooserTitle);
        EXPECT_EQ(dialogs.History().back().request.filter, c.languageFilter);

        const QString missing = File("missing.smp");
        EXPECT_EQ(WithFullStop(ShownError([&] { ThrowFileError(FileError::Open, missing, ENOENT); })),
                  c.openError.arg(missing));
        // The texts that the original program shows in English are the same in both.
        EXPECT_EQ(WithFullStop(ShownError([] { StrToInt("0xZZ"); })), u"'0xZZ' is not a valid integer value."_s);
        EXPECT_EQ(AudioErrorReason(8), u"BASS_Init has not been successfully called"_s);
        EXPECT_EQ(AudioErrorReason(41), u"unsupported file format"_s);
        // An error number without an entry of its own: the C library's text.
        EXPECT_EQ(SystemReason(EXDEV), QString::fromLocal8Bit(std::strerror(EXDEV)));
    }
}

// A key file that cannot be loaded is told at start in the recorded language.
TEST_F(WindowTest, AKeyFileErrorAtStartIsToldInTheRecordedLanguage) {
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(TestSourceDir) + u"/lang/eng.lan"_s, File("eng.lan")));
    WriteSettings("eng.lan");
    WriteAll(File("HexKey.key"), "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=0x3C,zz\r\n");
    const auto window = Start();
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(dialogs.History()[0].text, File("HexKey.key") + u", line 6: 'zz' is not a valid integer value."_s);
    EXPECT_EQ(window->windowTitle(), u"SMP <-> MP3 Converter"_s);
}
