// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "mzkDebugUtils.h"

#include <QCommandLineParser>

namespace {
// Qt's options that take a value, which the application takes out of the arguments itself.
const QStringList QtValueOptions = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowtitle"),
    QStringLiteral("qwindowicon"),     QStringLiteral("style"),
    QStringLiteral("stylesheet"),      QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("title"),           QStringLiteral("name"),
};
// Qt's options that take no value. Like the value options, they are registered hidden from help so
// that parsing accepts them instead of failing on an unknown option.
const QStringList QtFlagOptions = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"), QStringLiteral("sync")};
} // namespace

WindowCommandLine ParseWindowCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Converts audio files between MP3 and scrambled .smp files."));
    // A single-dash word such as "-style" is matched as the long option "style" rather than as the
    // letters s, t, y, l, e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const QString& name : QtValueOptions) {
        // Naming a value makes the parser consume the next argument, so in "-style Fusion a.mp3"
        // only "a.mp3" is positional.
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString& name : QtFlagOptions) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("a .mp3 or .smp file to put into the file field"),
                                 QStringLiteral("[--] [FILE]"));

    // The debug switch before "--" is taken out; QCommandLineParser would read "-debug" as an option.
    QStringList rest{QStringLiteral("tolvane")};
    // Once "--" appears, it and every later argument are kept, so the parser treats them as
    // positional. Before it, an argument that HasDebugSwitch recognises is dropped. Example:
    // {"DEBUG", "--", "DEBUG"} gives {"tolvane", "--", "DEBUG"}, and the file is "DEBUG".
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        optionsEnded = optionsEnded || argument == u"--";
        if (optionsEnded || !HasDebugSwitch({argument}))
            rest << argument;
    }
    WindowCommandLine result;
    // parse, unlike process, neither prints nor exits; an unknown option or a missing value
    // becomes WrongUsage with the parser's text.
    if (!parser.parse(rest)) {
        result.action = WindowCommandLine::Action::WrongUsage;
        result.text = parser.errorText();
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = WindowCommandLine::Action::Help;
        // The parser names the program after the application object, which does not exist yet.
        const QString text = parser.helpText();
        // Everything from the first newline on is kept; the first line is the parser's own usage
        // line, which is replaced.
        result.text = QStringLiteral("Usage: tolvane [options] [--] [FILE]") + text.mid(text.indexOf(u'\n')) +
                      QStringLiteral("\nDEBUG (also -DEBUG, /DEBUG, in any case) writes the activity log.\n"
                                     "Qt's own options (such as -style NAME or -platform NAME) are taken too.\n");
        return result;
    }
    if (parser.isSet(version)) {
        result.action = WindowCommandLine::Action::Version;
        return result;
    }
    const QStringList files = parser.positionalArguments();
    // "a.mp3 b.mp3" gives WrongUsage with "'b.mp3' is one too many."
    if (files.size() > 1) {
        // Said in the words of the parser's own errors, before any language is loaded.
        result.action = WindowCommandLine::Action::WrongUsage;
        result.text = QStringLiteral("Takes one file name; '%1' is one too many.").arg(files[1]);
        return result;
    }
    // With no operand, file stays empty and the action stays Run.
    if (!files.isEmpty())
        result.file = files.first();
    return result;
}
