// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

std::vector<CliCommand> Commands() {
    return {ConvertCommand(), BatchCommand(), KeyCommand(), PlayCommand(), CheckCommand(), RekeyCommand(),
#ifdef TOLVANE_WITH_MOUNT
            MountCommand()
#endif
    };
}
