// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressArea.h"

namespace {
QRect& Area() {
    // Built on first call and shared by both functions; starts as an empty QRect.
    static QRect area;
    return area;
}
} // namespace

void SetProgressArea(const QRect& area) {
    Area() = area;
}

QRect ProgressArea() {
    return Area();
}
