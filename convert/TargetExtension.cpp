#include "TargetExtension.h"

#include "FileNames.h"

namespace {
QString UpperExtension(const QString& fileName) {
    return UpperCaseAZ(ExtractFileExt(fileName));
}
} // namespace

QString TargetExtension(const QString& fileName) {
    const QString extension = UpperExtension(fileName);
    if (extension == u".SMP")
        return QStringLiteral(".mp3");
    if (extension == u".MP3")
        return QStringLiteral(".smp");
    return {};
}

QString TargetFileName(const QString& fileName) {
    return ChangeFileExt(fileName, TargetExtension(fileName));
}

bool IsMp3Name(const QString& fileName) {
    return UpperExtension(fileName) == u".MP3";
}

bool IsSmpName(const QString& fileName) {
    return UpperExtension(fileName) == u".SMP";
}
