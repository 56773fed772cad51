// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkStrings.h"

#include <QByteArrayView>
#include <span>

namespace {

struct Replacement {
    QByteArrayView raw;
    QByteArrayView stored;
};

// The escape table in the order of the escaping steps. The backslash comes first so that the
// backslashes added by the later steps are not doubled.
constexpr Replacement Table[] = {
    {{"\\", 1}, {"\\\\", 2}},  {{"\0", 1}, {"\\0", 2}},  {{"\b", 1}, {"\\b", 2}},
    {{"\t", 1}, {"\\t", 2}},   {{"\n", 1}, {"\\n", 2}},  {{"\r", 1}, {"\\r", 2}},
    {{"\x1A", 1}, {"\\Z", 2}}, {{"\"", 1}, {"\\\"", 2}}, {{"'", 1}, {"\\'", 2}},
};
constexpr Replacement Wildcards[] = {{{"%", 1}, {"\\%", 2}}, {{"_", 1}, {"\\_", 2}}};

// Every step replaces all occurrences in the whole text before the next step runs; a
// replacement is never searched again within its own step.
void Escaping(QByteArray& text, std::span<const Replacement> steps) {
    for (const Replacement& step : steps)
        text.replace(step.raw, step.stored);
}

void Unescaping(QByteArray& text, std::span<const Replacement> steps) {
    for (const Replacement& step : steps)
        text.replace(step.stored, step.raw);
}

} // namespace

QByteArray EscapeString(QByteArray text, bool escapeWildcards) {
    Escaping(text, Table);
    if (escapeWildcards)
        Escaping(text, Wildcards);
    return text;
}

QByteArray UnescapeString(QByteArray text, bool escapeWildcards) {
    // The control characters and quotes first, the wildcards next, the backslash last: a
    // backslash pair followed by one of 0, b, t, n, r, Z already matches in the first steps.
    Unescaping(text, std::span(Table).subspan(1));
    if (escapeWildcards)
        Unescaping(text, Wildcards);
    Unescaping(text, std::span(Table).first(1));
    return text;
}

QByteArray Escape(QByteArray text) {
    return EscapeString(std::move(text), false);
}

QByteArray Unescape(QByteArray text) {
    return UnescapeString(std::move(text), false);
}
