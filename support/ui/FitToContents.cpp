// SPDX-License-Identifier: GPL-3.0-or-later
#include "FitToContents.h"

#include <QLayout>
#include <QWidget>

// Walks every widget below the window that is not a window itself, so separate windows keep their
// own layout timing.
void UpdateLayouts(QWidget& window) {
    // Children are updated before this widget's own layout, so each inner size hint is current
    // when the outer layout reads it.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            UpdateLayouts(*child);
    if (QLayout* layout = window.layout()) {
        layout->invalidate();
        layout->activate();
    }
}

void FitToContents(QWidget& window, QSize designed) {
    UpdateLayouts(window);
    // expandedTo takes each dimension's maximum: size 300x200, designed 400x150 and hint 350x250
    // give 400x250.
    window.resize(window.size().expandedTo(designed).expandedTo(window.sizeHint()));
}
