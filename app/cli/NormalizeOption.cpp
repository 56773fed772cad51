#include "NormalizeOption.h"

#include "CliOutput.h"
#include "mzkAudioUtils.h"

namespace {
const QString Name = QStringLiteral("normalize");

void Level(const QString& file) {
    const NormalizeOutcome outcome = TryNormalizeFile(file, false);
    if (!outcome.levelled)
        PrintError(AboutFile(file, Message(Text::CLI_NOT_LEVELLED, {MessageOf(outcome.reason, outcome.reasonEntry)})));
}
} // namespace

OptionSpec NormalizeOptionSpec() {
    return {Name, {}, QStringLiteral("level the loudness of the .mp3 side with mp3gain")};
}

ConvertHooks NormalizeHooks(const CliOptions& options) {
    if (!options.Has(Name))
        return {};
    return LevelMp3SideHooks([] { return true; }, Level);
}
