// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "Bass.h"
#include "CliConversion.h"
#include "CliOutput.h"
#include "Codec.h"
#include "Commands.h"
#include "FileNames.h"
#include "Interrupt.h"
#include "Mp3FileProbe.h"
#include "MzkDXPlayer.h"
#include "PathBytes.h"
#include "Player.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>
#include <unistd.h>

namespace {
constexpr auto Tick = std::chrono::milliseconds(50);
constexpr int BarWidth = 30;
constexpr int MeterMax = 90;

// The layer with its plug-ins, from the start of the command to its end.
class AudioSession {
public:
    // A constructor that throws runs no destructor, so on failure the audio is shut down here
    // before the error is raised.
    explicit AudioSession(int device) {
        AudioStartup(false);
        if (!StartAudioLayer(device, nullptr)) {
            const int code = BASS_ErrorGetCode();
            AudioShutdown();
            // The error is read before AudioShutdown. It becomes "no output" when NoSoundOutput
            // judges the code so, and otherwise a stream error with the code's reason.
            throw AppError(NoSoundOutput(code) ? Message(Text::NO_AUDIO_OUTPUT)
                                               : Message(Text::COULD_NOT_CREATE_STREAM, {AudioErrorReason(code)}));
        }
    }
    ~AudioSession() { AudioShutdown(); }
    // Copying is deleted so that each startup is matched by exactly one shutdown.
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;
};

// Whether a ".smp" file's start, unscrambled with the settings in force, does not look like MP3.
bool UnscramblesIntoNoMp3(const QString& path) {
    // A file that is not ".smp" is never blamed on the key.
    if (!IsSmpName(path))
        return false;
    try {
        // The probe uses the settings in force; only a NotMp3 verdict counts as a key mismatch.
        return Mp3FileProbe(path).Verdict(*Algorithm()) == Mp3Verdict::NotMp3;
    } catch (const AppError&) {
        return false; // the file itself is the trouble, not the key
    }
}

// A playing file: by path, or a ".smp" file through the player's file operations.
class PlayedFile {
public:
    explicit PlayedFile(const QString& path) : m_stream(path) {
        // A zero handle means the stream could not be opened. Play is called with restart true, so
        // it starts from the beginning.
        if (!m_stream.Handle() || !BASS_ChannelPlay(m_stream.Handle(), true)) {
            QString error =
                AboutFile(path, Message(Text::COULD_NOT_PLAY_FILE, {AudioErrorReason(BASS_ErrorGetCode())}));
            // The wrong-key note and the hint from FittingKeyNote are appended only when the
            // unscrambled start does not look like MP3.
            if (UnscramblesIntoNoMp3(path))
                error += u' ' + Message(Text::CLI_WRONG_KEY) + FittingKeyNote(path, {QStringLiteral("play")}, {path});
            throw AppError(error);
        }
    }

    HSTREAM Stream() const { return m_stream.Handle(); }

private:
    PlayerStream m_stream;
};

QString Time(double seconds) {
    // Negative seconds count as 0 and fractions are dropped: 75.9 gives "1:15".
    const int whole = std::max(0, static_cast<int>(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar(u'0'));
}

// "name  0:03 / 0:10  [#######.......]": the louder channel on the meter's scale.
void ShowStatus(const QString& name, HSTREAM stream) {
    const double position = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
    const std::uint64_t length = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    const std::uint32_t level = BASS_ChannelGetLevel(stream);
    const int decibels =
        level == BASS_FAILED ? 0 : LevelToDecibels(static_cast<std::uint16_t>(std::max(level & 0xFFFFu, level >> 16)));
    // Decibels scale onto 30 characters over 90: 45 dB fills 15, and anything from 90 up fills all
    // 30.
    const int filled = std::min(BarWidth, decibels * BarWidth / MeterMax);
    const QString total =
        length == ~std::uint64_t{0} ? QStringLiteral("?") : Time(BASS_ChannelBytes2Seconds(stream, length));
    // "\r" returns to the start of the line, and "\033[K" clears what a longer earlier line left
    // behind.
    const QString line = QStringLiteral("\r%1  %2 / %3  [%4%5]\033[K")
                             .arg(name, Time(position), total, QString(filled, u'#'), QString(BarWidth - filled, u'.'));
    const QByteArray bytes = PathForDisplay(line).toLocal8Bit();
    std::FILE* errors = OutputStreams().err;
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), errors);
    std::fflush(errors);
}

int Play(const CliOptions& options) {
    // At least one file is required, with no upper limit.
    const QStringList& files = options.Operands(1, std::numeric_limits<qsizetype>::max());
    int device = -1;
    if (options.Has(QStringLiteral("device"))) {
        bool ok = false;
        // Only a non-number is rejected here; -1, the default, means the system's output.
        device = options.Value(QStringLiteral("device")).toInt(&ok);
        if (!ok)
            throw UsageError(Message(Text::CLI_INVALID_DEVICE, {options.Value(QStringLiteral("device"))}));
    }
    // The status line is drawn only when standard error is a terminal and --quiet is absent.
    const bool show = !options.Has(QStringLiteral("quiet")) && ErrorsToTerminal();
    // The handler is installed before playback, so Ctrl-C ends the loop below instead of the
    // program.
    InstallInterruptHandler();
    // One session covers every file, and its destructor also runs when PlayedFile throws, which
    // ends the run with the remaining files unplayed.
    const AudioSession session(device);
    for (const QString& path : files) {
        const PlayedFile played(path);
        const QString name = PathFileName(path);
        // The channel is polled every 50 ms until it stops playing or a signal arrives.
        while (BASS_ChannelIsActive(played.Stream()) == BASS_ACTIVE_PLAYING && !Interrupted()) {
            if (show)
                ShowStatus(name, played.Stream());
            std::this_thread::sleep_for(Tick);
        }
        if (show)
            std::fputs("\r\033[K", OutputStreams().err);
        if (Interrupted())
            return InterruptedStatus();
    }
    return ExitSuccess;
}
} // namespace

CliCommand PlayCommand() {
    return {QStringLiteral("play"),
            QStringLiteral("[--device N] FILE..."),
            QStringLiteral("Plays each file to its end: \".smp\" files are unscrambled while they play. Device -1 "
                           "(the default) is the system's output, 0 plays without sound, N the N-th output device. "
                           "Ctrl-C stops."),
            {{QStringLiteral("device"), QStringLiteral("N"), QStringLiteral("the output device (default -1)")}},
            Play};
}
