// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

// The part of the screen that the progress window covers and may still grow into while it lives;
// empty while there is none. The progress window keeps it up to date, the levelling message window
// keeps out of it, so neither covers the other.
void SetProgressArea(const QRect& area);
QRect ProgressArea();
