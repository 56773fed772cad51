// SPDX-License-Identifier: GPL-3.0-or-later
#include "TolvaneApplication.h"

#include "AppError.h"
#include "DesktopIdentity.h"
#include "ErrorDisplay.h"

TolvaneApplication::TolvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    ApplyDesktopIdentity();
}

bool TolvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const OperationInterrupted&) {
        // The program is closing on a signal: the operation stopped and removed what it had begun.
        return false;
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return false;
    }
}
