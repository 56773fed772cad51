// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliConversion.h"

#include "CliOutput.h"
#include "Codec.h"
#include "KeySearch.h"
#include "NormalizeOption.h"

#include <algorithm>

namespace {
const QString StrictOption = QStringLiteral("strict");
}

// The value is lowercased before the check, so "--to MP3" gives ".mp3". Any other value is a
// UsageError that quotes it as it was typed.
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

// Each source maps to its index in the list. A source given twice keeps its later index, since
// QHash::insert replaces the value.
NotMp3Files::NotMp3Files(const CliOptions& options, bool scramble, const QStringList& sources)
    : m_strict(options.Has(StrictOption)), m_scramble(scramble) {
    for (qsizetype i = 0; i < sources.size(); ++i)
        m_order.insert(sources[i], i);
}

void NotMp3Files::Check(const QString& source, const QString& destination, bool looksLikeMp3) {
    if (looksLikeMp3)
        return;
    // Scrambling blames the source. Unscrambling blames the result and appends a note with a
    // command to rerun when another key fits.
    QString line = m_scramble ? AboutFile(source, Message(Text::NOT_MP3_SOURCE))
                              : AboutFile(destination, Message(Text::NOT_MP3_RESULT)) +
                                    FittingKeyNote(source, {QStringLiteral("convert"), QStringLiteral("--force")},
                                                   {source, destination});
    if (m_strict)
        line += u' ' + Message(Text::CLI_NOT_WRITTEN_STRICT);
    // A source missing from the list gets a place after all known ones.
    const qsizetype place = m_order.value(source, m_order.size());
    // upper_bound keeps m_places ascending and m_lines at matching indexes. With places [0, 2] and
    // a new place 1, the line goes to index 1; an equal place goes after the existing ones.
    const auto at = std::upper_bound(m_places.begin(), m_places.end(), place);
    m_lines.insert(at - m_places.begin(), line);
    m_places.insert(at, place);
    // The line is recorded before the throw, so a refused file is still named at the end.
    if (m_strict)
        throw RefusedFile(line);
}

void CheckScrambleKey(const CliOptions& options, bool scramble) {
    // Only scrambling is checked. Unscrambling with such a key is not warned about here.
    if (!scramble || !ChangesNothing(*Algorithm()))
        return;
    const QString warning = Message(Text::KEY_CHANGES_NOTHING);
    if (options.Has(StrictOption))
        throw AppError(warning + u' ' + Message(Text::CLI_NOT_WRITTEN_STRICT));
    PrintError(warning);
}

QString FittingKeyNote(const QString& smpFile, const QStringList& words, const QStringList& operands) {
    const std::optional<QString> key = OtherFittingKey(smpFile, *Algorithm());
    if (!key)
        return {};
    // The command reads, for example, "tolvane-cli convert --force --key K SRC DST". The key and
    // each operand pass through ShellWord; the words are used as given.
    QStringList command{QStringLiteral("tolvane-cli")};
    command << words << QStringLiteral("--key");
    for (const QString& word : QStringList{*key} + operands)
        command << ShellWord(word);
    return u' ' + Message(Text::KEY_FITS, {*key}) + u' ' + Message(Text::CLI_USE_KEY, {command.join(u' ')});
}

QString NotMp3Files::CountLine() const {
    return Message(m_strict ? Text::CLI_NOT_MP3_NOT_WRITTEN_COUNT : Text::CLI_NOT_MP3_COUNT,
                   {QString::number(m_lines.size())});
}

ConvertHooks ConversionHooks(NotMp3Files& notMp3) {
    // The hook holds notMp3 by reference, so notMp3 must outlive every use of the returned hooks.
    return {.mp3Side = [&notMp3](const QString& source, const QString& destination, bool looksLikeMp3) {
        notMp3.Check(source, destination, looksLikeMp3);
    }};
}
