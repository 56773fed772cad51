// SPDX-License-Identifier: GPL-3.0-or-later
// Playing the file of the file box, the play and stop buttons and the level meter, on the
// "no sound" device, which plays in real time.
#include "Player.h"
#include "AudioTestSupport.h"
#include "Codec.h"
#include "CodecFixtures.h"
#include "ErrorDisplay.h"
#include "KeyFile.h"
#include "MzkLevel.h"
#include "SinkRecorder.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// Louder on the left than on the right, so that the meter shows which channel it follows. Long
// enough to be still playing when a loaded machine lets the test look late.
const Tone SongTone{.seconds = 1.5, .leftAmplitude = 1.0, .rightAmplitude = 0.5};
constexpr int SongMeterValue = 84; // a right-channel level of about 16384

const QString CreateError = QStringLiteral("No fué posible crear el stream (%1)");

QFileInfoList OpenDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

// The descriptor open on the file, or -1.
int DescriptorOf(const QString& path) {
    for (const QFileInfo& descriptor : OpenDescriptors())
        if (descriptor.symLinkTarget() == QFileInfo(path).canonicalFilePath())
            return descriptor.fileName().toInt();
    return -1;
}

// Runs the event loop (and so the window's timer) until done is true or the timeout passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}
} // namespace

// The window on the "no sound" device with the Spanish texts, and a key of three bytes with a
// rotation, so that a scrambled file played without unscrambling does not decode.
class PlayerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAll(File("HexKey.key"), "[ROTATE]\r\nKIND=1\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=0x3C,0x7E,0x14\r\n");
        WriteSettings("spa.lan");
        window = Start();
        ASSERT_EQ(Algorithm()->Key.size(), 3u);
        plain = ToneFile(QStringLiteral("song.mp3"), SongTone);
    }
    void TearDown() override {
        StopPlayer();
        window.reset();
        WindowTest::TearDown();
    }

    // The song under a name in the program's folder, its bytes scrambled or plain.
    QString Song(const QString& name, bool scrambled) {
        const QString path = folder.File(name);
        QDir().mkpath(QFileInfo(path).path());
        if (scrambled)
            WriteScrambledCopy(plain, path);
        else
            QFile::copy(plain, path);
        return path;
    }

    // One tick of the window's timer.
    void Tick() { ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "TimerTimer")); }
    // Chooses the file and clicks play, with the buttons brought up to date first.
    void Play(const QString& path) {
        Tick();
        Control<QLineEdit>(*window, "edFileName")->setText(path);
        ASSERT_TRUE(PlayButton()->isEnabled());
        PlayButton()->click();
    }
    void Stop() {
        Tick();
        ASSERT_TRUE(StopButton()->isEnabled());
        StopButton()->click();
    }
    QToolButton* PlayButton() { return Control<QToolButton>(*window, "btnPlay"); }
    QToolButton* StopButton() { return Control<QToolButton>(*window, "btnStop"); }
    int MeterValue() { return Control<TMzkLevel>(*window, "MzkLevel")->Level(); }

    // The messages shown since the count of earlier ones.
    std::vector<ScriptedDialogs::Shown> ShownSince(std::size_t earlier) const {
        return {dialogs.History().begin() + static_cast<std::ptrdiff_t>(earlier), dialogs.History().end()};
    }

    std::unique_ptr<TfrmTolvane> window;
    QString plain;
};

TEST_F(PlayerTest, SmpNamesPlayUnscrambledAndEveryOtherNameByPath) {
    const struct {
        const char* name;
        bool scrambled;
        const char* error; // the description of the layer's error, or none when it plays
    } cases[] = {
        {"song.SMP", true, nullptr},
        {"song.smp", true, nullptr},
        {"song.sMp", true, nullptr},
        {"song.smp.mp3", false, nullptr},
        {"song", false, nullptr},
        {"song.wav", false, nullptr},
        {"folder.smp/song", false, nullptr},
        // The name decides, not the bytes.
        {"plain.smp", false, "unsupported file format"},
        {"scrambled.mp3", true, "unsupported file format"},
        {"folder.smp/scrambled", true, "unsupported file format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shown = dialogs.History().size();
        Play(Song(QString::fromUtf8(c.name), c.scrambled));
        if (c.error) {
            ASSERT_EQ(ShownSince(shown).size(), 1u);
            EXPECT_EQ(ShownSince(shown)[0].text, CreateError.arg(QString::fromUtf8(c.error)));
            EXPECT_EQ(CurrentStream(), 0u);
            EXPECT_EQ(PlayFile(), nullptr) << "no file stays open for a stream that was not made";
            continue;
        }
        EXPECT_TRUE(ShownSince(shown).empty());
        ASSERT_NE(CurrentStream(), 0u);
        EXPECT_EQ(PlayFile() != nullptr, c.scrambled);
        std::this_thread::sleep_for(250ms);
        Tick();
        EXPECT_TRUE(StopButton()->isEnabled());
        EXPECT_NEAR(MeterValue(), SongMeterValue, 1);
        Stop();
    }
}

TEST_F(PlayerTest, AnEmptyFileBoxIsHandedToTheLayerAndItsErrorShown) {
    Play(QString());
    ASSERT_EQ(dialogs.History().size(), 1u);
    const ScriptedDialogs::Shown& shown = dialogs.History()[0];
    EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::Kind::Message);
    EXPECT_EQ(shown.icon, Dialogs::Icon::None);
    EXPECT_EQ(shown.title, ApplicationTitle());
    EXPECT_EQ(shown.text, QStringLiteral("No fué posible crear el stream (can't open the file)"));
    EXPECT_EQ(CurrentStream(), 0u);
    Tick();
    EXPECT_TRUE(PlayButton()->isEnabled());
    EXPECT_FALSE(StopButton()->isEnabled());
}

