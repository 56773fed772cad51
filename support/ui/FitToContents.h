// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

class QWidget;

// Brings the layouts of a window and of every widget in it up to date at once, innermost first,
// rather than one posted layout request at a time: the window's size hints then hold.
void UpdateLayouts(QWidget& window);

// Updates the layouts, then grows the window to at least the designed size and the size its
// controls prefer. The window never shrinks.
void FitToContents(QWidget& window, QSize designed = {});
