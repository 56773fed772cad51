#include "CliConversion.h"

#include "NormalizeOption.h"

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
            NormalizeOptionSpec()};
}

ConvertHooks ConversionHooks(const CliOptions& options) {
    return NormalizeHooks(options);
}
