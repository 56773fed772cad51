// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of tolvane-cli: each is made by its own file (XCommand.cpp) and listed here once.
#include "Commands.h"

CliCommand ConvertCommand();
CliCommand BatchCommand();
CliCommand KeyCommand();
CliCommand PlayCommand();
CliCommand CheckCommand();
CliCommand RekeyCommand();
CliCommand SyncCommand();
#ifdef TOLVANE_WITH_MOUNT
CliCommand MountCommand();
#endif

std::vector<CliCommand> Commands() {
    return {ConvertCommand(), BatchCommand(), KeyCommand(),  PlayCommand(),
            CheckCommand(),   RekeyCommand(), SyncCommand(),
#ifdef TOLVANE_WITH_MOUNT
            MountCommand()
#endif
    };
}
