// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SIGTERM, SIGINT and SIGHUP close the window program the way closing its window does, also while a
// modal dialog runs, so that the shutdown code runs. A conversion under way stops first, at its next
// chunk (the terminate flag): its temporary file is removed and an existing destination keeps its
// content. The signal handler only writes to a pipe; the event loop reads it and then closes every
// window and leaves every event loop until the program ends.
namespace ShutdownSignals {
// Installs the handlers. Call once at start-up; a signal that arrives before Watch waits for it.
void Install();
// Starts reading the pipe on the running application's event loops.
void Watch();
// True once a signal asked the program to end.
bool Requested();
} // namespace ShutdownSignals
