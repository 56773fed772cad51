#include "CliOutput.h"
#include "Codec.h"
#include "Commands.h"

namespace {
QString KeyText(const std::vector<std::uint8_t>& key) {
    QStringList items;
    for (const std::uint8_t byte : key)
        items.append(QStringLiteral("0x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper());
    return items.join(u',');
}

int Key(const CliOptions& options) {
    options.Operands(0, 0);
    const AlgorithmSnapshot settings = Algorithm();
    PrintMessage(QStringLiteral("KIND=%1\nTIME=%2\nCOUNT=%3\nKEY=%4")
                     .arg(int(settings->RotateKind))
                     .arg(int(settings->RotateTime))
                     .arg(int(settings->RotateCount))
                     .arg(KeyText(settings->Key)));
    return ExitSuccess;
}
} // namespace

CliCommand KeyCommand() {
    return {QStringLiteral("key"), QString(), QStringLiteral("Prints the scramble settings in use."), {}, Key};
}
