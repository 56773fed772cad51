// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <optional>

// Integer conversion of the key and settings files: leading spaces skipped, an optional sign,
// then decimal digits or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow.
// Decimal within the 32-bit signed range; at most eight significant hexadecimal digits
// ("FFFFFFFF" is -1). "010" is ten.
std::optional<int> TryStrToInt(const QByteArray& text);

// As TryStrToInt; throws AppError "'%s' is not a valid integer value" with the text as given.
int StrToInt(const QByteArray& text);
