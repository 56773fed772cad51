// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// Why the window program cannot show a window, in one line; empty when a display may be reached.
// The platform is Qt's: "-platform NAME" among the arguments, else QT_QPA_PLATFORM, else X11 or
// Wayland, which need DISPLAY or WAYLAND_DISPLAY.
QString MissingDisplay(const QStringList& arguments);

// While the object lives (around the creation of the application object), a display that cannot
// be reached ends the program with that one line and exit status 1 instead of Qt's abort.
class DisplayFailureGuard {
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};
