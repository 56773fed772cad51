// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Text.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>

// The language entry that says an error in the user's language: the entry of the language table,
// the file the error is about (named before the text) and the texts that fill its "%s" placeholders
// in order, followed by the system's description of an error number when there is one (so that it
// is told in the language in use too). No text: the error has no entry.
struct ErrorEntry {
    std::optional<Text> text;
    QString file;
    QStringList arguments;
    int error = 0; // errno (or one of the numbers of FileErrors.h); 0: none
};

// An error whose message is one of the system's own texts. Handlers let it escape; the window's
// error display shows text(), the command-line front end the language entry when there is one.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message, ErrorEntry entry = {})
        : std::runtime_error(message.toStdString()), m_text(message), m_entry(std::move(entry)) {}
    const QString& text() const noexcept { return m_text; }
    const ErrorEntry& entry() const noexcept { return m_entry; }

private:
    QString m_text;
    ErrorEntry m_entry;
};

// An operation under way stopped because the program is ending (a shutdown signal, Ctrl-C): what
// it had begun is removed. Not an error to show; the program's entry decides what to report.
class OperationInterrupted : public std::runtime_error {
public:
    OperationInterrupted() : std::runtime_error("operation interrupted") {}
};
