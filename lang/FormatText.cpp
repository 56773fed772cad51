#include "AppError.h"
#include "Language.h"

QString FormatText(const QString& format, const QString& argument) {
    const auto invalid = [&format] {
        return AppError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    };
    QString result;
    result.reserve(format.size() + argument.size());
    bool argumentUsed = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            result += format[i];
            continue;
        }
        const QChar specifier = i + 1 < format.size() ? format[i + 1] : QChar();
        if (specifier == u'%') {
            result += u'%';
        } else if ((specifier == u's' || specifier == u'S') && !argumentUsed) {
            result += argument;
            argumentUsed = true;
        } else {
            throw invalid();
        }
        ++i;
    }
    return result;
}
