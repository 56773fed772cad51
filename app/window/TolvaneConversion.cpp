// The conversion commands of the main window: one file, or every file of one type in a folder.
#include "TolvaneFrm.h"

void TfrmTolvane::edFileNameChange() {}

void TfrmTolvane::btnConvertSingleClick() {}

void TfrmTolvane::rbToMp3Click() {}

void TfrmTolvane::rbToSmpClick() {}

void TfrmTolvane::btnBatchConvertClick() {}
