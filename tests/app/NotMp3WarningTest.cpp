// SPDX-License-Identifier: GPL-3.0-or-later
// The warning box after a conversion whose MP3 side does not look like MP3: the conversion itself
// stays as it is, one box tells.
#include "ConversionFixture.h"
#include "KeyFile.h"
#include "TargetExtension.h"

#include <QDir>

namespace {
// Turns a UTF-8 literal into a QString, so that the expected texts with accents and inverted
// question marks compare exactly as written.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

using NotMp3WarningTest = ConversionTest;

// Random noise stands for a side that does not look like MP3, and the sample songs for one that
// does. Each case converts one file and checks that the bytes are converted either way. The
// history then grows by the save dialog alone, or by the save dialog and then the warning box.
TEST_F(NotMp3WarningTest, ASingleFileWarnsAfterTheConversionWithTheTextOfItsDirection) {
    // One 5000-byte noise buffer serves both noise cases: as an .smp source it unscrambles into
    // noise, and as an .mp3 source it is noise already.
    const QByteArray noise = RandomBytes(5000);
    const struct {
        const char* source;
        const char* destination;
        const char* direction;
        QByteArray content;
        QString warning; // empty: no box after the save dialog
    } cases[] = {
        {"noise.smp", "noise.mp3", "rbSingleToMp3", noise,
         S("El archivo resultante no parece MP3; ¿fue encriptado con otra clave?")},
        {"noise2.mp3", "noise2.smp", "rbSingleToSmp", noise,
         S("El archivo origen no parece MP3; ¿ya está encriptado?")},
        {"song.smp", "song.mp3", "rbSingleToMp3", Sample("song"), QString()},
        {"song2.mp3", "song2.smp", "rbSingleToSmp", Sample("song2"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Writes the source, types its path into the file box, picks the direction and scripts the
        // answer to the save dialog, before the click that starts the conversion.
        WriteAll(File(c.source), c.content);
        Type(File(c.source));
        Click(c.direction);
        dialogs.AnswerFile(File(c.destination));
        // Counted after the answer is scripted and before the click, so the difference covers only
        // what the click shows.
        const std::size_t before = dialogs.History().size();
        Click("btnConvertSingle");

        // The expected result is the content through Transformed, with scramble true only for the
        // to-SMP direction. The warning must not stop the output from being written.
        const bool scramble = QByteArray(c.direction) == "rbSingleToSmp";
        EXPECT_EQ(ReadAll(File(c.destination)), Transformed(c.content, scramble)) << "converted all the same";
        // An ASSERT and not an EXPECT: with a wrong count, back() below could be the save dialog
        // and every later check would mislead.
        ASSERT_EQ(dialogs.History().size(), before + (c.warning.isEmpty() ? 1 : 2));
        if (c.warning.isEmpty())
            continue;
        const ScriptedDialogs::Shown& shown = dialogs.History().back();
        EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::Kind::Message);
        EXPECT_EQ(shown.icon, Dialogs::Icon::Warning);
        EXPECT_EQ(shown.title, ApplicationTitle());
        EXPECT_EQ(shown.text, c.warning);
        // After the box the window must be usable again for the next case.
        EXPECT_TRUE(window->isEnabled());
    }

    // The text comes from the language table in force.
    CurrentLanguage()[Text::NOT_MP3_RESULT] = S("The result does not look like MP3.");
    Type(File("noise.smp"));
    Click("rbSingleToMp3");
    // A new destination name, so that no earlier result is in the way.
    dialogs.AnswerFile(File("again.mp3"));
    Click("btnConvertSingle");
    EXPECT_EQ(dialogs.History().back().text, S("The result does not look like MP3."));
}

// Each case fills its own folder with good files built from samples and bad ones from 3000 random
// bytes. It runs the batch and expects a single warning whose count equals the number of bad
// files: 2 for toMp3, 1 for toSmp.
TEST_F(NotMp3WarningTest, ABatchEndsWithOneBoxThatCountsTheFiles) {
    const struct {
        const char* folder;
        const char* direction;
        QStringList good;
        QStringList bad;
        QString text;
    } cases[] = {
        {"toMp3",
         "rbBatchToMp3",
         {S("a.smp")},
         {S("b.smp"), S("c.smp")},
         S("La conversión ha terminado.\r\n"
           "Archivos resultantes que no parecen MP3: 2. ¿Fueron encriptados con otra clave?")},
        {"toSmp",
         "rbBatchToSmp",
         {S("a.mp3"), S("b.mp3")},
         {S("c.mp3")},
         S("La conversión ha terminado.\r\nArchivos origen que no parecen MP3: 1. ¿Ya están encriptados?")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        const QString folderPath = folder.File(S(c.folder));
        ASSERT_TRUE(QDir().mkpath(folderPath));
        for (const QString& name : c.good)
            WriteAll(folderPath + u'/' + name, Sample(name.toUtf8().constData()));
        for (const QString& name : c.bad)
            WriteAll(folderPath + u'/' + name, RandomBytes(3000));
        Control<QLineEdit>("edDirname")->setText(folderPath);
        Click(c.direction);
        const std::size_t before = dialogs.History().size();
        Click("btnBatchConvert");
        // No targets exist yet in a fresh folder, so the batch asks nothing and the warning is the
        // only entry.
        ASSERT_EQ(dialogs.History().size(), before + 1) << "one box (nothing to replace, no question)";
        const ScriptedDialogs::Shown& shown = dialogs.History().back();
        EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::Kind::Message);
        EXPECT_EQ(shown.icon, Dialogs::Icon::Warning);
        EXPECT_EQ(shown.text, c.text);
        // Checks the first bad file's target against its source through Transformed, with scramble
        // true only for rbBatchToSmp.
        const QString bad = folderPath + u'/' + c.bad[0];
        EXPECT_EQ(ReadAll(TargetFileName(bad)),
                  Transformed(ReadAll(bad), c.direction == QByteArrayView("rbBatchToSmp")))
            << "converted all the same";

        // Without such files the batch ends as before.
        for (const QString& name : c.bad)
            QFile::remove(folderPath + u'/' + name);
        // The targets from the first run now exist, so the second run asks a question, answered
        // yes in advance. It must then end with the plain Information box.
        dialogs.AnswerQuestion(true);
        Click("btnBatchConvert");
        EXPECT_EQ(dialogs.History().back().icon, Dialogs::Icon::Information);
        EXPECT_EQ(dialogs.History().back().text, S("La conversión ha terminado."));
    }
}
// A result that does not look like MP3 names the kept key that unscrambles the source into MP3; the
// batch names it with the first such file.
TEST_F(NotMp3WarningTest, ASingleFileAndABatchNameAKeptKeyThatFits) {
    // A key other than the one in force, saved as a kept key file, lets the warning name that
    // file's full path.
    const TAlgorithm other = MakeSettings({0x01, 0xFF, 0x10, 200}, 2, 1, 5);
    ASSERT_TRUE(QDir().mkpath(KeptKeysFolder()));
    const QString kept = KeptKeysFolder() + S("HexKey-20250101-101010.key");
    WriteAll(kept, KeyFileOf(other));
    // Both the single file and the batch's b.smp are scrambled with the other key, so the key in
    // force cannot turn them into MP3.
    const QByteArray plain = LooksLikeMp3BothWays(RandomBytes(6000), other);
    WriteAll(File("other.smp"), TransformedBytes(other, plain, true));
    Type(File("other.smp"));
    dialogs.AnswerFile(File("other.mp3"));
    Click("btnConvertSingle");
    EXPECT_EQ(dialogs.History().back().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(dialogs.History().back().text,
              S("El archivo resultante no parece MP3; ¿fue encriptado con otra clave? La llave %1 sí lo desencripta "
                "en MP3.")
                  .arg(kept));
    // The file is still unscrambled with the key in force (false), even though the result is named
    // as not MP3.
    EXPECT_EQ(ReadAll(File("other.mp3")), Transformed(ReadAll(File("other.smp")), false)) << "converted all the same";

    ASSERT_TRUE(QDir().mkpath(File("music")));
    // a.smp is a sample scrambled with the key in force, so only b.smp counts. The line after the
    // count gives its path, then the kept key.
    WriteAll(File("music/a.smp"), Transformed(Sample("a"), true));
    WriteAll(File("music/b.smp"), TransformedBytes(other, plain, true));
    Control<QLineEdit>("edDirname")->setText(File("music"));
    Click("rbBatchToMp3");
    dialogs.AnswerQuestion(true);
    Click("btnBatchConvert");
    EXPECT_EQ(dialogs.History().back().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(dialogs.History().back().text,
              S("La conversión ha terminado.\r\nArchivos resultantes que no parecen MP3: 1. ¿Fueron encriptados con "
                "otra clave?\r\n%1: La llave %2 sí lo desencripta en MP3.")
                  .arg(File("music/b.smp"), kept));
}

// Scrambling with a key that changes nothing writes copies of the MP3 files: the single file and
// the batch say so in a warning.
TEST_F(NotMp3WarningTest, AKeyThatChangesNothingIsPointedOutAfterScrambling) {
    const QString unchanged = S("La llave en uso no cambia nada: los archivos .smp quedan iguales a sus MP3.");
    // A key file with a rotation count of 0 and an empty XOR key; LoadAlgorithm puts it in force.
    // Scrambling then writes bytes equal to the song.
    WriteAll(File("HexKey.key"), "[ROTATE]\r\nKIND=1\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=\r\n");
    LoadAlgorithm();
    const QByteArray song = Sample("song");
    WriteAll(File("song.mp3"), song);
    Type(File("song.mp3"));
    dialogs.AnswerFile(File("song.smp"));
    Click("btnConvertSingle");
    EXPECT_EQ(dialogs.History().back().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(dialogs.History().back().text, unchanged);
    EXPECT_EQ(ReadAll(File("song.smp")), song);

    ASSERT_TRUE(QDir().mkpath(File("music")));
    WriteAll(File("music/a.mp3"), song);
    Control<QLineEdit>("edDirname")->setText(File("music"));
    Click("rbBatchToSmp");
    dialogs.AnswerQuestion(true);
    Click("btnBatchConvert");
    EXPECT_EQ(dialogs.History().back().icon, Dialogs::Icon::Warning);
    // In a batch the same sentence follows the end-of-conversion line after CRLF.
    EXPECT_EQ(dialogs.History().back().text, S("La conversión ha terminado.\r\n") + unchanged);
    EXPECT_EQ(ReadAll(File("music/a.smp")), song);

    // Unscrambling says nothing of it.
    const std::size_t before = dialogs.History().size();
    Type(File("song.smp"));
    dialogs.AnswerFile(File("back.mp3"));
    Click("btnConvertSingle");
    // Only one entry is added (the save dialog), so converting the identical .smp back raises no
    // warning about the key.
    EXPECT_EQ(dialogs.History().size(), before + 1) << "the save dialog alone";
}
} // namespace
