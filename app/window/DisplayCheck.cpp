// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayCheck.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Only the separated form "-platform NAME" is recognised, and the first match wins; a final
// "-platform" with no value falls through to the environment variable.
QString PlatformOf(const QStringList& arguments) {
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == u"-platform" || arguments[i] == u"--platform")
            return arguments[i + 1];
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

// Set by the guard's constructor and restored by its destructor.
QtMessageHandler previousHandler = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        std::fprintf(stderr, "tolvane: cannot open a window: no display could be reached (DISPLAY=\"%s\").\n",
                     display.constData());
        // _Exit ends the process at once, without destructors or atexit handlers.
        std::_Exit(1);
    }
    // Qt's own account of the failure would only repeat the line above.
    if (context.category && std::strncmp(context.category, "qt.qpa.", 7) == 0)
        return;
    // Every other message goes on to the handler that was installed before, when there was one.
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

QString MissingDisplay(const QStringList& arguments) {
    // Options after a colon are dropped: "xcb:foo" is checked as "xcb".
    const QString platform = PlatformOf(arguments).section(u':', 0, 0);
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform == u"xcb" && !x11)
        return QStringLiteral("cannot open a window: no X display (DISPLAY is not set).");
    if (platform.startsWith(u"wayland") && !wayland)
        return QStringLiteral("cannot open a window: no Wayland display (WAYLAND_DISPLAY is not set).");
    // Any other named platform, "offscreen" for one, is never checked. With no platform named,
    // either variable being set is enough.
    if (platform.isEmpty() && !x11 && !wayland)
        return QStringLiteral("cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).");
    return {};
}

DisplayFailureGuard::DisplayFailureGuard() {
    previousHandler = qInstallMessageHandler(OnQtMessage);
}

DisplayFailureGuard::~DisplayFailureGuard() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}
