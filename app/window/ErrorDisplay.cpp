// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorDisplay.h"

#include "AppError.h"
#include "Dialogs.h"
#include "Language.h"

QString WithFullStop(const QString& message) {
    // "Done" becomes "Done."; "Wait..." is unchanged; an empty message becomes ".".
    return message.endsWith(u'.') ? message : message + u'.';
}

void ShowError(const QString& message) {
    TheDialogs().Message(Dialogs::Icon::Error, ApplicationTitle(), WithFullStop(message));
}

QString ErrorText(const std::exception& error) {
    // AppError text comes from MessageOf; any other exception's what() is decoded as UTF-8.
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return MessageOf(*appError);
    return QString::fromUtf8(error.what());
}

void ShowingErrors(const std::function<void()>& action) {
    try {
        action();
    } catch (const OperationInterrupted&) {
        // The program is closing on a signal: nothing to show.
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}
