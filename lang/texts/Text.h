// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the user interface: one per entry of the language table, in its order (TextList.h).
// Count follows the last entry and is none itself.
enum class Text : int {
#define TOLVANE_TEXT(name, section, key, spanish) name,
#include "TextList.h"
    Count
};
