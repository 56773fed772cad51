// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's option parsing, in process: which arguments are options, values and
// operands, and which are wrong usage.
#include "CliOptions.h"
#include "Language.h"

#include <gtest/gtest.h>
#include <optional>

namespace {
// The messages of wrong usage come from the language table: the built-in Spanish texts here.
const bool LanguageLoaded = [] {
    // Runs once, when this file's statics are set up, and fills the current language with the
    // built-in texts; the bool exists only to give the lambda a place to run.
    GetDefaultLanguage(CurrentLanguage());
    return true;
}();

// Decodes UTF-8, so texts with accents compare equal to the QStrings the parser and its messages
// hold.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Keeps the order of the literals; an empty list gives an empty QStringList, the same as `{}` in
// the tables.
QStringList Arguments(std::initializer_list<const char*> texts) {
    QStringList arguments;
    for (const char* text : texts)
        arguments << S(text);
    return arguments;
}

// A command with one flag and one option that takes a value.
const std::vector<OptionSpec>& CommandOptions() {
    // Built once and returned by reference, so every case parses against the same two specs:
    // "force" has an empty second field and is refused a value, "to" has TYPE and takes one.
    static const std::vector<OptionSpec> options{{S("force"), {}, S("replace")}, {S("to"), S("TYPE"), S("type")}};
    return options;
}

struct ParseCase {
    const char* what;
    QStringList arguments;
    QStringList operands;
    QMap<QString, QStringList> values; // every option expected, with its values ("" for a flag)
};

class CliOptionsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CliOptionsParse, GivesOptionsAndOperands) {
    const ParseCase& test = GetParam();
    const CliOptions options(test.arguments, CommandOptions());
    EXPECT_EQ(options.Operands(), test.operands);
    // The two command options plus four common ones, so each row also checks that every option it
    // does not give is absent: Has false, Values empty, Value a null QString.
    for (const QString& name : {S("force"), S("to"), S("key"), S("quiet"), S("help"), S("version")}) {
        EXPECT_EQ(options.Has(name), test.values.contains(name)) << name.toStdString();
        EXPECT_EQ(options.Values(name), test.values.value(name)) << name.toStdString();
        const QStringList expected = test.values.value(name);
        // Value is the last of the values, e.g. "repeated values in order" gives Values {a.key,
        // b.key} and Value b.key; a flag's one value is an empty string, so its Value is
        // QString().
        EXPECT_EQ(options.Value(name), expected.isEmpty() ? QString() : expected.last()) << name.toStdString();
    }
}

