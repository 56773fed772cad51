#pragma once

#include "Dialogs.h"

#include <QWidget>

// Disables a window while a command runs and enables it again however the command ends.
class DisabledWhileRunning {
public:
    explicit DisabledWhileRunning(QWidget& window) : m_window(window) { m_window.setEnabled(false); }
    ~DisabledWhileRunning() { m_window.setEnabled(true); }
    DisabledWhileRunning(const DisabledWhileRunning&) = delete;
    DisabledWhileRunning& operator=(const DisabledWhileRunning&) = delete;

private:
    QWidget& m_window;
};

// The message boxes of the conversion commands, titled with the application's title.
inline void ShowMessage(Dialogs::Icon icon, const QString& text) {
    TheDialogs().Message(icon, ApplicationTitle(), text);
}

// A warning with Yes and No; true on Yes.
inline bool Confirmed(const QString& text) {
    return TheDialogs().Question(ApplicationTitle(), text);
}
