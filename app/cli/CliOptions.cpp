// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOptions.h"

#include "CliOutput.h"

#include <algorithm>

namespace {
// The search is linear and returns the first spec with that name, or nullptr when none matches.
const OptionSpec* Find(const std::vector<OptionSpec>& specs, const QString& name) {
    const auto found =
        std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& spec) { return spec.name == name; });
    return found == specs.end() ? nullptr : &*found;
}

// The name of the option "--name" or "--name=value" (equals: the index of '=', or -1).
QString OptionName(const QString& argument, qsizetype equals) {
    // For "--to=smp", equals is 4, so the name is the 2 characters from index 2, "to". With no
    // '=', the name is everything after the dashes.
    return argument.mid(2, equals < 0 ? -1 : equals - 2);
}
} // namespace

const std::vector<OptionSpec>& CommonOptions() {
    static const std::vector<OptionSpec> options{
        {QStringLiteral("key"), QStringLiteral("FILE"),
         QStringLiteral("use the settings of another .key file (it is only read)")},
        {QStringLiteral("quiet"), {}, QStringLiteral("print nothing but errors")},
        {QStringLiteral("help"), {}, QStringLiteral("show this help and exit")},
        {QStringLiteral("version"), {}, QStringLiteral("show the version and exit")},
    };
    return options;
}

// Counting stops at the first argument that is not an option, or at "-". Every option before the
// command must be a common long option; single-dash ones are refused.
qsizetype LeadingOptionCount(const QStringList& arguments) {
    qsizetype count = 0;
    while (count < arguments.size() && arguments[count].startsWith(u'-') && arguments[count] != u"-") {
        const QString& argument = arguments[count];
        const qsizetype equals = argument.indexOf(u'=');
        const OptionSpec* spec =
            argument.startsWith(u"--") ? Find(CommonOptions(), OptionName(argument, equals)) : nullptr;
        if (!spec)
            throw UsageError(Message(Text::CLI_UNKNOWN_LEADING_OPTION, {argument}));
        // A common option that takes a value, given without '=', also consumes the next argument.
        // So "--key k.key convert x" counts 2.
        count += !spec->valueName.isEmpty() && equals < 0 ? 2 : 1;
    }
    // A trailing "--key" with no value would count one past the end, hence the cap.
    return std::min(count, arguments.size());
}

CliOptions::CliOptions(const QStringList& arguments, const std::vector<OptionSpec>& commandOptions) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--", and for "-" itself, every argument is an operand. Operands and options may
        // be interleaved.
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            m_operands.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        // Single-dash options such as "-q" are refused.
        if (!argument.startsWith(u"--"))
            throw UsageError(Message(Text::CLI_UNKNOWN_OPTION, {argument}));
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = OptionName(argument, equals);
        // The command's own specs are searched first, so a command option shadows a common one of
        // the same name.
        const OptionSpec* spec = Find(commandOptions, name);
        if (!spec)
            spec = Find(CommonOptions(), name);
        if (!spec)
            throw UsageError(Message(Text::CLI_UNKNOWN_OPTION, {u"--" + name}));
        if (spec->valueName.isEmpty()) {
            if (equals >= 0)
                throw UsageError(Message(Text::CLI_OPTION_TAKES_NO_VALUE, {u"--" + name}));
            // A flag records an empty value so that Has() is true. Repeating it only adds another
            // entry.
            m_values[name].append(QString());
        } else if (equals >= 0) {
            m_values[name].append(argument.mid(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value even when it starts with a dash: "--key
            // --quiet" gives the value "--quiet".
            m_values[name].append(arguments[++i]);
        } else {
            throw UsageError(Message(Text::CLI_OPTION_NEEDS_VALUE, {u"--" + name}));
        }
    }
}

// When there are too many operands, the error names the first extra one, which is at index most.
const QStringList& CliOptions::Operands(qsizetype least, qsizetype most) const {
    if (m_operands.size() < least)
        throw UsageError(Message(Text::CLI_MISSING_OPERAND));
    if (m_operands.size() > most)
        throw UsageError(Message(Text::CLI_EXTRA_OPERAND, {m_operands[most]}));
    return m_operands;
}
