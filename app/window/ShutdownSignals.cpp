// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShutdownSignals.h"

#include "mzkUtilsWalker.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int pipeEnds[2] = {-1, -1};
bool requested = false;

void OnSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

// Closes the windows and leaves the event loops; repeated, since a handler that a closed dialog
// returned to may open another one before the main loop is reached.
void CloseEverything() {
    requested = true;
    SetApplicationTerminating(true);
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}
} // namespace

namespace ShutdownSignals {
void Install() {
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void Watch() {
    if (pipeEnds[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, qApp);
    auto* repeat = new QTimer(qApp);
    repeat->setInterval(50);
    QObject::connect(repeat, &QTimer::timeout, qApp, CloseEverything);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [repeat] {
        char bytes[16];
        while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        CloseEverything();
        repeat->start();
    });
}

bool Requested() {
    return requested;
}
} // namespace ShutdownSignals
