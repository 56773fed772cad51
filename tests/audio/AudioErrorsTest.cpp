// SPDX-License-Identifier: GPL-3.0-or-later
// Failures of the layer and the codes BASS_ErrorGetCode reports for them.
#include "AudioTestSupport.h"
#include "PlayFile.h"

#include <gtest/gtest.h>

namespace {
// Creates a stream from the whole file (offset 0, length 0) with no flags. A failure returns
// handle 0 and leaves the reason in BASS_ErrorGetCode.
HSTREAM CreateByPath(const QString& path) {
    return BASS_StreamCreateFile(false, path.toUtf8().constData(), 0, 0, 0);
}

// Starts the layer on device 0 at 44100 Hz before each test and frees it afterwards, so every test
// in this suite begins with a running layer of its own.
class InitialisedLayer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr)); }
    void TearDown() override { BASS_Free(); }
};
} // namespace

// BASS_Init is never called here, so creating a stream, including through PlayFileStream, and
// freeing the layer all fail with BASS_ERROR_INIT.
TEST(UninitialisedLayer, StreamsAndFreeFailWithCode8) {
    EXPECT_EQ(CreateByPath(ToneFile(QStringLiteral("second.mp3"), Tone{})), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    const PlayFileStream refused(ToneFile(QStringLiteral("second.mp3"), Tone{}), 0);
    EXPECT_EQ(refused.Handle(), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_TRUE(refused.UserData().IsOpen()) << "a stream that was not created leaves its file open";
    EXPECT_FALSE(BASS_Free());
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

TEST(UninitialisedLayer, DevicesThatDoNotExistAreRefused) {
    // Neither device number names a device the layer has, so both are refused with
    // BASS_ERROR_DEVICE.
    for (const int device : {-2, 99}) {
        EXPECT_FALSE(BASS_Init(device, 44100, 0, nullptr, nullptr)) << device;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE) << device;
    }
    EXPECT_FALSE(BASS_Init(0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    // The order matters: the second successful start is what produces BASS_ERROR_ALREADY. The
    // closing BASS_Free is needed because this suite has no TearDown to stop the layer.
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
    EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    EXPECT_TRUE(BASS_Free());
}

TEST_F(InitialisedLayer, FilesThatCannotBeOpenedOrDecoded) {
    struct Case {
        QString path;
        int code;
    };
    // A missing file, an empty path and a directory all give BASS_ERROR_FILEOPEN. Only bytes that
    // can be opened but not recognised give BASS_ERROR_FILEFORM.
    for (const Case& c :
         {Case{QStringLiteral("/nonexistent/song.mp3"), BASS_ERROR_FILEOPEN}, Case{QString(), BASS_ERROR_FILEOPEN},
          Case{QStringLiteral("/tmp"), BASS_ERROR_FILEOPEN}, Case{RandomBytesFile(), BASS_ERROR_FILEFORM}}) {
        EXPECT_EQ(CreateByPath(c.path), 0u) << c.path.toStdString();
        EXPECT_EQ(BASS_ErrorGetCode(), c.code) << c.path.toStdString();
    }
}

TEST_F(InitialisedLayer, BadHandlesGiveCode5) {
    // A value that no stream creation in this test has returned.
    const HSTREAM unknown = 0x7654321;
    const auto expectHandleError = [](bool failed, const char* call) {
        EXPECT_TRUE(failed) << call;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE) << call;
    };
    expectHandleError(!BASS_ChannelPlay(unknown, true), "play");
    expectHandleError(!BASS_ChannelStop(unknown), "stop");
    // BASS_ChannelIsActive has no failure value of its own, so a bad handle shows only as
    // "stopped" together with the error code.
    expectHandleError(BASS_ChannelIsActive(unknown) == BASS_ACTIVE_STOPPED, "active");
    expectHandleError(BASS_ChannelGetLevel(unknown) == BASS_FAILED, "level");
    expectHandleError(!BASS_StreamFree(unknown), "free");
    // Handle 0, the value creation returns on failure, is also treated as a bad handle.
    expectHandleError(!BASS_ChannelPlay(0, true), "play 0");
}

TEST_F(InitialisedLayer, DecodingChannelsAreNotPlayedAndStreamsDoNotOutliveTheLayer) {
    const QString path = ToneFile(QStringLiteral("second.mp3"), Tone{});
    const HSTREAM decoding = BASS_StreamCreateFile(false, path.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(decoding, 0u);
    // A stream opened with BASS_STREAM_DECODE can be read but not played; the layer answers with
    // code 38.
    EXPECT_FALSE(BASS_ChannelPlay(decoding, true));
    EXPECT_EQ(BASS_ErrorGetCode(), 38);

    const HSTREAM played = CreateByPath(path);
    ASSERT_NE(played, 0u);
    EXPECT_NE(played, decoding);
    // Freeing and restarting the layer drops every stream, so the old handle becomes a bad handle
    // even though the layer is running again.
    ASSERT_TRUE(BASS_Free());
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_FALSE(BASS_ChannelPlay(played, true));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}
