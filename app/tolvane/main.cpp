// The window program: tolvane [DEBUG] [FILE]. Start-up runs in this order: the activity log, the
// regional defaults, the audio plug-ins; then the application and the main window (with FILE in
// its file field). Shutdown runs in the reverse order: the window, the audio layer and its
// plug-ins, the log's closing line.
#include "CommandLine.h"
#include "MensajesPresenter.h"
#include "MzkDXPlayer.h"
#include "MzkProgressFrm.h"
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

void LogStart() {
    LogEnter(QStringLiteral("Comienza el programa ..."));
}
void LogEnd() {
    LogExit(QStringLiteral("Termina el programa."));
}
} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    InitDebugMode(arguments);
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

    TfrmTolvane window;
    // The application's arguments no longer hold Qt's own options (such as -style).
    if (const std::optional<QString> file = FileArgument(QCoreApplication::arguments().mid(1)))
        window.OpenFile(*file);
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), window.screen()->availableGeometry()));
    if (ShutdownSignals::Requested())
        return 0;
    window.show();
    return application.exec();
}
