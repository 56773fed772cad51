// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOutput.h"
#include "Codec.h"
#include "Commands.h"
#include "KeyFile.h"
#include "PathBytes.h"

namespace {
const QString ListOption = QStringLiteral("list");

// Each byte becomes "0x" and two upper-case hex digits, and the bytes are joined by commas: the
// bytes 10 and 255 give "0x0A,0xFF".
QString KeyText(const std::vector<std::uint8_t>& key) {
    QStringList items;
    for (const std::uint8_t byte : key)
        items.append(QStringLiteral("0x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper());
    return items.join(u',');
}

// The kept keys, oldest first: the moment each was replaced, then its file.
void ListKeptKeys() {
    for (const KeptKey& key : KeptKeys())
        PrintMessage(key.replaced.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
                     PathForDisplay(key.path));
}

int Key(const CliOptions& options) {
    // The operand check comes before --list, so a stray operand fails even with --list.
    options.Operands(0, 0);
    if (options.Has(ListOption)) {
        ListKeptKeys();
        return ExitSuccess;
    }
    // One snapshot feeds all four lines, so they describe the same settings.
    const AlgorithmSnapshot settings = Algorithm();
    // Four NAME=value lines on standard output. The rotate settings are cast to int, so they print
    // as plain numbers.
    PrintMessage(QStringLiteral("KIND=%1\nTIME=%2\nCOUNT=%3\nKEY=%4")
                     .arg(int(settings->RotateKind))
                     .arg(int(settings->RotateTime))
                     .arg(int(settings->RotateCount))
                     .arg(KeyText(settings->Key)));
    return ExitSuccess;
}
} // namespace

CliCommand KeyCommand() {
    return {QStringLiteral("key"),
            QStringLiteral("[--list]"),
            QStringLiteral("Prints the scramble settings in use; with --list, the keys kept when the key in force was "
                           "replaced, oldest first, each with the moment it was replaced."),
            {{ListOption, {}, QStringLiteral("list the kept keys instead")}},
            Key};
}
