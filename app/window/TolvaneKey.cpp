// The key dialog, opened from the main window's menu.
#include "TolvaneFrm.h"

void TfrmTolvane::mnuChangeKeyClick() {}
