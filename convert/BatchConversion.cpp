// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchConversion.h"

#include "AppError.h"
#include "Language.h"
#include "PathBytes.h"
#include "TargetExtension.h"
#include "mzkUtilsProgress.h"
#include "mzkUtilsWalker.h"

#include <QHash>
#include <algorithm>

QStringList CollectBatchFiles(const QString& folder, const QString& sourceExtension, bool recurse,
                              const std::function<void(const QString& path)>& onSkipped) {
    QStringList files;
    // Each path the walk hands over is appended in walk order, so the list is complete before any
    // conversion writes a file; an unreadable folder throws through ThrowFolderUnreadable.
    WalkDirectory(
        folder, sourceExtension, recurse, [&files](const QString& path) { files.append(path); }, nullptr,
        QStringLiteral("*.*"), {}, nullptr, onSkipped, ThrowFolderUnreadable);
    return files;
}

void CheckSharedDestinations(const QStringList& files) {
    // Maps each destination to the source that claimed it first; the pointers point into files,
    // which outlives the loop.
    QHash<QString, const QString*> sourceOf;
    for (const QString& source : files) {
        const QString destination = TargetFileName(source);
        // Looking up before inserting names the earlier source first: "a.smp" then "a.SMP" both
        // give "a.mp3", and the error names "a.smp", "a.SMP", "a.mp3".
        if (const auto found = sourceOf.constFind(destination); found != sourceOf.cend())
            ThrowSharedDestination(**found, source, destination);
        sourceOf.insert(destination, &source);
    }
}

void ThrowSharedDestination(const QString& first, const QString& second, const QString& destination) {
    throw AppError(QStringLiteral("\"%1\" and \"%2\" would both be converted into \"%3\". Nothing was converted.")
                       .arg(PathForDisplay(first), PathForDisplay(second), PathForDisplay(destination)),
                   {Text::SHARED_DESTINATION, {}, {first, second, destination}});
}

QStringList ExistingDestinations(const QStringList& files) {
    QStringList existing;
    for (const QString& source : files)
        if (const QString destination = TargetFileName(source); PathExists(destination))
            existing.append(destination);
    return existing;
}

QString NamesList(const QStringList& names, qsizetype shown, const QString& andMore) {
    QStringList quoted;
    // With five names and shown 2, two are quoted here and andMore later receives that text and
    // "3".
    for (qsizetype i = 0; i < std::min(shown, names.size()); ++i)
        quoted.append(u'"' + PathForDisplay(names[i]) + u'"');
    QString text = quoted.join(QStringLiteral(", "));
    if (names.size() > shown)
        return FormatText(andMore, {text, QString::number(names.size() - shown)});
    return text;
}

BatchOutcome ConvertBatch(const QStringList& files, const ConvertBatchFile& convert, const LevellingPlan& levelling) {
    // Runs before the cancel check, so a batch with a shared destination raises even when a cancel
    // is already pending.
    CheckSharedDestinations(files);
    // A cancel seen before any file ends the batch as cancelled, not as finished.
    if (ProgressCancelled())
        return BatchOutcome::Cancelled;
    const TLanguage& language = CurrentLanguage();
    // One step per file; level.Step below advances it once each convert returns.
    ProgressLevel level(int(files.size()), language[Text::CONVERTING_FILES], 3, language[Text::PLEASE_WAIT], true);
    std::vector<Conversion> conversions;
    conversions.reserve(std::size_t(files.size()));
    for (const QString& source : files)
        conversions.push_back({source, TargetFileName(source)});
    // The callback gets an index into conversions, which must stay unchanged until ConvertLevelled
    // returns because the lambda reads it by reference.
    return ConvertLevelled(conversions, levelling, [&](std::size_t index) {
        convert(conversions[index].source, conversions[index].destination);
        level.Step();
    });
}
