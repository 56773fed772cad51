// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the running command to stop at its next safe point
// instead of ending the program at once: the handler only records the signal and sets the
// application's terminate flag, which ends a directory walk and a conversion at its next chunk
// (OperationInterrupted, its temporary file removed). The handlers do not restart system calls, so
// a read waiting on a pipe returns to be checked. Installing also unblocks the three signals, in
// case the program was started with them blocked.
void InstallInterruptHandler();
bool Interrupted();
// The exit status after a signal: 128 + its number (130 for Ctrl-C).
int InterruptedStatus();