// Rows are named by index because their descriptions hold spaces and quotes, which gtest parameter
// names cannot.
INSTANTIATE_TEST_SUITE_P(
    Table, CliOptionsParse,
    ::testing::Values(
        ParseCase{"nothing", {}, {}, {}},
        ParseCase{"operands only", Arguments({"a.mp3", "b.smp"}), Arguments({"a.mp3", "b.smp"}), {}},
        ParseCase{"a flag among operands",
                  Arguments({"a.mp3", "--force", "b"}),
                  Arguments({"a.mp3", "b"}),
                  {{S("force"), {QString()}}}},
        ParseCase{"a value after a space",
                  Arguments({"--to", "smp", "a"}),
                  Arguments({"a"}),
                  {{S("to"), Arguments({"smp"})}}},
        ParseCase{"a value after '='", Arguments({"--to=mp3", "a"}), Arguments({"a"}), {{S("to"), Arguments({"mp3"})}}},
        ParseCase{"an empty value after '='", Arguments({"--to="}), {}, {{S("to"), {QString()}}}},
        ParseCase{"a value that looks like an option",
                  Arguments({"--to", "--force"}),
                  {},
                  {{S("to"), Arguments({"--force"})}}},
        ParseCase{"a value holding '='", Arguments({"--key=a=b.key"}), {}, {{S("key"), Arguments({"a=b.key"})}}},
        ParseCase{"repeated values in order",
                  Arguments({"--key", "a.key", "x", "--key=b.key"}),
                  Arguments({"x"}),
                  {{S("key"), Arguments({"a.key", "b.key"})}}},
        ParseCase{"the common options after a command",
                  Arguments({"--quiet", "--help", "--version", "--key", "k"}),
                  {},
                  {{S("quiet"), {QString()}},
                   {S("help"), {QString()}},
                   {S("version"), {QString()}},
                   {S("key"), Arguments({"k"})}}},
        ParseCase{"'-' is an operand", Arguments({"-", "--force"}), Arguments({"-"}), {{S("force"), {QString()}}}},
        ParseCase{"'--' ends the options",
                  Arguments({"--force", "--", "--to", "-x", "--"}),
                  Arguments({"--to", "-x", "--"}),
                  {{S("force"), {QString()}}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "Case" + std::to_string(info.index); });

// The message must contain `named`, e.g. "--colour" for "--colour=red", so the option is named
// without the value given to it.
struct RefusalCase {
    const char* what;
    QStringList arguments;
    const char* named; // the part of the argument the message names
};

class CliOptionsRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CliOptionsRefusal, IsWrongUsageNamingTheOption) {
    const RefusalCase& test = GetParam();
    // Returning from the constructor fails the case; an exception other than UsageError is not
    // caught here and escapes the test.
    try {
        const CliOptions options(test.arguments, CommandOptions());
        ADD_FAILURE() << test.what << ": accepted";
    } catch (const UsageError& error) {
        EXPECT_TRUE(error.text().contains(S(test.named))) << test.what << ": " << error.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliOptionsRefusal,
    ::testing::Values(RefusalCase{"an unknown option", Arguments({"a", "--forse"}), "--forse"},
                      RefusalCase{"an unknown option with a value", Arguments({"--colour=red"}), "--colour"},
                      RefusalCase{"a short option", Arguments({"-f", "a"}), "-f"},
                      RefusalCase{"a value for a flag", Arguments({"--force=yes"}), "--force"},
                      RefusalCase{"a value for a common flag", Arguments({"--quiet=1"}), "--quiet"},
                      RefusalCase{"a missing value at the end", Arguments({"a", "--to"}), "--to"},
                      RefusalCase{"another command's option", Arguments({"--normalize"}), "--normalize"},
                      RefusalCase{"an option name in other capitals", Arguments({"--Force"}), "--Force"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return "Case" + std::to_string(info.index); });

// Operands(least, most) either returns every operand in order or throws UsageError naming the one
// that breaks the bounds.
TEST(CliOptionsOperands, AreCountedBetweenTheBounds) {
    struct Case {
        int given;
        qsizetype least;
        qsizetype most;
        std::optional<QString> named; // the refused operand's text in the message; none when accepted
    };
    // Traced: 3 operands with 1 to 2 names o2, the first past the most; 1 with 0 to 0 names o0; 0
    // with 1 to 2 expects QString(), which any text contains, so only the throw itself is checked.
    const Case cases[] = {
        {0, 0, 0, std::nullopt}, {1, 1, 2, std::nullopt}, {2, 1, 2, std::nullopt},
        {0, 1, 2, QString()},    {3, 1, 2, S("o2")},      {1, 0, 0, S("o0")},
    };
    for (const Case& test : cases) {
        QStringList arguments;
        for (int i = 0; i < test.given; ++i)
            arguments << S("o%1").arg(i);
        // Built outside the try: plain operands must parse, so only the bounds check may throw.
        const CliOptions options(arguments, CommandOptions());
        SCOPED_TRACE(testing::Message() << test.given << " operands, " << test.least << " to " << test.most);
        try {
            EXPECT_EQ(options.Operands(test.least, test.most), arguments);
            EXPECT_FALSE(test.named.has_value()) << "accepted";
        } catch (const UsageError& error) {
            // An unexpected refusal ends the whole test here, before its text is checked.
            ASSERT_TRUE(test.named.has_value()) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(*test.named)) << error.text().toStdString();
        }
    }
}

// Counts the arguments before the command, an option's value with it: "--key a.key convert x"
// gives 2, "--key=a.key --quiet check" gives 2, and "-" first is no option, so the count stops at
// 0.
TEST(CliLeadingOptions, AreCountedWithTheirValues) {
    struct Case {
        QStringList arguments;
        qsizetype count;
    };
    // "--key --quiet check" gives 2, since the argument after --key is its value whatever it looks
    // like, as the parser does with "--to --force".
    const Case cases[] = {
        {{}, 0},
        {Arguments({"convert", "--quiet"}), 0},
        {Arguments({"--quiet", "convert"}), 1},
        {Arguments({"--key", "a.key", "convert", "x"}), 2},
        {Arguments({"--key=a.key", "--quiet", "check"}), 2},
        {Arguments({"--key", "--quiet", "check"}), 2}, // "--quiet" is the key file's name
        {Arguments({"--help"}), 1},
        {Arguments({"--key"}), 1}, // the missing value is the parser's to report
        {Arguments({"-", "convert"}), 0},
    };
    // The joined arguments show which row failed.
    for (const Case& test : cases)
        EXPECT_EQ(LeadingOptionCount(test.arguments), test.count) << test.arguments.join(u' ').toStdString();
}

TEST(CliLeadingOptions, RefuseACommandsOwnOption) {
    // Only the common options may come before the command: a command's flag, a command's option
    // with its value, a short option and an unknown one are each refused, naming the argument as
    // it was written, "--to=mp3" whole.
    for (const char* option : {"--force", "--to=mp3", "-q", "--unknown"}) {
        try {
            // The count is dropped; only whether it throws matters.
            LeadingOptionCount(Arguments({option, "convert"}));
            ADD_FAILURE() << option << " accepted before the command";
        } catch (const UsageError& error) {
            EXPECT_TRUE(error.text().contains(S(option))) << error.text().toStdString();
        }
    }
}
} // namespace
