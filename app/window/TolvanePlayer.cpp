// SPDX-License-Identifier: GPL-3.0-or-later
// Playing the selected file and the level meter of the main window.
#include "Dialogs.h"
#include "FileNames.h"
#include "Language.h"
#include "MzkLevel.h"
#include "PathBytes.h"
#include "Player.h"
#include "TolvaneFrm.h"
#include "ui_TolvaneFrm.h"

namespace {
// The language text with the description of the layer's last error, in a plain message box.
void ShowAudioError(Text message) {
    const QString reason = AudioErrorReason(BASS_ErrorGetCode());
    TheDialogs().Message(Dialogs::Icon::None, ApplicationTitle(), FormatText(CurrentLanguage()[message], reason));
}
} // namespace

void TfrmTolvane::btnPlayClick() {
    // A second click before the timer's next tick must not start a second stream.
    ui->btnPlay->setEnabled(false);
    const QString fileName = PathFromQtName(ui->edFileName->text());
    if (IsSmpName(fileName) && !KeyReady())
        return;
    const HSTREAM stream = StartPlayerStream(fileName);
    if (stream == 0)
        ShowAudioError(Text::COULD_NOT_CREATE_STREAM);
    else if (!BASS_ChannelPlay(stream, true))
        ShowAudioError(Text::COULD_NOT_PLAY_FILE);
}

void TfrmTolvane::btnStopClick() {
    StopPlayer();
}

void TfrmTolvane::TimerTimer() {
    const bool playAvailable = PlayAvailable();
    ui->btnPlay->setEnabled(playAvailable);
    ui->btnStop->setEnabled(!playAvailable);
    const int level = PlayerMeterValue();
    try {
        ui->MzkLevel->setLevel(static_cast<qint16>(level));
    } catch (const std::exception&) {
        // The next tick tries again.
    }
}
