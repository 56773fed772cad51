// SPDX-License-Identifier: GPL-3.0-or-later
#include "Interrupt.h"

#include "mzkUtilsWalker.h"

#include <atomic>
#include <csignal>

namespace {
// The handler is installed for these three signals, and each of them is also unblocked by
// InstallInterruptHandler.
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int signal) {
    int none = 0;
    // Only the first signal is kept, because the exchange succeeds only while received is still 0:
    // SIGTERM followed by Ctrl-C leaves 15, so the status is 143.
    received.compare_exchange_strong(none, signal);
    SetApplicationTerminating(true);
}
} // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : Signals) {
        sigaction(signal, &action, nullptr);
        sigaddset(&blocked, signal);
    }
    sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
}

bool Interrupted() {
    return received.load() != 0;
}

int InterruptedStatus() {
    // This is meaningful only after Interrupted() is true; before any signal it gives 128.
    return 128 + received.load();
}
