// The window program. Start-up runs in this order: the activity log, the regional defaults, the
// audio plug-ins; then the application and the main window. Shutdown runs in the reverse order:
// the window, the audio layer and its plug-ins, the log's closing line.
#include "AppError.h"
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

#include <QFile>
#include <QFontDatabase>
#include <QScreen>
#include <QStyle>
#include <memory>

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

// The forms are laid out for Tahoma at 11 pixels. Where the system has no Tahoma, the metric-compatible
// one of Debian's fonts-wine package is used when it is installed.
void AddTahoma() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const QString& file : {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                                QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")})
        if (QFile::exists(file))
            QFontDatabase::addApplicationFont(file);
}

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
        arguments << PathFromBytes(argv[i]);
    InitDebugMode(arguments);
    LogStart();
    const AtExit logEnd(LogEnd);
    SetRegionalDefaults();
    AudioStartup(IsDebugMode());
    const AtExit audioEnd(AudioShutdown);
    ShutdownSignals::Install();

    TolvaneApplication application(argc, argv);
    ShutdownSignals::Watch();
    AddTahoma();
    InstallDialogs(std::make_unique<QtDialogs>());
    SetProgressWindowFactory(MakeProgressWindow);
    InstallMensajesPresenter();

    // An error that escapes the start-up (a settings file that cannot be read) is shown, never an abort.
    try {
        TfrmTolvane window;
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
