// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The window program's application object, known to the desktop by the application's id and icon.
// An exception that escapes an event handler is shown in the error box (the application's title,
// the message with a full stop) and the program goes on.
class TolvaneApplication final : public QApplication {
public:
    TolvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
