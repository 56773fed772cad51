// Playing the selected file and the level meter of the main window.
#include "TolvaneFrm.h"

void TfrmTolvane::btnPlayClick() {}

void TfrmTolvane::btnStopClick() {}

void TfrmTolvane::TimerTimer() {}
