#pragma once

// Ctrl-C asks the running command to stop at its next safe point instead of ending the program
// at once: the handler only sets a flag, which the command (through the progress presenter's
// cancel) reads between files.
void InstallInterruptHandler();
bool Interrupted();
