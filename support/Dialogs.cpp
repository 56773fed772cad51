// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QCoreApplication>
#include <stdexcept>

namespace {
// A function-local static holds the one installed implementation, empty until InstallDialogs fills
// it.
std::unique_ptr<Dialogs>& Installed() {
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}
} // namespace

Dialogs& TheDialogs() {
    if (!Installed())
        throw std::logic_error("no Dialogs implementation installed");
    return *Installed();
}

std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs) {
    // After the swap the argument holds the previous implementation, which goes back to the
    // caller.
    std::swap(Installed(), dialogs);
    return dialogs;
}

QString ApplicationTitle() {
    return QCoreApplication::applicationName();
}
