// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

#include <QPointer>
#include <QWidget>

// Disables a window while a command runs and enables it again however the command ends, giving the
// focus back to the control that had it (disabling a window takes the focus away).
class DisabledWhileRunning {
public:
    explicit DisabledWhileRunning(QWidget& window) : m_window(window), m_focus(window.focusWidget()) {
        m_window.setEnabled(false);
    }
    ~DisabledWhileRunning() {
        m_window.setEnabled(true);
        if (m_focus)
            m_focus->setFocus();
    }
    DisabledWhileRunning(const DisabledWhileRunning&) = delete;
    DisabledWhileRunning& operator=(const DisabledWhileRunning&) = delete;

private:
    QWidget& m_window;
    QPointer<QWidget> m_focus;
};

// The message boxes of the conversion commands, titled with the application's title.
inline void ShowMessage(Dialogs::Icon icon, const QString& text) {
    TheDialogs().Message(icon, ApplicationTitle(), text);
}

// A warning with Yes and No; true on Yes.
inline bool Confirmed(const QString& text) {
    return TheDialogs().Question(ApplicationTitle(), text);
}
