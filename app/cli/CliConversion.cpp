#include "CliConversion.h"

#include "NormalizeOption.h"

namespace {
const QString StrictOption = QStringLiteral("strict");
}

QString TargetOption(const CliOptions& options) {
    if (!options.Has(QStringLiteral("to")))
        return {};
    const QString value = options.Value(QStringLiteral("to")).toLower();
    if (value != u"smp" && value != u"mp3")
        throw UsageError(QStringLiteral("--to takes smp or mp3, not '%1'").arg(options.Value(QStringLiteral("to"))));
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
    QString line = m_scramble
                       ? QStringLiteral("%1: the source does not look like MP3; is it already scrambled?").arg(source)
                       : QStringLiteral("%1: the result does not look like MP3; was it scrambled with another key?")
                             .arg(destination);
    if (m_strict)
        line += QStringLiteral(" Not written (--strict).");
    m_lines.append(line);
    if (m_strict)
        throw RefusedFile(line);
}

QString NotMp3Files::CountLine() const {
    const qsizetype count = m_lines.size();
    if (m_strict)
        return count == 1 ? QStringLiteral("1 file does not look like MP3 and was not written.")
                          : QStringLiteral("%1 files do not look like MP3 and were not written.").arg(count);
    return count == 1 ? QStringLiteral("1 file does not look like MP3.")
                      : QStringLiteral("%1 files do not look like MP3.").arg(count);
}

ConvertHooks ConversionHooks(const CliOptions& options, NotMp3Files& notMp3) {
    ConvertHooks hooks = NormalizeHooks(options);
    hooks.mp3Side = [&notMp3](const QString& source, const QString& destination, bool looksLikeMp3) {
        notMp3.Check(source, destination, looksLikeMp3);
    };
    return hooks;
}
