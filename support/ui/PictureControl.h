// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

// Names a control that shows only a picture: the text becomes its tooltip and, for screen readers,
// its accessible name. An empty text (no language loaded) leaves the control as it is.
void SetPictureControlName(QWidget& control, const QString& name);
