// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The character in capitals when it is one of the letters a to z; every other character (other
// letters, bytes of names that are not UTF-8) as it is. For char, char16_t and the like.
template <typename Char> constexpr Char UpperCaseAZ(Char c) {
    return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}