// A ".smp" file that the key in force does not unscramble into MP3 names the kept key that does.
TEST_F(PlayerTest, ASmpFileOfAKeptKeyNamesThatKey) {
    const TAlgorithm other = MakeSettings({0x01, 0xFF, 0x10, 200}, 2, 1, 5);
    ASSERT_TRUE(QDir().mkpath(KeptKeysFolder()));
    const QString kept = KeptKeysFolder() + QStringLiteral("HexKey-20250101-101010.key");
    WriteAll(kept, KeyFileOf(other));
    const QString song = File("other.smp");
    WriteAll(song, TransformedBytes(other, ReadAll(plain), true));
    Play(song);
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].text, CreateError.arg(QStringLiteral("unsupported file format")) +
                                             QStringLiteral("\r\nLa llave %1 sí lo desencripta en MP3.").arg(kept));
    EXPECT_EQ(CurrentStream(), 0u);

    // Without a kept key that fits, the error alone.
    QFile::remove(kept);
    Play(song);
    ASSERT_EQ(dialogs.History().size(), 2u);
    EXPECT_EQ(dialogs.History()[1].text, CreateError.arg(QStringLiteral("unsupported file format")));
}

TEST_F(PlayerTest, ASmpFileThatCannotBeOpenedGoesToTheErrorDisplay) {
    const QString missing = File("missing.smp");
    // What the application's error display does with an error that escapes a handler.
    ShowingErrors([&] { Play(missing); });
    ASSERT_EQ(dialogs.History().size(), 1u);
    const ScriptedDialogs::Shown& shown = dialogs.History()[0];
    EXPECT_EQ(shown.icon, Dialogs::Icon::Error);
    EXPECT_EQ(shown.text,
              QStringLiteral("Cannot open file \"%1\". No existe el archivo o el directorio.").arg(missing));
    EXPECT_EQ(CurrentStream(), 0u);
    Tick();
    EXPECT_TRUE(PlayButton()->isEnabled());
}

TEST_F(PlayerTest, ButtonsSwapAtTheNextTickAndTheMeterFollowsTheRightChannel) {
    // Without a stream the layer is not asked: the error code of the failed call before stays.
    EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    ASSERT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    Tick();
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY) << "the layer was asked without a stream";
    EXPECT_TRUE(PlayButton()->isEnabled());
    EXPECT_FALSE(StopButton()->isEnabled());
    EXPECT_EQ(MeterValue(), 0);

    const QString song = Song(QStringLiteral("song.smp"), true);
    Play(song);
    const HSTREAM stream = CurrentStream();
    ASSERT_NE(stream, 0u);
    EXPECT_FALSE(PlayButton()->isEnabled()) << "disabled at once";
    PlayButton()->click();
    EXPECT_EQ(CurrentStream(), stream) << "a second click started another stream";
    Tick();
    EXPECT_FALSE(PlayButton()->isEnabled());
    EXPECT_TRUE(StopButton()->isEnabled());
    std::this_thread::sleep_for(250ms);
    Tick();
    EXPECT_NEAR(MeterValue(), SongMeterValue, 1);

    Stop();
    EXPECT_EQ(CurrentStream(), 0u);
    Tick();
    EXPECT_TRUE(PlayButton()->isEnabled());
    EXPECT_FALSE(StopButton()->isEnabled());
    EXPECT_EQ(MeterValue(), 0);

    // Played to its end, by the window's own timer: the ended stream stays current, its level
    // query fails and the meter shows 0.
    Play(song);
    const HSTREAM ended = CurrentStream();
    ASSERT_TRUE(WaitFor([&] { return StopButton()->isEnabled(); }, 1s));
    ASSERT_TRUE(WaitFor([&] { return PlayButton()->isEnabled(); }, 10s));
    EXPECT_FALSE(StopButton()->isEnabled());
    EXPECT_EQ(CurrentStream(), ended);
    EXPECT_EQ(MeterValue(), 0);
}

