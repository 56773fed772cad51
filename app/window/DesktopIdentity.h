// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The id that the desktop entry, the icon and the AppStream data are named after.
QString ApplicationId();

// The application's icon: the installed icon under the install prefix, or the copy built into the
// program when it runs portable (from the build folder).
QIcon ApplicationIcon();

// Tells the desktop which entry the windows belong to (the Wayland app id, the X11 window's
// desktop file property) and gives every window the application's icon.
void ApplyDesktopIdentity();
