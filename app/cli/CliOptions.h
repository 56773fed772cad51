// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppError.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

// A long option of the command line: "--name" for a flag, "--name VALUE" or "--name=VALUE" when
// it takes a value (valueName names the value in the help).
struct OptionSpec {
    QString name;
    QString valueName;
    QString help;
};

// Wrong use of the command line; the program exits with status 2 (an AppError is status 1, so a
// handler for both catches this one first).
class UsageError : public AppError {
public:
    using AppError::AppError;
};

// The options every command takes: --key FILE, --quiet, --help, --version.
const std::vector<OptionSpec>& CommonOptions();

// The number of arguments before the command: options for every command (with the value of one
// that takes a value). Any other option there is wrong usage.
qsizetype LeadingOptionCount(const QStringList& arguments);

// The arguments of one command, parsed against its own options and the common ones. Options and
// operands may come in any order; "--" ends the options, so an operand may begin with a dash.
class CliOptions {
public:
    CliOptions(const QStringList& arguments, const std::vector<OptionSpec>& commandOptions);

    bool Has(const QString& name) const { return m_values.contains(name); }
    // The value given last; empty when the option is absent.
    QString Value(const QString& name) const {
        const QStringList values = m_values.value(name);
        return values.isEmpty() ? QString() : values.last();
    }
    // Every value given, in order.
    QStringList Values(const QString& name) const { return m_values.value(name); }
    const QStringList& Operands() const { return m_operands; }

    // The operands, checked to number between least and most.
    const QStringList& Operands(qsizetype least, qsizetype most) const;

private:
    QMap<QString, QStringList> m_values;
    QStringList m_operands;
};
