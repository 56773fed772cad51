// The key dialog, opened from the main window's menu.
#include "KeyFile.h"
#include "KeyFrm.h"
#include "Language.h"
#include "TolvaneFrm.h"

void TfrmTolvane::mnuChangeKeyClick() {
    TfrmKey dialog; // no owner; freed however this ends
    dialog.SetTexts(CurrentLanguage());
    if (dialog.exec() == QDialog::Accepted)
        LoadAlgorithm();
}
