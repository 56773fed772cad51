// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A property setter of a custom-painted control: stores the value and schedules a repaint only when
// it changed.
template <typename T> void AssignAndRepaint(QWidget& control, T& member, const T& value) {
    if (member == value)
        return;
    member = value;
    control.update();
}
