// SPDX-License-Identifier: GPL-3.0-or-later
// tolvane-cli: the converter on the command line, beside the window program and sharing its
// key file, settings file and language files.
#include "AppError.h"
#include "CliOutput.h"
#include "CliSetup.h"
#include "Commands.h"
#include "Interrupt.h"
#include "Language.h"
#include "PathBytes.h"

#include <QCoreApplication>
#include <csignal>

namespace {
const QString Program = QStringLiteral("tolvane-cli");
const QString Version = QStringLiteral(TOLVANE_VERSION);

std::vector<CliCommand> Commands() {
    return {ConvertCommand(), BatchCommand(), KeyCommand(), PlayCommand(), CheckCommand(), RekeyCommand(),
            SyncCommand(),
#ifdef TOLVANE_WITH_MOUNT
            MountCommand()
#endif
    };
}

QString OptionLines(const std::vector<OptionSpec>& options) {
    QString lines;
    for (const OptionSpec& option : options) {
        const QString name = u"--" + option.name + (option.valueName.isEmpty() ? QString() : u' ' + option.valueName);
        lines += QStringLiteral("  %1  %2\n").arg(name, -18).arg(option.help);
    }
    return lines;
}

QString UsageLine(const CliCommand& command) {
    return command.synopsis.isEmpty() ? command.name : command.name + u' ' + command.synopsis;
}

QString ProgramHelp() {
    QString text = QStringLiteral("Usage: %1 [OPTIONS] COMMAND [OPTIONS] [--] ARGUMENTS\n\nCommands:\n").arg(Program);
    for (const CliCommand& command : Commands())
        text += QStringLiteral("  %1\n").arg(UsageLine(command));
    text += QStringLiteral("\nOptions for every command:\n") + OptionLines(CommonOptions()) +
            QStringLiteral("\n'%1 COMMAND --help' describes a command. Exit status: 0 success, 1 error, "
                           "2 wrong usage, 130 cancelled (128 + the signal's number).\n"
                           "Messages are in %2, the language of the window program.")
                .arg(Program, MessagesLanguage());
    return text;
}

QString CommandHelp(const CliCommand& command) {
    return QStringLiteral("Usage: %1 %2\n%3\n\nOptions:\n%4%5")
        .arg(Program, UsageLine(command), command.summary, OptionLines(command.options), OptionLines(CommonOptions()))
        .trimmed();
}

int UsageFailure(const QString& message) {
    PrintError(message + u'\n' + Message(Text::CLI_TRY_HELP, {Program}));
    return ExitUsage;
}

int Run(const QStringList& arguments) {
    // "tolvane-cli --quiet convert x.mp3" runs as "tolvane-cli convert --quiet x.mp3".
    const qsizetype leading = LeadingOptionCount(arguments);
    const QStringList leadingOptions = arguments.first(leading);
    if (leading == arguments.size()) {
        // Checked by the parser, as after a command: values of options that take one, no value for flags.
        const CliOptions given(leadingOptions, {});
        if (given.Has(QStringLiteral("help"))) {
            PrintMessage(ProgramHelp());
            return ExitSuccess;
        }
        if (given.Has(QStringLiteral("version"))) {
            PrintMessage(Program + u' ' + Version);
            return ExitSuccess;
        }
        return UsageFailure(Message(Text::CLI_MISSING_COMMAND));
    }
    const QString& name = arguments[leading];
    for (const CliCommand& command : Commands()) {
        if (command.name != name)
            continue;
        const CliOptions options(leadingOptions + arguments.mid(leading + 1), command.options);
        if (options.Has(QStringLiteral("help"))) {
            PrintMessage(CommandHelp(command));
            return ExitSuccess;
        }
        if (options.Has(QStringLiteral("version"))) {
            PrintMessage(Program + u' ' + Version);
            return ExitSuccess;
        }
        PrepareCommand(options);
        return command.run(options);
    }
    return UsageFailure(Message(Text::CLI_UNKNOWN_COMMAND, {name}));
}
} // namespace

int main(int argc, char** argv) {
    // A file-size limit makes a write fail with an error instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    try {
        // The arguments as their bytes (PathBytes.h): Qt's own decoding loses names that are not UTF-8.
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << PathFromBytes(argv[i]);
        LoadMessagesLanguage();
        return Run(arguments);
    } catch (const UsageError& error) {
        return UsageFailure(error.text());
    } catch (const OperationInterrupted&) {
        PrintError(CurrentLanguage()[Text::CONVERTION_CANCELLED]);
        return InterruptedStatus();
    } catch (const AppError& error) {
        PrintError(MessageOf(error));
        return ExitError;
    } catch (const std::exception& error) {
        // Never an abort: whatever else went wrong is reported like any error.
        PrintError(QString::fromLocal8Bit(error.what()));
        return ExitError;
    }
}
