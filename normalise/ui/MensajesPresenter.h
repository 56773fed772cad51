// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes the levelling runs show the message window TfrmMensajes: created and shown with its text
// when a gain program starts, its bar moved as the program reports, destroyed when the run ends.
// The window program calls this once at start-up.
void InstallMensajesPresenter();
