// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's command that re-scrambles the ".smp" files of a folder, at any depth, from a
// kept key to the key in force, in place (what "tolvane-cli rekey --recursive" does).
#include "Codec.h"
#include "CommandSupport.h"
#include "KeyFile.h"
#include "KeySearch.h"
#include "Language.h"
#include "PathBytes.h"
#include "Rekeying.h"
#include "TolvaneFrm.h"
#include "ui_TolvaneFrm.h"

#include <QFileInfo>

namespace {
// The files named in the closing box at most; the rest are counted.
constexpr qsizetype ShownLines = 10;

// The closing box: how the run ended, its counts and the files it left alone or failed on.
void ShowSummary(const RekeyTally& tally, bool completed) {
    QString text =
        MessageText(completed ? Text::REKEY_ENDED : Text::REKEY_CANCELLED) + QStringLiteral("\r\n") + tally.Summary();
    for (const QString& line : tally.lines.mid(0, ShownLines))
        text += QStringLiteral("\r\n") + PathForDisplay(line);
    if (tally.lines.size() > ShownLines)
        text += QStringLiteral("\r\n") +
                FormatText(MessageText(Text::REKEY_MORE_FILES), QString::number(tally.lines.size() - ShownLines));
    const bool clean = completed && tally.failed == 0 && tally.notFitting == 0;
    ShowMessage(clean ? Dialogs::Icon::Information : Dialogs::Icon::Warning, text);
}

// The kept key the files of folder are scrambled with, chosen from the kept keys (newest first) with
// the newest proposed; none when the choice is cancelled.
std::optional<TAlgorithm> ChooseOldKey(const QString& folder, std::vector<NamedKey>& kept) {
    QStringList names;
    for (const NamedKey& key : kept)
        names.append(QFileInfo(key.name).fileName());
    const std::optional<qsizetype> chosen =
        TheDialogs().ChooseItem(MessageText(Text::mnuRekeyFolder_CAPTION),
                                FormatText(MessageText(Text::REKEY_CHOOSE_OLD_KEY), PathForDisplay(folder)), names, 0);
    if (!chosen || *chosen < 0 || *chosen >= names.size())
        return std::nullopt;
    return std::move(kept[std::size_t(*chosen)].settings);
}
} // namespace

void TfrmTolvane::mnuRekeyFolderClick() {
    const DisabledWhileRunning disabled(*this);
    if (!KeyReady())
        return;
    // Without a kept key no file can have an old one: said before anything is asked.
    std::vector<NamedKey> kept = ReadKeptKeys();
    if (kept.empty()) {
        ShowMessage(Dialogs::Icon::Error,
                    FormatText(MessageText(Text::REKEY_NO_KEPT_KEY), PathForDisplay(KeptKeysFolder())));
        return;
    }
    // The dialog starts where the batch folder points.
    const std::optional<QString> folder =
        TheDialogs().ChooseFolder(MessageText(Text::REKEY_CHOOSE_FOLDER), ui->edDirname->text());
    if (!folder)
        return;
    const std::optional<TAlgorithm> from = ChooseOldKey(*folder, kept);
    if (!from)
        return;
    RekeyTally tally;
    const QStringList files = CollectRekeyFiles(*folder, true, tally);
    if (files.isEmpty() && tally.failed == 0) {
        ShowMessage(Dialogs::Icon::Error,
                    FormatText(MessageText(Text::FILES_OF_TYPE_NOT_FOUND), QStringLiteral(".smp")));
        return;
    }
    const bool completed = RekeyFiles(files, *from, *Algorithm(), tally, true);
    ShowSummary(tally, completed);
}
