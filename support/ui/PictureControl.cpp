// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureControl.h"

#include <QString>
#include <QWidget>

void SetPictureControlName(QWidget& control, const QString& name) {
    // Returning before either setter keeps any earlier tooltip and accessible name.
    if (name.isEmpty())
        return;
    control.setToolTip(name);
    control.setAccessibleName(name);
}
