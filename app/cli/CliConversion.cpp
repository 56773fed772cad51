#include "CliConversion.h"

#include "CliOutput.h"
#include "NormalizeOption.h"

namespace {
const QString StrictOption = QStringLiteral("strict");
}

QString TargetOption(const CliOptions& options) {
    if (!options.Has(QStringLiteral("to")))
        return {};
    const QString value = options.Value(QStringLiteral("to")).toLower();
    if (value != u"smp" && value != u"mp3")
        throw UsageError(Message(Text::CLI_INVALID_TARGET, {options.Value(QStringLiteral("to"))}));
    return u'.' + value;
}

std::vector<OptionSpec> ConversionOptions() {
    return {{QStringLiteral("to"), QStringLiteral("smp|mp3"), QStringLiteral("the type to convert into")},
            NormalizeOptionSpec(),
            {StrictOption,
             {},
             QStringLiteral("do not write a file whose MP3 side does not look like MP3 (exit status 1)")}};
}

NotMp3Files::NotMp3Files(const CliOptions& options, bool scramble)
    : m_strict(options.Has(StrictOption)), m_scramble(scramble) {}

void NotMp3Files::Check(const QString& source, const QString& destination, bool looksLikeMp3) {
    if (looksLikeMp3)
        return;
    QString line = m_scramble ? AboutFile(source, Message(Text::NOT_MP3_SOURCE))
                              : AboutFile(destination, Message(Text::NOT_MP3_RESULT));
    if (m_strict)
        line += u' ' + Message(Text::CLI_NOT_WRITTEN_STRICT);
    m_lines.append(line);
    if (m_strict)
        throw RefusedFile(line);
}

QString NotMp3Files::CountLine() const {
    return Message(m_strict ? Text::CLI_NOT_MP3_NOT_WRITTEN_COUNT : Text::CLI_NOT_MP3_COUNT,
                   {QString::number(m_lines.size())});
}

ConvertHooks ConversionHooks(const CliOptions& options, NotMp3Files& notMp3) {
    ConvertHooks hooks = NormalizeHooks(options);
    hooks.mp3Side = [&notMp3](const QString& source, const QString& destination, bool looksLikeMp3) {
        notMp3.Check(source, destination, looksLikeMp3);
    };
    return hooks;
}
