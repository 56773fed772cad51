#include "Interrupt.h"

#include "mzkUtilsWalker.h"

#include <atomic>
#include <csignal>

namespace {
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Also ends a directory walk under way, so Ctrl-C during the collection of a large tree answers at once.
extern "C" void OnInterrupt(int) {
    interrupted.store(true);
    SetApplicationTerminating(true);
}
} // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool Interrupted() {
    return interrupted.load();
}
