// The window program: tolvane [DEBUG] [FILE]. Start-up runs in this order: the activity log, the
// regional defaults, the audio plug-ins; then the application and the main window (with FILE in
// its file field). Shutdown runs in the reverse order: the window, the audio layer and its
// plug-ins, the log's closing line.
#include "AppError.h"
#include "CommandLine.h"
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
    InitDebugMode(ArgumentsOf(argc, argv));
    LogStart();
    const AtExit logEnd(LogEnd);
    SetRegionalDefaults();
    AudioStartup(IsDebugMode());
    const AtExit audioEnd(AudioShutdown);
    ShutdownSignals::Install();

    TolvaneApplication application(argc, argv);
    ShutdownSignals::Watch();
    InstallDialogs(std::make_unique<QtDialogs>());
    SetProgressWindowFactory(MakeProgressWindow);
    InstallMensajesPresenter();

    // An error that escapes the start-up (a settings file that cannot be read) is shown, never an abort.
    try {
        TfrmTolvane window;
        // The application has taken Qt's own options (such as -style) out of argc and argv.
        if (const std::optional<QString> file = FileArgument(ArgumentsOf(argc, argv)))
            window.OpenFile(*file);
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
