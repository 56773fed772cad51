#include "CliOutput.h"

#include <cstdio>

namespace {
void Print(std::FILE* stream, QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text += u'\n';
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

void PrintMessage(const QString& text) {
    Print(stdout, text);
}

void PrintError(const QString& text) {
    Print(stderr, text);
}
