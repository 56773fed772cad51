// SPDX-License-Identifier: GPL-3.0-or-later
// tolvane-cli: the converter on the command line, beside the window program and sharing its
// key file, settings file and language files. The commands and their dispatch are the library cli
// (Dispatch.h); this is what only the process does.
#include "Dispatch.h"
#include "PathBytes.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit makes a write fail with an error instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    // The arguments as their bytes (PathBytes.h): Qt's own decoding loses names that are not UTF-8.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << PathFromBytes(argv[i]);
    return RunCommandLine(arguments);
}
