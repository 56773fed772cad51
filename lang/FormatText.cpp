// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "Language.h"

QString FormatText(const QString& format, const QString& argument) {
    return FormatText(format, QStringList{argument});
}

// One pass over the format: "%%" gives '%', "%s" or "%S" takes the next argument in order, and
// arguments left over are ignored. Example: "a%sb%%" with {"X"} gives "aX%b".
QString FormatText(const QString& format, const QStringList& arguments) {
    const auto invalid = [&format] {
        return AppError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    };
    QString result;
    result.reserve(format.size() + arguments.join(QString()).size());
    qsizetype used = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            result += format[i];
            continue;
        }
        // A trailing '%' reads as a null QChar and matches no case, so it throws, as does any
        // other specifier or a "%s" with no argument left.
        const QChar specifier = i + 1 < format.size() ? format[i + 1] : QChar();
        if (specifier == u'%') {
            result += u'%';
        } else if ((specifier == u's' || specifier == u'S') && used < arguments.size()) {
            result += arguments[used++];
        } else {
            throw invalid();
        }
        ++i;
    }
    return result;
}