TEST_F(PlayerTest, TheReaderDeliversAtMost1024BytesSeeksWithTheKeyAndClosesOnce) {
    const QByteArray plainBytes = ReadAll(plain);
    // Made but not played, so that the layer does not read meanwhile.
    const QString song = Song(QStringLiteral("song.smp"), true);
    ASSERT_NE(StartPlayerStream(song), 0u);
    PlayFileReader* reader = PlayFile();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(PlayFileLength(reader), static_cast<std::uint64_t>(plainBytes.size()));
    QByteArray buffer(4096, '\0');
    ASSERT_TRUE(PlayFileSeek(0, reader));
    ASSERT_EQ(PlayFileRead(buffer.data(), 4096, reader), 1024u);
    EXPECT_EQ(buffer.left(1024), plainBytes.left(1024));
    ASSERT_TRUE(PlayFileSeek(1000, reader));
    EXPECT_EQ(PlayKeyPos(), 1);
    ASSERT_EQ(PlayFileRead(buffer.data(), 4096, reader), 1024u);
    EXPECT_EQ(buffer.left(1024), plainBytes.mid(1000, 1024));
    EXPECT_EQ(PlayKeyPos(), 2024 % 3);
    ASSERT_TRUE(PlayFileSeek(static_cast<std::uint64_t>(plainBytes.size()), reader));
    EXPECT_EQ(PlayFileRead(buffer.data(), 4096, reader), 0u);

    const int descriptor = DescriptorOf(song);
    ASSERT_GE(descriptor, 0);
    PlayFileClose(reader);
    EXPECT_EQ(DescriptorOf(song), -1);
    // Another file takes over the number: the later closes must leave it alone.
    QFile other(plain);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    ASSERT_EQ(::dup2(other.handle(), descriptor), descriptor);
    char bytes[4];
    PlayFileClose(reader);
    EXPECT_EQ(::pread(descriptor, bytes, sizeof bytes, 0), 4);
    ASSERT_TRUE(BASS_StreamFree(CurrentStream())) << "which closes its reader once more";
    EXPECT_EQ(::pread(descriptor, bytes, sizeof bytes, 0), 4);
    ::close(descriptor);
}

TEST_F(PlayerTest, EachPlayReleasesTheStreamAndTheFileItReplaces) {
    const QString song = Song(QStringLiteral("song.smp"), true);
    Play(song);
    HSTREAM previous = CurrentStream();
    Stop();
    const qsizetype descriptors = OpenDescriptors().size();
    for (int i = 0; i < 5; ++i) {
        Play(song);
        ASSERT_NE(CurrentStream(), 0u);
        EXPECT_EQ(BASS_ChannelGetLength(previous, BASS_POS_BYTE), ~std::uint64_t{0});
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE) << "the replaced stream is released";
        previous = CurrentStream();
        Stop();
    }
    EXPECT_EQ(OpenDescriptors().size(), descriptors);
}

TEST_F(PlayerTest, ReloadingTheKeyWhilePlayingKeepsTheSoundRight) {
    const QString song = Song(QStringLiteral("song.smp"), true);
    // Decoded side by side with the plain file, the key reloaded (as the key dialog's OK does)
    // between the reads.
    {
        const HSTREAM reference =
            BASS_StreamCreateFile(false, QFile::encodeName(plain).constData(), 0, 0, BASS_STREAM_DECODE);
        const std::vector<std::int16_t> expected = DecodeAll(reference);
        const PlayFileStream reloadedStream(song, BASS_STREAM_DECODE);
        const HSTREAM reloaded = reloadedStream.Handle();
        ASSERT_NE(reloaded, 0u);
        std::vector<std::int16_t> decoded;
        for (std::vector<std::int16_t> part; !(part = DecodeFrames(reloaded, 700)).empty();) {
            decoded.insert(decoded.end(), part.begin(), part.end());
            LoadAlgorithm();
        }
        EXPECT_EQ(decoded, expected);
    }
    // Played by the window, with the settings swapped for equal ones over and over.
    Play(song);
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(50ms);
        SetAlgorithm(*Algorithm());
        LoadAlgorithm();
        if (i >= 2) {
            Tick();
            EXPECT_NEAR(MeterValue(), SongMeterValue, 1) << "at " << (i + 1) * 50 << " ms";
        }
    }
}

