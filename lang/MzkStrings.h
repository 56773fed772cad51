// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Escaping of stored string values: backslash, NUL, backspace, tab, LF, CR, Ctrl-Z and the two
// quotes become two-character sequences starting with a backslash (with wildcards also '%' and
// '_'). Both directions are fixed sequences of whole-text replacements, in a fixed order.
QByteArray EscapeString(QByteArray text, bool escapeWildcards);
QByteArray UnescapeString(QByteArray text, bool escapeWildcards);
QByteArray Escape(QByteArray text);
QByteArray Unescape(QByteArray text);
