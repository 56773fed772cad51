// SPDX-License-Identifier: GPL-3.0-or-later
// The key in force: loading it, refusing what needs a key while none is loaded, and the key dialog
// opened from the main window's menu.
#include "CommandSupport.h"
#include "ErrorDisplay.h"
#include "KeyFile.h"
#include "KeyFrm.h"
#include "Language.h"
#include "PathBytes.h"
#include "TolvaneFrm.h"

void TfrmTolvane::mnuChangeKeyClick() {
    TfrmKey dialog; // no owner; freed however this ends
    dialog.SetTexts(CurrentLanguage());
    if (dialog.exec() == QDialog::Accepted)
        LoadKey();
}

void TfrmTolvane::LoadKey() {
    try {
        LoadAlgorithm();
        KeyLoadError.clear();
    } catch (const std::exception& error) {
        KeyLoadError = ErrorText(error);
        throw;
    }
}

bool TfrmTolvane::KeyReady() {
    if (KeyLoadError.isEmpty())
        return true;
    // The file may have been mended since: loading it again is all it takes.
    try {
        LoadKey();
        return true;
    } catch (const std::exception&) {
    }
    ShowMessage(Dialogs::Icon::Error, FormatText(MessageText(Text::KEY_NOT_LOADED),
                                                 {PathForDisplay(KeyFilePath()), WithFullStop(KeyLoadError)}));
    return false;
}