// A PulseAudio server of the test's own with a null sink, started on demand; its socket is where
// PULSE_SERVER (set by the test) points. Ended with the object.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QString& runtimeFolder) : m_folder(runtimeFolder) {}
    ~PrivateSoundServer() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(30000))
                m_server.kill();
            m_server.waitForFinished();
        }
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    QString Address() const { return QStringLiteral("unix:") + m_folder + QStringLiteral("/pulse/native"); }

    // Starts the server and waits until it answers.
    bool Start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder);
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--disallow-exit"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                        QStringLiteral("--load=module-null-sink sink_name=private_sink")});
        if (!m_server.waitForStarted())
            return false;
        // Answers once its socket takes connections: pactl tells.
        for (int attempt = 0; attempt < 600 && m_server.state() == QProcess::Running; ++attempt) {
            QProcess info;
            QProcessEnvironment client = QProcessEnvironment::systemEnvironment();
            client.insert(QStringLiteral("PULSE_SERVER"), Address());
            info.setProcessEnvironment(client);
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            if (info.waitForFinished(30000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

private:
    QString m_folder;
    QProcess m_server;
};

// Started while no sound server runs, the window says in plain words that there is no sound
// output; once a server runs, Play starts the audio layer and plays, without a restart.
TEST_F(WindowTest, PlayWorksOnceASoundServerAppearsAfterTheStart) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    PrivateSoundServer server(runtime.path());
    const ScopedEnvironment pulseServer("PULSE_SERVER", server.Address().toUtf8());
    const ScopedEnvironment sdlDriver("SDL_AUDIODRIVER", "pulseaudio");
    WriteAll(File("tolvane.ini"), "[AUDIO]\r\nDEVICE=-1\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n");
    const auto window = Start();
    const QString song = File("tone.smp");
    WriteScrambledCopy(ToneFile(QStringLiteral("late.mp3"), Tone{.seconds = 1.0}), song);
    auto* play = Control<QToolButton>(*window, "btnPlay");
    auto* stop = Control<QToolButton>(*window, "btnStop");
    Control<QLineEdit>(*window, "edFileName")->setText(song);

    play->click();
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(
        dialogs.History().back().text,
        QStringLiteral("No hay salida de sonido: no se encontró un servidor de sonido ni un dispositivo de audio."));
    EXPECT_EQ(CurrentStream(), 0u);

    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(WaitFor([&] { return play->isEnabled(); }, 10s));
    play->click();
    EXPECT_EQ(dialogs.History().size(), 1u) << dialogs.History().back().text.toStdString();
    ASSERT_TRUE(WaitFor([&] { return stop->isEnabled(); }, 10s)) << "playing";
    StopPlayer();
    BASS_Free();
}

// The real output path: the window on the default device, which is the PulseAudio null sink.
TEST_F(WindowTest, AScrambledToneChosenAndPlayedComesOutOfTheSinkAt440Hz) {
    REQUIRE_NULL_SINK(sink);
    WriteAll(File("tolvane.ini"), "[AUDIO]\r\nDEVICE=-1\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n");
    SinkRecorder recorder(sink);
    ASSERT_TRUE(recorder.Started());
    const auto window = Start();
    const QString song = File("tone.smp");
    WriteScrambledCopy(ToneFile(QStringLiteral("sink.mp3"), Tone{.seconds = 1.5, .rightAmplitude = 0.5}), song);

    Control<QLineEdit>(*window, "edFileName")->setText(song);
    Control<QToolButton>(*window, "btnPlay")->click();
    EXPECT_TRUE(dialogs.History().empty());
    auto* meter = Control<TMzkLevel>(*window, "MzkLevel");
    int loudest = 0;
    ASSERT_TRUE(WaitFor([&] { return Control<QToolButton>(*window, "btnStop")->isEnabled(); }, 1s));
    EXPECT_TRUE(WaitFor(
        [&] {
            loudest = std::max(loudest, static_cast<int>(meter->Level()));
            return Control<QToolButton>(*window, "btnPlay")->isEnabled();
        },
        10s));
    std::this_thread::sleep_for(300ms);
    StopPlayer();
    BASS_Free();

    ExpectHeardTone(recorder.Stop(), 1.5, 440.0);
    EXPECT_NEAR(loudest, 84, 1) << "the right channel's level while it played";
}
