// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The English description of an error code of the audio layer; "Unknown" for other codes.
QString AudioErrorText(int code);
