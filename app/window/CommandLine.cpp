#include "CommandLine.h"

#include "mzkDebugUtils.h"

std::optional<QString> FileArgument(const QStringList& arguments) {
    for (const QString& argument : arguments)
        if (!HasDebugSwitch({argument}))
            return argument;
    return std::nullopt;
}
