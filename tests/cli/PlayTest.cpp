// SPDX-License-Identifier: GPL-3.0-or-later
// tolvane-cli play, end to end on the "no sound" device, in a program folder of its own.
#include "CliFixture.h"
#include "TestSupport.h"
#include "ToneFiles.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
class PlayCommand : public CliFixture {
protected:
    PlayCommand() {
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + S("/bass_sndfile.so"), File("bass_sndfile.so")));
    }

    // Plays the file without sound; the seconds it took.
    double PlayWithoutSound(const QString& file, Result& result) const {
        QElapsedTimer timer;
        timer.start();
        result = Run({S("play"), S("--device"), S("0"), file});
        return timer.elapsed() / 1000.0;
    }
};

struct PlayedCase {
    const char* name;
    Tone tone;
};

void PrintTo(const PlayedCase& played, std::ostream* os) {
    *os << played.name;
}

class PlaysToTheEnd : public PlayCommand, public ::testing::WithParamInterface<PlayedCase> {};
} // namespace

TEST_P(PlaysToTheEnd, InTheTimeOfTheFile) {
    const QString name = S(GetParam().name);
    const bool scrambled = name.endsWith(S(".SMP"));
    const QString made = File(scrambled ? S("tone.mp3") : name);
    if (name.endsWith(S(".wav")))
        WriteTone(made, GetParam().tone);
    else
        WriteToneMp3(made, GetParam().tone);
    if (scrambled) {
        ASSERT_EQ(Run({S("convert"), S("--to"), S("smp"), made, File(name)}).status, 0);
    }

    Result result;
    const double seconds = PlayWithoutSound(File(name), result);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    // Played in real time to its end: never sooner. How much longer a busy machine takes is no
    // fault; the figure is bench/cli_play.sh's.
    EXPECT_GT(seconds, 1.95);
}

INSTANTIATE_TEST_SUITE_P(Files, PlaysToTheEnd,
                         ::testing::Values(PlayedCase{"tone.mp3", Tone{.seconds = 2.0}},
                                           PlayedCase{"tone.SMP", Tone{.seconds = 2.0}},
                                           PlayedCase{"tone48.mp3", Tone{.rate = 48000, .seconds = 2.0}},
                                           PlayedCase{"tone.wav", Tone{.rate = 22050, .channels = 1, .seconds = 2.0}}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(PlayCommand, FilesThatCannotBePlayedEndWithTheLayersErrorText) {
    WriteAll(File("noise.mp3"), QByteArray(8192, '\x5A'));
    struct Case {
        QStringList arguments;
        QString text;
    };
    for (const Case& c : {Case{{S("--device"), S("0"), File("missing.mp3")}, S("(can't open the file)")},
                          Case{{S("--device"), S("0"), File("noise.mp3")}, S("(unsupported file format)")},
                          Case{{S("--device"), S("0"), File("missing.smp")}, S("Cannot open file")},
                          Case{{S("--device"), S("99"), File("noise.mp3")}, S("(illegal device number)")}}) {
        const Result result = Run(QStringList{S("play")} + c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.err.contains(c.text)) << result.err.toStdString();
    }
}

// No sound server and no device: one line in plain words, and none of ALSA's own error lines (an
// empty ALSA configuration has no default device on any machine).
TEST_F(PlayCommand, WithoutAnyOutputItSaysSoInPlainWordsAndAlsaKeepsQuiet) {
    WriteAll(File("empty.conf"), "");
    WriteAll(File("noise.mp3"), QByteArray(8192, '\x5A'));
    const ScopedEnvironment pulse("PULSE_SERVER", QFile::encodeName(S("unix:") + File("no-server")));
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "alsa");
    const ScopedEnvironment alsa("ALSA_CONFIG_PATH", QFile::encodeName(File("empty.conf")));
    const Result result = RunProcess({S("play"), File("noise.mp3")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, S("tolvane-cli: No hay salida de sonido: no se encontró un servidor de sonido ni un "
                            "dispositivo de audio.\n"));
}
