// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QWidget;

// Fails for every visible control of the window that shows text (labels, buttons, group boxes,
// edit, spin and combo boxes) and is smaller than the size it asks for or reaches beyond its
// parent, and when the window is smaller than its minimum size hint: something would be cut.
void ExpectTextsFit(const QWidget& window);

// The application's font at a pixel size while the object lives; windows made meanwhile use it.
class ScopedApplicationFont {
public:
    explicit ScopedApplicationFont(int pixelSize);
    ~ScopedApplicationFont();
    ScopedApplicationFont(const ScopedApplicationFont&) = delete;
    ScopedApplicationFont& operator=(const ScopedApplicationFont&) = delete;

private:
    QFont m_saved;
};

// Runs the tests that the GoogleTest filter names again, in a child process of this test program
// with the display scaled twice (QT_SCALE_FACTOR=2), and fails unless they ran and passed there.
void ExpectPassesAtTwiceTheScale(const char* filter);

// The scale the test program runs at: 2 in the child of ExpectPassesAtTwiceTheScale, else 1.
double ExpectedScale();

// A key pressed and released on the control that has the focus; fails when no control has it.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
