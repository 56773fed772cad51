// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>
#include <functional>

// The message of an error as the error box shows it: a full stop is added when it has none.
QString WithFullStop(const QString& message);

// The error box: critical icon, the application's title, the message with its full stop.
void ShowError(const QString& message);

// What an exception says in the language in use (the language entry of an AppError, else its text)
// or else its what().
QString ErrorText(const std::exception& error);

// Runs an action; an exception from it is shown in the error box instead of passed on.
void ShowingErrors(const std::function<void()>& action);
