// SPDX-License-Identifier: GPL-3.0-or-later
// Plug-ins found by the start-up code, and files that are not plug-ins.
#include "AudioTestSupport.h"
#include "MzkDXPlayer.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {
// Each test starts from a folder holding the real sndfile plug-in, a text file named like a
// plug-in and a copy of a real shared library, plus two tone files; the layer runs on the no-sound
// device 0 and no plug-in is loaded yet.
class Plugins : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + QStringLiteral("/bass_sndfile.so"),
                                m_folder.File(QStringLiteral("bass_sndfile.so"))));
        WriteAll(m_folder.File(QStringLiteral("bassfake.so")), "not a shared object");
        Dl_info library{};
        // dladdr finds the shared object that holds libsndfile's sf_version_string, and its copy
        // is a real library that lacks the plug-in entry point.
        ASSERT_NE(dladdr(reinterpret_cast<void*>(&sf_version_string), &library), 0);
        ASSERT_TRUE(QFile::copy(QFile::decodeName(library.dli_fname), m_folder.File(QStringLiteral("basslibrary.so"))));
        m_wav = ToneFile(QStringLiteral("tone.wav"), Tone{.rate = 48000, .leftAmplitude = 0.7, .rightAmplitude = 0.7});
        m_flac = ToneFile(QStringLiteral("tone.flac"), Tone{.channels = 1, .leftAmplitude = 0.7});
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    }
    void TearDown() override {
        AudioShutdown();
        // The variable is cleared so that the folder set by the debug-mode test does not reach
        // later tests.
        qunsetenv("TOLVANE_PLUGIN_DIR");
    }

    static HSTREAM Open(const QString& path) {
        return BASS_StreamCreateFile(false, path.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
    }
    // The file decodes to the tone, at the right pitch.
    static void ExpectTone(const QString& path) {
        const HSTREAM stream = Open(path);
        ASSERT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
        const std::vector<std::int16_t> samples = DecodeAll(stream);
        // Stereo 16-bit samples at 44100 per second, so size / 2 / 44100 gives seconds and 88200
        // samples make one second; a sine changes sign twice per cycle, so 880 changes per second
        // mean 440 Hz.
        EXPECT_NEAR(samples.size() / 2 / 44100.0, 1.0, 0.01);
        EXPECT_NEAR(SignChangesPerSecond(samples, 1, 44100), 880.0, 4.0);
    }

    TempProgramFolder m_folder;
    QString m_wav;
    QString m_flac;
};
} // namespace

TEST_F(Plugins, StartupLoadsThePluginsOfTheProgramFolderWhichPlayWavAndFlac) {
    // Before start-up no plug-in is loaded, so the WAV file is refused as an unknown format.
    EXPECT_EQ(Open(m_wav), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << "no plug-in yet";

    AudioStartup(false);
    ExpectTone(m_wav);
    ExpectTone(m_flac);
    const HSTREAM played = BASS_StreamCreateFile(false, m_wav.toUtf8().constData(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(played, true));
    EXPECT_EQ(BASS_ChannelIsActive(played), BASS_ACTIVE_PLAYING);

    // Start-up has already loaded bass_sndfile.so, so loading it again is refused with
    // BASS_ERROR_ALREADY.
    EXPECT_EQ(BASS_PluginLoad("bass_sndfile.so", 0), 0u) << "already loaded";
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
}

TEST_F(Plugins, FilesThatAreNotPluginsAreRefusedAndChangeNothing) {
    EXPECT_EQ(BASS_PluginLoad("bassfake.so", 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(BASS_PluginLoad("basslibrary.so", 0), 0u) << "a shared object without the entry point";
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(BASS_PluginLoad("bassmissing.so", 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    // The refused loads leave the layer as it was, and the WAV file still finds no decoder.
    EXPECT_EQ(Open(m_wav), 0u);

    const HPLUGIN plugin = BASS_PluginLoad("bass_sndfile.so", 0);
    ASSERT_NE(plugin, 0u) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_PluginLoad("bassfake.so", 0), 0u);
    ExpectTone(m_wav);

    // A stream keeps its plug-in's code until it is released.
    const HSTREAM stream = Open(m_flac);
    ASSERT_NE(stream, 0u);
    EXPECT_TRUE(BASS_PluginFree(plugin));
    // The handle is gone after the first free, so a second free fails with BASS_ERROR_HANDLE.
    EXPECT_FALSE(BASS_PluginFree(plugin));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_NEAR(SignChangesPerSecond(DecodeAll(stream), 0, 44100), 880.0, 4.0);
    // New streams can no longer use the freed plug-in.
    EXPECT_EQ(Open(m_wav), 0u);
}

TEST_F(Plugins, DebugModeSearchesTheFolderOfTheEnvironmentOnly) {
    AudioStartup(true);
    EXPECT_EQ(Open(m_wav), 0u) << "TOLVANE_PLUGIN_DIR unset: nothing loaded";

    TempProgramFolder otherProgram; // the debug folder is not the program's folder
    // Pointing the variable at the folder with the plug-ins makes a second debug start-up load
    // them.
    qputenv("TOLVANE_PLUGIN_DIR", QFile::encodeName(m_folder.Path()));
    AudioStartup(true);
    ExpectTone(m_flac);
}
