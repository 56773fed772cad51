#pragma once

#include <QString>
#include <stdexcept>

// An error whose message is one of the system's own texts. Handlers let it escape; the
// application's error display (or the command-line front end) shows text().
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), m_text(message) {}
    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};

// An operation under way stopped because the program is ending (a shutdown signal, Ctrl-C): what
// it had begun is removed. Not an error to show; the program's entry decides what to report.
class OperationInterrupted : public std::runtime_error {
public:
    OperationInterrupted() : std::runtime_error("operation interrupted") {}
};
