// SPDX-License-Identifier: GPL-3.0-or-later
// The window program: tolvane [DEBUG] [--] [FILE], tolvane --help, tolvane --version. Start-up runs in this order: the activity log, the
// regional defaults, the audio plug-ins; then the application and the main window (with FILE in
// its file field). Shutdown runs in the reverse order: the window, the audio layer and its
// plug-ins, the log's closing line.
#include "AppError.h"
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "ErrorDisplay.h"
#include "MensajesPresenter.h"
#include "MzkDXPlayer.h"
#include "MzkProgressFrm.h"
#include "PathBytes.h"
#include "QtDialogs.h"
#include "ShutdownSignals.h"
#include "TolvaneApplication.h"
#include "TolvaneFrm.h"
#include "mzkDebugUtils.h"
#include "mzkUtilsFormats.h"

#include <QScreen>
#include <QStyle>
#include <cstdio>
#include <memory>
#include <optional>

namespace {
// Runs a shutdown step when its scope ends, on every path.
class AtExit {
public:
    explicit AtExit(void (*step)()) : m_step(step) {}
    ~AtExit() { m_step(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    void (*m_step)();
};

// The program's arguments after its name, each keeping its bytes.
QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << PathFromBytes(argv[i]);
    return arguments;
}

void LogStart() {
    LogEnter(QStringLiteral("Comienza el programa ..."));
}
void LogEnd() {
    LogExit(QStringLiteral("Termina el programa."));
}
} // namespace

int main(int argc, char** argv) {
    // Help, version and wrong usage need no window and start nothing.
    const WindowCommandLine commandLine = ParseWindowCommandLine(ArgumentsOf(argc, argv));
    switch (commandLine.action) {
    case WindowCommandLine::Action::Help:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stdout);
        return 0;
    case WindowCommandLine::Action::Version:
        std::puts("tolvane " TOLVANE_VERSION);
        return 0;
    case WindowCommandLine::Action::WrongUsage:
        std::fprintf(stderr, "tolvane: %s\nTry 'tolvane --help'.\n", commandLine.text.toLocal8Bit().constData());
        return 2;
    case WindowCommandLine::Action::Run:
        break;
    }
    if (const QString missing = MissingDisplay(ArgumentsOf(argc, argv)); !missing.isEmpty()) {
        std::fprintf(stderr, "tolvane: %s\n", missing.toLocal8Bit().constData());
        return 1;
    }
    InitDebugMode(ArgumentsOf(argc, argv));
    LogStart();
    const AtExit logEnd(LogEnd);
    SetRegionalDefaults();
    AudioStartup(IsDebugMode());
    const AtExit audioEnd(AudioShutdown);
    ShutdownSignals::Install();

    std::optional<DisplayFailureGuard> displayGuard(std::in_place);
    TolvaneApplication application(argc, argv);
    displayGuard.reset();
    ShutdownSignals::Watch();
    InstallDialogs(std::make_unique<QtDialogs>());
    SetProgressWindowFactory(MakeProgressWindow);
    InstallMensajesPresenter();

    // An error that escapes the start-up (a settings file that cannot be read) is shown, never an abort.
    try {
        TfrmTolvane window;
        if (commandLine.file)
            window.OpenFile(*commandLine.file);
        window.setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), window.screen()->availableGeometry()));
        if (ShutdownSignals::Requested())
            return 0;
        window.show();
        return application.exec();
    } catch (const OperationInterrupted&) {
        return 0;
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return 1;
    }
}
